/*
 * Each prompt method builds a TQuestion that names the prompt it came through and carries its
 * details. The four that return a result hand it to Answer, which records it and takes the next
 * queued answer. The two notices only record. Answers are used in the order they were queued, one
 * for each answering prompt, so a test must queue them in the order the code under test will ask.
 */
#include "support/scriptedprompter.h"

namespace orv {

void TScriptedPrompter::QueueAnswer(TModalResult answer)
{
    FAnswers.enqueue(answer);
}

TModalResult TScriptedPrompter::Answer(const TQuestion& question)
{
    // Recorded before the queue is checked, so an unanswered question still shows in Questions().
    FQuestions.append(question);
    // An empty queue is the unforeseen case. None is returned, not a made-up answer, and nothing
    // here clears the flag once it is set.
    if (FAnswers.isEmpty()) {
        // Keep the first one: it is the question the test did not foresee.
        if (!FAskedUnexpectedly)
            FUnexpectedQuestion = question.Message;
        FAskedUnexpectedly = true;
        return TModalResult::None;
    }
    return FAnswers.dequeue();
}

TModalResult TScriptedPrompter::MessageBox(const QString& message, TMsgDlgType dialogType,
                                           TMsgDlgButtons buttons, int helpContext)
{
    TQuestion question;
    question.Message = message;
    question.DialogType = dialogType;
    question.Buttons = buttons;
    question.HelpContext = helpContext;
    return Answer(question);
}

TModalResult TScriptedPrompter::AskNotification(TNotificationPrompt prompt)
{
    TQuestion question;
    question.Kind = TKind::Notification;
    question.Notification = prompt;
    return Answer(question);
}

TModalResult TScriptedPrompter::AskSave(TSavePrompt prompt)
{
    TQuestion question;
    question.Kind = TKind::Save;
    question.Save = prompt;
    return Answer(question);
}

TModalResult TScriptedPrompter::ShowError(const TErrorReport& report)
{
    TQuestion question;
    question.Kind = TKind::Error;
    // Falls back to the detail when the report has no main text, so Message is always the text a
    // test can match.
    question.Message = report.Text.isEmpty() ? report.Detail : report.Text;
    question.Error = report;
    return Answer(question);
}

void TScriptedPrompter::ShowUnsupportedFormat(const QString& fileName)
{
    TQuestion question;
    question.Kind = TKind::UnsupportedFormat;
    question.Message = fileName;
    FQuestions.append(question); // a notice: nothing to answer
}

void TScriptedPrompter::ShowDefaultHandlerFailure(const QString& extension)
{
    TQuestion question;
    question.Kind = TKind::DefaultHandlerFailure;
    question.Message = extension;
    FQuestions.append(question);
}

} // namespace orv
