/*
 * Shows a modal yes/no prompt before a mode change, with a "Do not prompt me again." box whose
 * state is written to a per-prompt Boolean setting when the dialog closes. TextsOf maps each
 * prompt kind to its caption, texts, button captions and setting name; Prepare copies these into
 * the controls and remembers the setting, and Ask runs the dialog. showEvent clears the box and
 * lays the controls out from the new texts, so Prepare must come before showing. done writes the
 * setting once and turns a plain rejection into Cancel.
 */
#include "viewer/notificationdlg.h"

#include "core/settingsschema.h"
#include "core/settingsstore.h"
#include "widgets/controlroutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace orv {

namespace {

// Layout in pixels: the labels are 314 wide with 16 on each side, so the dialog is 346 wide.
constexpr int LabelLeft = 16;
constexpr int LabelWidth = 314;
constexpr int Gap = 16;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

struct TPromptTexts {
    const char* Caption;
    const char* Main;
    const char* Detail;
    const char* Okay;
    const char* Cancel;
    const char* Setting;
};

// Any value without its own case, BeginSlideShow included, gets the slide-show texts returned
// after the switch.
TPromptTexts TextsOf(TNotificationPrompt prompt)
{
    switch (prompt) {
    case TNotificationPrompt::DisableAutoFit:
        return {"Disable Auto-fit Mode?", "Would you like to disable \"Auto-fit\" mode?",
                "Zooming capabilities are disabled while \"Auto-fit\" mode is enabled.", "Yes", "No",
                "ShowAutoFitPrompt"};
    case TNotificationPrompt::CloseFolder:
        return {"Close Folder?", "Are you sure that you want to close this folder?",
                "If you would rather return this folder view to filmstrip mode, then click \"No\" and then click "
                "\"File | Return to Filmstrip\".",
                "Yes", "No", "ShowCloseFolderPrompt"};
    case TNotificationPrompt::EnableFullScreen:
        return {"Enable Full-Screen Mode?", "You are enabling \"Full-Screen\" mode.",
                "To exit from Full Screen mode, press \"Esc\" or \"F11\".", "OK", "Cancel", "ShowFullScreenPrompt"};
    case TNotificationPrompt::BeginSlideShow:
        break;
    }
    return {"Begin Slide Show?", "You are starting a slide show, which is shown in \"Full-Screen\" mode.",
            "To stop the Slide Show, press \"Esc\" or \"S\".", "OK", "Cancel", "ShowSlideShowPrompt"};
}

} // namespace

TNotificationDlg::TNotificationDlg(TSettingsStore& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FSettings(settings)
{
    // The constructor gives the labels width and a first position only; their heights and the
    // positions below them are set in ArrangeControls, once the texts are known.
    setModal(true);
    LblMain = new QLabel(this);
    LblMain->setObjectName(QStringLiteral("LblMain"));
    QFont bold = LblMain->font();
    bold.setBold(true);
    bold.setPixelSize(13); // Tahoma is not a Linux font; the sans default at the same size stands in
    LblMain->setFont(bold);
    LblDetail = new QLabel(this);
    LblDetail->setObjectName(QStringLiteral("LblDetail"));
    // Both labels start at (16, 16); ArrangeControls moves LblDetail below LblMain.
    for (QLabel* label : {LblMain, LblDetail}) {
        label->setWordWrap(true);
        label->setFixedWidth(LabelWidth);
        label->move(LabelLeft, Gap);
    }
    CbDoNotPrompt = new QCheckBox(QStringLiteral("Do not prompt me again."), this);
    CbDoNotPrompt->setObjectName(QStringLiteral("CbDoNotPrompt"));
    BtnOkay = new QPushButton(QStringLiteral("OK"), this);
    BtnOkay->setObjectName(QStringLiteral("BtnOkay"));
    BtnOkay->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton* button : {BtnOkay, BtnCancel})
        button->setFixedHeight(ButtonHeight);
    connect(BtnOkay, &QPushButton::clicked, this, [this] { done(int(TModalResult::Ok)); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
    setFixedWidth(LabelLeft * 2 + LabelWidth);
}

// The default comes from the schema entry when there is one, and is true if its text does not
// parse as a Boolean. Without an entry, "ShowAutoFitPrompt" in any letter case defaults to false
// and any other name to true.
bool TNotificationDlg::IsPromptEnabled(const TSettingsStore& settings, const QString& settingName)
{
    const TSettingInfo* info = FindSettingInfo(settingName);
    const bool defaultValue = info ? TSettingsStore::ParseBool(QLatin1String(info->Default)).value_or(true)
                                   : settingName.compare(QLatin1String("ShowAutoFitPrompt"), Qt::CaseInsensitive) != 0;
    return settings.ReadSettingBool(settingName, defaultValue);
}

QString TNotificationDlg::SettingNameOf(TNotificationPrompt prompt)
{
    return QLatin1String(TextsOf(prompt).Setting);
}

void TNotificationDlg::Prepare(TNotificationPrompt prompt)
{
    const TPromptTexts texts = TextsOf(prompt);
    setWindowTitle(QLatin1String(texts.Caption));
    LblMain->setText(QLatin1String(texts.Main));
    LblDetail->setText(QLatin1String(texts.Detail));
    BtnOkay->setText(QLatin1String(texts.Okay));
    BtnCancel->setText(QLatin1String(texts.Cancel));
    FPromptSettingName = QLatin1String(texts.Setting);
}

TModalResult TNotificationDlg::Ask(TNotificationPrompt prompt)
{
    Prepare(prompt);
    return TModalResult(exec());
}

// The box starts unchecked on every showing, and the layout is redone because Prepare may have
// changed the texts and so the label heights.
void TNotificationDlg::showEvent(QShowEvent* event)
{
    CbDoNotPrompt->setChecked(false);
    ArrangeControls();
    QDialog::showEvent(event);
}

void TNotificationDlg::ArrangeControls()
{
    // heightForWidth gives the wrapped height at the fixed width. The +1 below is there because
    // geometry().bottom() is top + height - 1.
    for (QLabel* label : {LblMain, LblDetail})
        label->setFixedHeight(label->heightForWidth(LabelWidth));
    LblDetail->move(LabelLeft, LblMain->geometry().bottom() + 1 + Gap);
    CbDoNotPrompt->adjustSize();
    CbDoNotPrompt->move(LabelLeft, LblDetail->geometry().bottom() + 1 + Gap);
    const int buttonsTop = CbDoNotPrompt->geometry().bottom() + 1 + Gap;
    // With the fixed width of 346, middle is 173; at a button width of 75, OK sits at x 93 and
    // Cancel at x 178, 10 pixels apart.
    const int middle = width() / 2;
    const int buttonWidth = UniformButtonWidth({BtnOkay, BtnCancel}, ButtonWidth);
    BtnOkay->move(middle - 5 - buttonWidth, buttonsTop);
    BtnCancel->move(middle + 5, buttonsTop);
    // The dialog is as tall as the stacked controls plus an 8-pixel margin under the buttons.
    setFixedHeight(buttonsTop + ButtonHeight + 8);
}

// Without a prior Prepare the name is empty and nothing is written. Clearing it makes sure a
// second done call cannot write again.
void TNotificationDlg::done(int result)
{
    // Whatever the answer: a checked box switches the prompt off, a clear one switches it on.
    if (!FPromptSettingName.isEmpty()) {
        FSettings.WriteSetting(FPromptSettingName, TSettingsStore::FormatBool(!CbDoNotPrompt->isChecked()));
        FPromptSettingName.clear();
    }
    // Esc or the close button end with QDialog::Rejected, which is reported as
    // TModalResult::Cancel.
    QDialog::done(result == QDialog::Rejected ? int(TModalResult::Cancel) : result);
}

} // namespace orv
