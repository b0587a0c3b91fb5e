#pragma once

#include <QFlags>
#include <QString>

namespace orv {

/// The kind of a modal question; it picks the dialog's caption and icon.
enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

/// One button of a modal question.
enum class TMsgDlgBtn {
    Yes = 0x001,
    No = 0x002,
    OK = 0x004,
    Cancel = 0x008,
    Abort = 0x010,
    Retry = 0x020,
    Ignore = 0x040,
    All = 0x080,
    NoToAll = 0x100,
    YesToAll = 0x200,
    Help = 0x400,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

/// The answer to a modal question: the button pressed, or None when the dialog gave none.
enum class TModalResult { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No, All, NoToAll, YesToAll };

/// The program's modal questions. Windows ask through this interface so that the program can
/// show real dialogs and tests can answer from a script.
class TPrompter
{
public:
    virtual ~TPrompter();

    /// Asks a question with the given buttons and returns the one pressed.
    virtual TModalResult MessageBox(const QString& message, TMsgDlgType dialogType,
                                    TMsgDlgButtons buttons, int helpContext) = 0;

protected:
    TPrompter() = default;
    TPrompter(const TPrompter&) = default;
    TPrompter& operator=(const TPrompter&) = default;
};

/// The message box every prompt of the program goes through.
TModalResult ShowMessageBox(TPrompter& prompter, const QString& message, TMsgDlgType dialogType,
                            TMsgDlgButtons buttons, int helpContext = 0);

} // namespace orv
