#pragma once

#include "core/prompter.h"

#include <QList>
#include <QQueue>

namespace orv {

/// A prompter for tests: answers from a queue and records every question it was asked.
/// A question with no answer queued gets TModalResult::None and sets AskedUnexpectedly().
class TScriptedPrompter : public TPrompter
{
public:
    /// Which prompt a question came through.
    enum class TKind { MessageBox, Notification, Save, Error, UnsupportedFormat, DefaultHandlerFailure };

    struct TQuestion
    {
        TKind Kind = TKind::MessageBox;
        QString Message;             ///< the message, error text, file name or extension
        TMsgDlgType DialogType = TMsgDlgType::Custom;
        TMsgDlgButtons Buttons;
        int HelpContext = 0;
        TNotificationPrompt Notification = TNotificationPrompt::DisableAutoFit;
        TSavePrompt Save = TSavePrompt::SaveChanges;
        TErrorReport Error;
    };

    /// Queues the answer to the next question (notices that return nothing take none).
    void QueueAnswer(TModalResult answer);

    TModalResult MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                            int helpContext) override;
    TModalResult AskNotification(TNotificationPrompt prompt) override;
    TModalResult AskSave(TSavePrompt prompt) override;
    TModalResult ShowError(const TErrorReport& report) override;
    void ShowUnsupportedFormat(const QString& fileName) override;
    void ShowDefaultHandlerFailure(const QString& extension) override;

    /// Every question asked so far, in order.
    const QList<TQuestion>& Questions() const { return FQuestions; }

    /// The answers not used yet.
    qsizetype PendingAnswers() const { return FAnswers.size(); }

    /// True once a question came with no answer queued; its text is in UnexpectedQuestion().
    bool AskedUnexpectedly() const { return FAskedUnexpectedly; }
    QString UnexpectedQuestion() const { return FUnexpectedQuestion; }

private:
    TModalResult Answer(const TQuestion& question);

    QQueue<TModalResult> FAnswers;
    QList<TQuestion> FQuestions;
    bool FAskedUnexpectedly = false;
    QString FUnexpectedQuestion;
};

} // namespace orv
