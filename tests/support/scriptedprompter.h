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
    struct TQuestion
    {
        QString Message;
        TMsgDlgType DialogType;
        TMsgDlgButtons Buttons;
        int HelpContext;
    };

    /// Queues the answer to the next question.
    void QueueAnswer(TModalResult answer);

    TModalResult MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                            int helpContext) override;

    /// Every question asked so far, in order.
    const QList<TQuestion>& Questions() const { return FQuestions; }

    /// The answers not used yet.
    qsizetype PendingAnswers() const { return FAnswers.size(); }

    /// True once a question came with no answer queued; its text is in UnexpectedQuestion().
    bool AskedUnexpectedly() const { return FAskedUnexpectedly; }
    QString UnexpectedQuestion() const { return FUnexpectedQuestion; }

private:
    QQueue<TModalResult> FAnswers;
    QList<TQuestion> FQuestions;
    bool FAskedUnexpectedly = false;
    QString FUnexpectedQuestion;
};

} // namespace orv
