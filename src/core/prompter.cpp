#include "core/prompter.h"

namespace orv {

TMessagePrompter::~TMessagePrompter() = default;

TModalResult ShowMessageBox(TMessagePrompter& prompter, const QString& message, TMsgDlgType dialogType,
                            TMsgDlgButtons buttons, int helpContext)
{
    return prompter.MessageBox(message, dialogType, buttons, helpContext);
}

} // namespace orv
