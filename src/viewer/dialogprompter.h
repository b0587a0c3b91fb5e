/*
 * Declares the TPrompter implementation that shows real dialogs, holding the help and notification
 * dialogs by reference and a message-box prompter of its own.
 */
#pragma once

#include "core/prompter.h"
#include "widgets/messageboxprompter.h"

namespace orv {

class THelpDlg;
class TNotificationDlg;

/// The program's real prompts: message boxes, the notification dialog and the help dialog.
class TDialogPrompter : public TPrompter {
public:
    TDialogPrompter(THelpDlg& helpDlg, TNotificationDlg& notificationDlg, QWidget* parent = nullptr);

    TModalResult MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                            int helpContext) override;
    TModalResult AskNotification(TNotificationPrompt prompt) override;
    TModalResult AskSave(TSavePrompt prompt) override;
    TModalResult ShowError(const TErrorReport& report) override;
    void ShowUnsupportedFormat(const QString& fileName) override;
    void ShowDefaultHandlerFailure(const QString& extension) override;
    TCollisionAnswer AskFileCollision(const QString& name, const QString& folder) override;

private:
    THelpDlg& FHelpDlg;
    TNotificationDlg& FNotificationDlg;
    // Owned by value and built with the same parent widget as FParent.
    TMessageBoxPrompter FMessageBoxes;
    // Parent of the collision message box.
    QWidget* FParent;
};

} // namespace orv
