/*
 * Implements the program's prompts on real dialogs. Message boxes go to a TMessageBoxPrompter,
 * notification questions to the notification dialog, and save, error, format and default-handler
 * prompts to the shared help dialog, which is prepared first and then run. File-name collisions
 * get their own QMessageBox with an "Apply to all" check box.
 */
#include "viewer/dialogprompter.h"

#include "viewer/helpdlg.h"
#include "viewer/notificationdlg.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace orv {

TDialogPrompter::TDialogPrompter(THelpDlg& helpDlg, TNotificationDlg& notificationDlg, QWidget* parent)
    : FHelpDlg(helpDlg), FNotificationDlg(notificationDlg), FMessageBoxes(parent), FParent(parent)
{
}

// Forwards unchanged; FMessageBoxes was given the same parent widget in the constructor.
TModalResult TDialogPrompter::MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                                         int helpContext)
{
    return FMessageBoxes.MessageBox(message, dialogType, buttons, helpContext);
}

TModalResult TDialogPrompter::AskNotification(TNotificationPrompt prompt)
{
    return FNotificationDlg.Ask(prompt);
}

// Each save prompt only prepares the help dialog's contents; the one Run call shows it and returns
// its result.
TModalResult TDialogPrompter::AskSave(TSavePrompt prompt)
{
    switch (prompt) {
    case TSavePrompt::SaveChanges:
        FHelpDlg.PrepareSaveChangesPrompt();
        break;
    case TSavePrompt::SaveNewImage:
        FHelpDlg.PrepareSaveNewImagePrompt();
        break;
    case TSavePrompt::SaveWebImage:
        FHelpDlg.PrepareSaveWebImagePrompt();
        break;
    }
    return FHelpDlg.Run();
}

TModalResult TDialogPrompter::ShowError(const TErrorReport& report)
{
    // If either caption is given, both buttons are relabelled, the missing one falling back to
    // "OK" or "Cancel", and Cancel is made visible.
    if (!report.OkCaption.isEmpty() || !report.CancelCaption.isEmpty()) {
        FHelpDlg.BtnOkay->setText(report.OkCaption.isEmpty() ? QStringLiteral("OK") : report.OkCaption);
        FHelpDlg.BtnCancel->setText(report.CancelCaption.isEmpty() ? QStringLiteral("Cancel") : report.CancelCaption);
        FHelpDlg.BtnCancel->setVisible(true);
    }
    // Cancel becomes the default button only when it is visible in the help dialog.
    if (report.CancelIsDefault && FHelpDlg.BtnCancel->isVisibleTo(&FHelpDlg)) {
        FHelpDlg.BtnOkay->setDefault(false);
        FHelpDlg.BtnCancel->setDefault(true);
        FHelpDlg.BtnCancel->setFocus(); // a focused push button would take Enter for itself
    }
    return FHelpDlg.ShowError(report.Title, report.Text, report.Detail);
}

void TDialogPrompter::ShowUnsupportedFormat(const QString& fileName)
{
    FHelpDlg.ShowUnsupportedFormat(fileName);
    FHelpDlg.Run();
}

void TDialogPrompter::ShowDefaultHandlerFailure(const QString& extension)
{
    FHelpDlg.PrepareDefaultHandlerFailure(extension);
    FHelpDlg.Run();
}

// Replace and Keep Both share AcceptRole, so the answer is taken from which button pointer was
// clicked, not from the role.
TCollisionAnswer TDialogPrompter::AskFileCollision(const QString& name, const QString& folder)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm File Replace"),
                    QStringLiteral("A file named \"%1\" already exists in \"%2\".").arg(name, folder),
                    QMessageBox::NoButton, FParent);
    QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
    QPushButton* skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::RejectRole);
    QPushButton* keepBoth = box.addButton(QStringLiteral("&Keep Both"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Skipping is the answer that can lose nothing.
    box.setDefaultButton(skip);
    auto* all = new QCheckBox(QStringLiteral("&Apply to all"), &box);
    box.setCheckBox(all);
    box.exec();
    // The check box is read after exec, while the box still exists.
    const bool toAll = all->isChecked();
    if (box.clickedButton() == replace)
        return {TCollisionChoice::Replace, toAll};
    if (box.clickedButton() == skip)
        return {TCollisionChoice::Skip, toAll};
    if (box.clickedButton() == keepBoth)
        return {TCollisionChoice::KeepBoth, toAll};
    // The Cancel button, and any close without a choice, returns Cancel with "Apply to all" turned
    // off whatever the check box showed.
    return {TCollisionChoice::Cancel, false};
}

} // namespace orv
