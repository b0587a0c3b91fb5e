#pragma once

#include "core/prompter.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace orv {

class TSettingsStore;

/// Asks whether to go ahead with a mode change and offers "Do not prompt me again.", whose
/// answer it stores per prompt in the settings when it closes.
class TNotificationDlg : public QDialog {
    Q_OBJECT

public:
    explicit TNotificationDlg(TSettingsStore& settings, QWidget* parent = nullptr);

    /// Whether a prompt is still shown: the Boolean setting, false by default for
    /// "ShowAutoFitPrompt" and true for the others.
    static bool IsPromptEnabled(const TSettingsStore& settings, const QString& settingName);
    /// The setting that answers for a prompt ("ShowFullScreenPrompt").
    static QString SettingNameOf(TNotificationPrompt prompt);

    /// Sets caption, texts, buttons and the prompt's setting, without showing anything.
    void Prepare(TNotificationPrompt prompt);
    TModalResult Ask(TNotificationPrompt prompt);
    TModalResult AskDisableAutoFit() { return Ask(TNotificationPrompt::DisableAutoFit); }
    TModalResult AskCloseFolder() { return Ask(TNotificationPrompt::CloseFolder); }
    TModalResult AskEnableFullScreen() { return Ask(TNotificationPrompt::EnableFullScreen); }
    TModalResult AskBeginSlideShow() { return Ask(TNotificationPrompt::BeginSlideShow); }

    QLabel* LblMain;
    QLabel* LblDetail;
    QCheckBox* CbDoNotPrompt;
    QPushButton* BtnOkay;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void ArrangeControls();

    TSettingsStore& FSettings;
    QString FPromptSettingName;
};

} // namespace orv
