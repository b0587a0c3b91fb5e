/*
 * Checks that ShowMessageBox hands each question to the prompter it is given and returns that
 * prompter's answer. The scripted prompter gives out queued answers in order and records every
 * question it was asked.
 */
#include "core/prompter.h"
#include "support/scriptedprompter.h"

#include <QtTest>

using namespace orv;

class TestPrompter : public QObject
{
    Q_OBJECT

private slots:
    void showMessageBoxAsksThePrompter();
    void unforeseenQuestionIsFlagged();
};

void TestPrompter::showMessageBoxAsksThePrompter()
{
    TScriptedPrompter prompter;
    // Answers are used first in, first out: No answers the first question and Ok the second.
    prompter.QueueAnswer(TModalResult::No);
    prompter.QueueAnswer(TModalResult::Ok);

    QCOMPARE(ShowMessageBox(prompter, "Remove?", TMsgDlgType::Confirmation,
                            TMsgDlgBtn::Yes | TMsgDlgBtn::No),
             TModalResult::No);
    // The trailing 7 is the help context, read back below from the last recorded question.
    QCOMPARE(ShowMessageBox(prompter, "Failed", TMsgDlgType::Error, TMsgDlgBtn::OK, 7),
             TModalResult::Ok);

    QCOMPARE(prompter.Questions().size(), 2);
    const TScriptedPrompter::TQuestion& first = prompter.Questions().first();
    QCOMPARE(first.Message, QStringLiteral("Remove?"));
    QCOMPARE(first.DialogType, TMsgDlgType::Confirmation);
    QCOMPARE(first.Buttons, TMsgDlgBtn::Yes | TMsgDlgBtn::No);
    QCOMPARE(prompter.Questions().last().HelpContext, 7);
    QVERIFY(!prompter.AskedUnexpectedly());
}

void TestPrompter::unforeseenQuestionIsFlagged()
{
    TScriptedPrompter prompter;
    // With no answer queued, the prompter returns None and marks the question as unforeseen
    // instead of failing.
    QCOMPARE(ShowMessageBox(prompter, "Surprise", TMsgDlgType::Warning, TMsgDlgBtn::OK),
             TModalResult::None);
    QVERIFY(prompter.AskedUnexpectedly());
    QCOMPARE(prompter.UnexpectedQuestion(), QStringLiteral("Surprise"));
}

QTEST_GUILESS_MAIN(TestPrompter)
#include "tst_prompter.moc"
