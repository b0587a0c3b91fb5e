#include "viewer/dialogprompter.h"

#include "viewer/helpdlg.h"
#include "viewer/notificationdlg.h"

#include <QPushButton>

namespace orv {

TDialogPrompter::TDialogPrompter(THelpDlg& helpDlg, TNotificationDlg& notificationDlg, QWidget* parent)
    : FHelpDlg(helpDlg), FNotificationDlg(notificationDlg), FMessageBoxes(parent)
{
}

TModalResult TDialogPrompter::MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                                         int helpContext)
{
    return FMessageBoxes.MessageBox(message, dialogType, buttons, helpContext);
}

TModalResult TDialogPrompter::AskNotification(TNotificationPrompt prompt)
{
    return FNotificationDlg.Ask(prompt);
}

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
    if (!report.OkCaption.isEmpty() || !report.CancelCaption.isEmpty()) {
        FHelpDlg.BtnOkay->setText(report.OkCaption.isEmpty() ? QStringLiteral("OK") : report.OkCaption);
        FHelpDlg.BtnCancel->setText(report.CancelCaption.isEmpty() ? QStringLiteral("Cancel") : report.CancelCaption);
        FHelpDlg.BtnCancel->setVisible(true);
    }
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

} // namespace orv
