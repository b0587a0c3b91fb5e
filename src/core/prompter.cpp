#include "core/prompter.h"

namespace orv {

TPrompter::~TPrompter() = default;

TModalResult ShowMessageBox(TPrompter& prompter, const QString& message, TMsgDlgType dialogType,
                            TMsgDlgButtons buttons, int helpContext)
{
    return prompter.MessageBox(message, dialogType, buttons, helpContext);
}

} // namespace orv
