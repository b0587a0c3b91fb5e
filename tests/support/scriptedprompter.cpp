#include "support/scriptedprompter.h"

namespace orv {

void TScriptedPrompter::QueueAnswer(TModalResult answer)
{
    FAnswers.enqueue(answer);
}

TModalResult TScriptedPrompter::MessageBox(const QString& message, TMsgDlgType dialogType,
                                           TMsgDlgButtons buttons, int helpContext)
{
    FQuestions.append({message, dialogType, buttons, helpContext});
    if (FAnswers.isEmpty()) {
        // Keep the first one: it is the question the test did not foresee.
        if (!FAskedUnexpectedly)
            FUnexpectedQuestion = message;
        FAskedUnexpectedly = true;
        return TModalResult::None;
    }
    return FAnswers.dequeue();
}

} // namespace orv
