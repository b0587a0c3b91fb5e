#pragma once

#include "platform/fileops/collisionchoice.h"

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

/// The four mode-change questions that offer "Do not prompt me again.".
enum class TNotificationPrompt { DisableAutoFit, CloseFolder, EnableFullScreen, BeginSlideShow };

/// The three questions asked before a modified or new picture would be left.
enum class TSavePrompt { SaveChanges, SaveNewImage, SaveWebImage };

/// An error report of the help dialog: a caption, a message and an optional detail text. With
/// OkCaption and CancelCaption set, it offers those two buttons instead of "OK" alone;
/// CancelIsDefault makes Enter answer Cancel (where Ok would destroy something).
struct TErrorReport {
    QString Title;
    QString Text;
    QString Detail;
    QString OkCaption;
    QString CancelCaption;
    bool CancelIsDefault = false;
};

/// A plain message box with buttons; the part of the prompts that needs no dialog of our own.
class TMessagePrompter
{
public:
    virtual ~TMessagePrompter();

    /// Asks a question with the given buttons and returns the one pressed.
    virtual TModalResult MessageBox(const QString& message, TMsgDlgType dialogType,
                                    TMsgDlgButtons buttons, int helpContext) = 0;

protected:
    TMessagePrompter() = default;
    TMessagePrompter(const TMessagePrompter&) = default;
    TMessagePrompter& operator=(const TMessagePrompter&) = default;
};

/// The program's modal questions. Windows ask through this interface so that the program can
/// show real dialogs and tests can answer from a script.
class TPrompter : public TMessagePrompter
{
public:
    /// Shows a mode-change question; the dialog itself stores the "Do not prompt me again." answer.
    virtual TModalResult AskNotification(TNotificationPrompt prompt) = 0;
    /// Save changes: Ok "Save", Cancel "Save As...", Abort "Discard Changes"; the other two: Ok
    /// "Yes", Cancel "No".
    virtual TModalResult AskSave(TSavePrompt prompt) = 0;
    virtual TModalResult ShowError(const TErrorReport& report) = 0;
    /// The notice that a file is not a supported picture, with the list of supported formats.
    virtual void ShowUnsupportedFormat(const QString& fileName) = 0;
    /// The notice that the program could not become the default handler of an extension.
    virtual void ShowDefaultHandlerFailure(const QString& extension) = 0;
    /// A copied or moved picture meets a file of the same name in folder. By default a message box
    /// whose buttons stand for the choices: Yes replace, No skip, Ignore keep both, the "to all"
    /// buttons (All for keep both) apply to every further collision, Cancel stops.
    virtual TCollisionAnswer AskFileCollision(const QString& name, const QString& folder);
};

/// The message box every prompt of the program goes through.
TModalResult ShowMessageBox(TMessagePrompter& prompter, const QString& message, TMsgDlgType dialogType,
                            TMsgDlgButtons buttons, int helpContext = 0);

} // namespace orv
