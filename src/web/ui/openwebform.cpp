/*
 * Edits, stores and opens the settings for reading a web site as an image folder. The site list
 * starts with a "<new>" row followed by the names from TSiteFile; picking a row loads that site
 * into the Standard and Advanced tabs through ShowSite. User edits go to FieldEdited, which
 * enables Save and Save As. FFilling mutes those reactions while ShowSite fills the controls, and
 * FLastRow and FLastShown remember the row and name last shown, so a row change can offer to save.
 * Asking for a name, browsing and proxy editing go through replaceable std::function members, and
 * Execute reads the controls back into the record after Open.
 */
#include "web/ui/openwebform.h"

#include "core/filetypes.h"
#include "core/prompter.h"
#include "web/sitefile.h"
#include "web/webaddress.h"
#include "web/weberror.h"
#include "web/ui/advancedwebsettingsform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// Row 0 of the list always carries this text; it stands for unsaved settings, and SaveAs refuses
// it as a name regardless of case.
const QString NewSite = QStringLiteral("<new>");

QSpinBox* SixDigits(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(0, 999999);
    return box;
}

QCheckBox* Box(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QLatin1String(caption), parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// NoInsert keeps typed masks out of the list; entries are added only by TryOpen, on top of the
// initial "*".
QComboBox* MaskBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItem(QStringLiteral("*"));
    return box;
}

} // namespace

TOpenWebForm::TOpenWebForm(TSiteFile& sites, TMessagePrompter& prompter, TProxySettings& proxy, QWidget* parent)
    : QDialog(parent), FSites(sites), FPrompter(prompter), FProxy(proxy)
{
    setObjectName(QStringLiteral("TOpenWebForm"));
    setWindowTitle(QStringLiteral("Open Web Images"));
    // The default asker is an input dialog; it gives nullopt on Cancel, otherwise the text as
    // typed, which may be empty.
    FNameAsker = [this](const QString& proposed) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Site Name"),
                                                   QStringLiteral("What would like to name this site?"),
                                                   QLineEdit::Normal, proposed, &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };
    // The default proxy editor edits the record in place through a temporary dialog and ignores
    // its result.
    FProxyEditor = [this](TProxySettings& record) { TAdvancedWebSettingsForm(this).Edit(record); };
    // The widgets must exist before they are connected, and the list must hold "<new>" before
    // ShowDefaults looks that name up.
    BuildLayout();
    WireEditing();
    ReloadSiteList();
    ShowDefaults(NewSite);
}

void TOpenWebForm::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Open a Web Site as an Image Folder"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Saved Sites"), this));
    LstSites = new QListWidget(this);
    LstSites->setObjectName(QStringLiteral("LstSites"));
    left->addWidget(LstSites);
    BtnSave = new QPushButton(QStringLiteral("Save"), this);
    BtnSaveAs = new QPushButton(QStringLiteral("Save As..."), this);
    BtnDelete = new QPushButton(QStringLiteral("Delete"), this);
    for (QPushButton* button : {BtnSave, BtnSaveAs, BtnDelete})
        left->addWidget(button);
    row->addLayout(left);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(BuildStandardTab(), QStringLiteral("Standard"));
    PageControl->addTab(BuildAdvancedTab(), QStringLiteral("Advanced"));
    row->addWidget(PageControl, 1);
    column->addLayout(row);
    ChkShowFromBrowser = Box(this, "ChkShowFromBrowser", "Show these options when opening a web site from your Web Browser");
    column->addWidget(ChkShowFromBrowser);
    auto* buttons = new QHBoxLayout;
    BtnFirewall = new QPushButton(QStringLiteral("Firewall..."), this);
    BtnOpen = new QPushButton(QStringLiteral("Open"), this);
    BtnOpen->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(BtnFirewall);
    buttons->addStretch();
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnCancel);
    column->addLayout(buttons);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSaveAs->setObjectName(QStringLiteral("BtnSaveAs"));
    BtnDelete->setObjectName(QStringLiteral("BtnDelete"));
    BtnFirewall->setObjectName(QStringLiteral("BtnFirewall"));
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    PageControl->setCurrentIndex(0);
}

QWidget* TOpenWebForm::BuildStandardTab()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* start = new QHBoxLayout;
    start->addWidget(new QLabel(QStringLiteral("Start Page:"), page));
    EdtStartURL = new QLineEdit(page);
    EdtStartURL->setObjectName(QStringLiteral("EdtStartURL"));
    start->addWidget(EdtStartURL, 1);
    BtnBrowse = new QToolButton(page);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    BtnBrowse->setText(QStringLiteral("..."));
    BtnBrowse->setToolTip(QStringLiteral("Browse..."));
    start->addWidget(BtnBrowse);
    column->addLayout(start);
    ChkAutoMask = Box(page, "ChkAutoMask", "Auto-Mask Start Page");
    column->addWidget(ChkAutoMask);
    ChkUseWebLogin = Box(page, "ChkUseWebLogin", "This site requires me to login via a web page (Cookie Authentication)");
    column->addWidget(ChkUseWebLogin);
    column->addWidget(new QLabel(QStringLiteral("Cookies:"), page));
    MemCookies = new QPlainTextEdit(page);
    MemCookies->setObjectName(QStringLiteral("MemCookies"));
    MemCookies->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(MemCookies);
    ChkUseBasicAuth = Box(page, "ChkUseBasicAuth", "This site requires me to login via a standard pop-up (Basic authentication)");
    column->addWidget(ChkUseBasicAuth);
    auto* login = new QFormLayout;
    EdtUserName = new QLineEdit(page);
    EdtUserName->setObjectName(QStringLiteral("EdtUserName"));
    EdtPassword = new QLineEdit(page);
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    login->addRow(QStringLiteral("User Name:"), EdtUserName);
    login->addRow(QStringLiteral("Password:"), EdtPassword);
    column->addLayout(login);
    ChkRememberPassword = Box(page, "ChkRememberPassword", "Remember my Password");
    column->addWidget(ChkRememberPassword);
    return page;
}

QWidget* TOpenWebForm::BuildAdvancedTab()
{
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    ChkEntireSite = Box(page, "ChkEntireSite", "Check Entire Web Site for Images");
    form->addRow(ChkEntireSite);
    EdtHopCount = SixDigits(page, "EdtHopCount");
    form->addRow(QStringLiteral("Hop Count (pages deep) (0=start page only):"), EdtHopCount);
    ChkSameSite = Box(page, "ChkSameSite", "Load from Same Site Only (Do not follow links to other sites)");
    form->addRow(ChkSameSite);
    EdtMinSize = SixDigits(page, "EdtMinSize");
    form->addRow(QStringLiteral("Min. Image Size (KB):"), EdtMinSize);
    EdtDelay = SixDigits(page, "EdtDelay");
    EdtDelay->setToolTip(QStringLiteral("Pause Between Downloads"));
    form->addRow(QStringLiteral("Download Delay (1/10 Sec.):"), EdtDelay);
    CmbImageTypes = new QComboBox(page);
    CmbImageTypes->setObjectName(QStringLiteral("CmbImageTypes"));
    const QStringList& masks = WebFileMasks();
    // Combo index matches mask index: 0 is masks[0] with ';' turned into ',', 1 is All, and
    // extension i uses masks[i+2]; value() gives an empty string past the end. FileTypeFilter
    // stores this index.
    CmbImageTypes->addItem(QStringLiteral("Standard (") + QString(masks.value(0)).replace(QLatin1Char(';'), QLatin1Char(','))
                           + QLatin1Char(')'));
    CmbImageTypes->addItem(QStringLiteral("All (*.*)"));
    const QStringList& exts = WebFileExts();
    for (int i = 0; i < exts.size(); ++i)
        CmbImageTypes->addItem(GetFileTypeName(QStringLiteral("x") + exts[i]) + QStringLiteral(" (")
                               + QString(masks.value(i + 2)).replace(QLatin1Char(';'), QLatin1Char(',')) + QLatin1Char(')'));
    form->addRow(QStringLiteral("Image Types:"), CmbImageTypes);
    auto* group = new QGroupBox(QStringLiteral("Masks"), page);
    auto* maskForm = new QFormLayout(group);
    CmbPageMask = MaskBox(group, "CmbPageMask");
    CmbImageMask = MaskBox(group, "CmbImageMask");
    maskForm->addRow(QStringLiteral("Page URL:"), CmbPageMask);
    maskForm->addRow(QStringLiteral("Image Name:"), CmbImageMask);
    form->addRow(group);
    ChkDeleteBadTypes = Box(page, "ChkDeleteBadTypes", "Delete Images that have Non-Image Mime Types");
    form->addRow(ChkDeleteBadTypes);
    return page;
}

void TOpenWebForm::WireEditing()
{
    // Code that sets the row itself blocks signals around the change, so only user selection
    // reaches SiteSelected and its save prompt.
    connect(LstSites, &QListWidget::currentRowChanged, this, &TOpenWebForm::SiteSelected);
    // A double-click opens only a saved site, and it still goes through accept's checks; "<new>"
    // is ignored.
    connect(LstSites, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && item->text() != NewSite)
            accept();
    });
    // textEdited and clicked fire only on user actions, not on setText or setChecked, so ShowSite
    // does not mark the site as edited through them.
    connect(EdtStartURL, &QLineEdit::textEdited, this, &TOpenWebForm::StartURLEdited);
    for (QLineEdit* edit : {EdtUserName, EdtPassword})
        connect(edit, &QLineEdit::textEdited, this, &TOpenWebForm::FieldEdited);
    for (QCheckBox* box : {ChkUseWebLogin, ChkUseBasicAuth, ChkRememberPassword, ChkSameSite})
        connect(box, &QCheckBox::clicked, this, &TOpenWebForm::FieldEdited);
    // Checking "entire site" forces same-site on; UpdateEnabling, run through FieldEdited, then
    // locks that box and the hop count.
    connect(ChkEntireSite, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            ChkSameSite->setChecked(true);
        FieldEdited();
    });
    // valueChanged, currentIndexChanged and editTextChanged also fire on programmatic changes,
    // which is why FieldEdited tests FFilling.
    for (QSpinBox* box : {EdtHopCount, EdtMinSize, EdtDelay})
        connect(box, &QSpinBox::valueChanged, this, &TOpenWebForm::FieldEdited);
    connect(CmbImageTypes, &QComboBox::currentIndexChanged, this, &TOpenWebForm::FieldEdited);
    for (QComboBox* box : {CmbPageMask, CmbImageMask}) {
        connect(box, &QComboBox::editTextChanged, this, &TOpenWebForm::FieldEdited);
        // When mask editing finishes, CheckMask trims the text and replaces a blank mask with "*".
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, box] { CheckMask(box); });
    }
    // Ticking auto-mask derives the page mask from the current address at once; unticking leaves
    // the mask as it is.
    connect(ChkAutoMask, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            CmbPageMask->setEditText(AutoMask(EdtStartURL->text()));
    });
    connect(BtnSave, &QPushButton::clicked, this, &TOpenWebForm::Save);
    connect(BtnSaveAs, &QPushButton::clicked, this, &TOpenWebForm::SaveAs);
    connect(BtnDelete, &QPushButton::clicked, this, &TOpenWebForm::DeleteSite);
    connect(BtnBrowse, &QToolButton::clicked, this, &TOpenWebForm::BrowseStartPage);
    connect(BtnFirewall, &QPushButton::clicked, this, &TOpenWebForm::EditFirewall);
    connect(BtnOpen, &QPushButton::clicked, this, &TOpenWebForm::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TOpenWebForm::reject);
}

void TOpenWebForm::ReloadSiteList()
{
    // Blocking keeps the clear and the reselection of row 0 from reaching SiteSelected; FLastRow
    // is therefore reset by hand.
    const QSignalBlocker block(LstSites);
    LstSites->clear();
    LstSites->addItem(NewSite);
    LstSites->addItems(FSites.ReadSiteList());
    LstSites->setCurrentRow(0);
    FLastRow = 0;
}

// The credentials are editable only with basic authentication, and the hop count and same-site box
// only while "entire site" is off.
void TOpenWebForm::UpdateEnabling()
{
    EdtUserName->setEnabled(ChkUseBasicAuth->isChecked());
    EdtPassword->setEnabled(ChkUseBasicAuth->isChecked());
    EdtHopCount->setEnabled(!ChkEntireSite->isChecked());
    ChkSameSite->setEnabled(!ChkEntireSite->isChecked());
}

// Enabling is updated even while filling; the button states change only for user edits, with Open
// tied to CheckURL of the typed address.
void TOpenWebForm::FieldEdited()
{
    UpdateEnabling();
    if (FFilling)
        return;
    BtnSave->setEnabled(true);
    BtnSaveAs->setEnabled(true);
    BtnOpen->setEnabled(CheckURL(EdtStartURL->text()));
}

void TOpenWebForm::StartURLEdited()
{
    // The page mask follows the address only for user typing with auto-mask ticked.
    if (!FFilling && ChkAutoMask->isChecked())
        CmbPageMask->setEditText(AutoMask(EdtStartURL->text()));
    FieldEdited();
}

void TOpenWebForm::ShowSite(const TWWWSettings& settings, bool onlyIfSameSite)
{
    if (onlyIfSameSite && !SameSite(EdtStartURL->text(), settings.StartURL))
        return;
    // Every control change below reaches FieldEdited only as far as UpdateEnabling, because
    // FFilling is set.
    FFilling = true;
    {
        const QSignalBlocker block(LstSites);
        const QList<QListWidgetItem*> named = LstSites->findItems(settings.Name, Qt::MatchFixedString);
        // The row is picked by exact name match ignoring case; an empty or unknown name selects
        // row 0. Signals are blocked, so no save prompt appears.
        LstSites->setCurrentRow(named.isEmpty() || settings.Name.isEmpty() ? 0 : LstSites->row(named.first()));
        FLastRow = LstSites->currentRow();
    }
    EdtStartURL->setText(settings.StartURL);
    ChkUseWebLogin->setChecked(settings.UseWebLogin);
    MemCookies->setPlainText(settings.Cookies.join(QLatin1Char('\n')));
    ChkUseBasicAuth->setChecked(settings.UseBasicAuth);
    EdtUserName->setText(settings.UserName);
    EdtPassword->setText(settings.Password);
    ChkRememberPassword->setChecked(settings.RememberPassword);
    ChkEntireSite->setChecked(settings.CheckEntireWebSite);
    EdtHopCount->setValue(settings.MaxHopCount);
    ChkSameSite->setChecked(settings.SameWebSite);
    EdtMinSize->setValue(settings.MinImgSize);
    EdtDelay->setValue(int(settings.DownloadDelay));
    // The stored filter is clamped to the combo's range, so with five entries 9 becomes 4 and -1
    // becomes 0.
    CmbImageTypes->setCurrentIndex(qBound(0, settings.FileTypeFilter, CmbImageTypes->count() - 1));
    CmbPageMask->setEditText(settings.PageMask);
    CmbImageMask->setEditText(settings.ImageMask);
    ChkDeleteBadTypes->setChecked(settings.DeleteBadImageTypes);
    FFilling = false;
    UpdateEnabling();
    // ShowSite leaves Save and Save As enabled; SiteSelected and ShowDefaults disable the buttons
    // afterwards when the settings match what is stored.
    BtnSave->setEnabled(true);
    BtnSaveAs->setEnabled(true);
    BtnOpen->setEnabled(CheckURL(settings.StartURL));
    // The row's text names the site in later save prompts.
    FLastShown = SelectedName();
}

void TOpenWebForm::FillSiteSettings(TWWWSettings& settings) const
{
    // The "<new>" row gives an empty name.
    settings.Name = SelectedIsSaved() ? SelectedName() : QString();
    settings.StartURL = EdtStartURL->text().trimmed();
    settings.UseWebLogin = ChkUseWebLogin->isChecked();
    settings.Cookies.clear();
    // Cookie lines are trimmed and blank ones dropped, so "a=1\n\n  b=2 " yields ["a=1", "b=2"].
    for (const QString& line : MemCookies->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            settings.Cookies << line.trimmed();
    settings.UseBasicAuth = ChkUseBasicAuth->isChecked();
    // Without basic authentication, the user name, password and remember flag are cleared rather
    // than kept.
    settings.UserName = settings.UseBasicAuth ? EdtUserName->text() : QString();
    settings.Password = settings.UseBasicAuth ? EdtPassword->text() : QString();
    settings.RememberPassword = settings.UseBasicAuth && ChkRememberPassword->isChecked();
    settings.CheckEntireWebSite = ChkEntireSite->isChecked();
    settings.MaxHopCount = EdtHopCount->value();
    settings.SameWebSite = ChkSameSite->isChecked();
    settings.MinImgSize = EdtMinSize->value();
    settings.DownloadDelay = uint(EdtDelay->value());
    settings.FileTypeFilter = CmbImageTypes->currentIndex();
    settings.PageMask = CmbPageMask->currentText().trimmed();
    settings.ImageMask = CmbImageMask->currentText().trimmed();
    settings.DeleteBadImageTypes = ChkDeleteBadTypes->isChecked();
}

QString TOpenWebForm::SelectedName() const
{
    const QListWidgetItem* item = LstSites->currentItem();
    return item ? item->text() : QString();
}

bool TOpenWebForm::SelectedIsSaved() const
{
    // Row 0 is "<new>" and -1 means nothing is selected; both count as unsaved.
    return LstSites->currentRow() > 0;
}

// Shows a default-constructed record, then disables all four buttons, so Open waits for an edit
// that gives a valid address.
void TOpenWebForm::ShowDefaults(const QString& name)
{
    TWWWSettings defaults;
    defaults.Name = name;
    ShowSite(defaults, false);
    for (QPushButton* button : {BtnSave, BtnSaveAs, BtnDelete, BtnOpen})
        button->setEnabled(false);
}

void TOpenWebForm::SiteSelected(int row)
{
    // An enabled Save means unsaved edits on FLastRow; the range check skips the prompt when that
    // row no longer exists.
    if (BtnSave->isEnabled() && FLastRow != row && FLastRow >= 0 && FLastRow < LstSites->count()) {
        const QString question = QStringLiteral("Would you like to save the changes to ") + FLastShown
                               + QStringLiteral(" before continuing?");
        if (ShowMessageBox(FPrompter, question, TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
            == TModalResult::Yes) {
            {
                const QSignalBlocker block(LstSites);
                // Save takes its name from the selected row, so the selection goes back to the old
                // row without signals before saving.
                LstSites->setCurrentRow(FLastRow);
            }
            Save();
            const QSignalBlocker block(LstSites);
            // The requested row is then restored, or row 0 when the index is no longer in range.
            LstSites->setCurrentRow(row < LstSites->count() ? row : 0);
            row = LstSites->currentRow();
        }
    }
    // Recorded before loading, so the next prompt refers to this row.
    FLastRow = row;
    if (row < 0) {
        ShowDefaults(QString());
        return;
    }
    if (row == 0) {
        ShowDefaults(NewSite);
        return;
    }
    TWWWSettings settings;
    try {
        // A read failure is reported, and ShowDefaults puts the selection back on row 0 through
        // ShowSite's name lookup.
        FSites.ReadSite(LstSites->item(row)->text(), settings);
    } catch (const TWebError& error) {
        ShowMessageBox(FPrompter, error.Message(), TMsgDlgType::Error, TMsgDlgBtn::OK);
        ShowDefaults(NewSite);
        return;
    }
    ShowSite(settings, false);
    // A freshly loaded site has no edits, so Save is off while Save As and Delete apply.
    BtnSave->setEnabled(false);
    BtnSaveAs->setEnabled(true);
    BtnDelete->setEnabled(true);
    BtnOpen->setEnabled(CheckURL(settings.StartURL));
}

void TOpenWebForm::Warn(const QString& text)
{
    ShowMessageBox(FPrompter, text, TMsgDlgType::Warning, TMsgDlgBtn::OK);
}

bool TOpenWebForm::ValidateStartURL()
{
    QString address = EdtStartURL->text().trimmed();
    if (FixURL(address))
        EdtStartURL->setText(address);
    QString message;
    if (address.isEmpty())
        message = QStringLiteral("Please enter a valid web site");
    else if (address.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        message = QStringLiteral("Please use the FTP tab for this web site");
    else if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        message = QStringLiteral("Only the HTTP protocol is supported at this time");
    if (message.isEmpty())
        return true;
    Warn(message);
    // The Standard tab is brought forward so the focused field is visible.
    PageControl->setCurrentIndex(0);
    EdtStartURL->setFocus();
    return false;
}

bool TOpenWebForm::CheckMask(QComboBox* box)
{
    // The trimmed text is written back; a blank mask becomes "*" with a warning.
    const QString mask = box->currentText().trimmed();
    box->setEditText(mask);
    if (!mask.isEmpty())
        return true;
    Warn(QStringLiteral("A blank mask won't match anything"));
    box->setEditText(QStringLiteral("*"));
    box->setFocus();
    return false;
}

bool TOpenWebForm::SaveSite(const QString& name)
{
    TWWWSettings settings;
    FillSiteSettings(settings);
    // The given name replaces the one FillSiteSettings derived from the selection.
    settings.Name = name;
    try {
        // On an error from either call, the message is shown and Save stays enabled.
        FSites.WriteSite(settings);
        FSites.AddSiteName(name);
    } catch (const TWebError& error) {
        ShowMessageBox(FPrompter, error.Message(), TMsgDlgType::Error, TMsgDlgBtn::OK);
        return false;
    }
    FLastShown = name;
    BtnSave->setEnabled(false);
    return true;
}

void TOpenWebForm::Save()
{
    // "<new>" has no name yet, so Save becomes Save As.
    if (!SelectedIsSaved()) {
        SaveAs();
        return;
    }
    if (ValidateStartURL())
        SaveSite(SelectedName());
}

void TOpenWebForm::SaveAs()
{
    if (!ValidateStartURL())
        return;
    QString proposed = SelectedName();
    QString name;
    // Loops until a name other than "<new>" is given, proposing the rejected one again; Cancel or
    // a blank name ends without saving.
    for (;;) {
        const std::optional<QString> answer = FNameAsker ? FNameAsker(proposed) : std::nullopt;
        if (!answer)
            return;
        name = answer->trimmed();
        if (name.isEmpty())
            return;
        if (name.compare(NewSite, Qt::CaseInsensitive) == 0) {
            Warn(QStringLiteral("You may not call a site <new>."));
            proposed = name;
            continue;
        }
        break;
    }
    // Existing names match ignoring case, and overwriting needs a Yes.
    QList<QListWidgetItem*> found = LstSites->findItems(name, Qt::MatchFixedString);
    if (!found.isEmpty()
        && ShowMessageBox(FPrompter,
                          QStringLiteral("This site name is already used. Do you want to overwrite your current settings?"),
                          TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
               != TModalResult::Yes)
        return;
    if (found.isEmpty()) {
        LstSites->addItem(name);
        found = {LstSites->item(LstSites->count() - 1)};
    }
    {
        // The selection moves silently to the target item; the site is saved under that item's
        // text, so an existing entry keeps its listed capitalisation.
        const QSignalBlocker block(LstSites);
        LstSites->setCurrentItem(found.first());
        FLastRow = LstSites->currentRow();
    }
    if (!SaveSite(found.first()->text()))
        return;
    BtnDelete->setEnabled(true);
    BtnOpen->setEnabled(CheckURL(EdtStartURL->text()));
}

void TOpenWebForm::DeleteSite()
{
    if (!SelectedIsSaved())
        return;
    const QString name = SelectedName();
    // The list item is removed only after both the settings and the name are erased.
    try {
        FSites.EraseSite(name);
        FSites.RemoveSiteName(name);
    } catch (const TWebError& error) {
        ShowMessageBox(FPrompter, error.Message(), TMsgDlgType::Error, TMsgDlgBtn::OK);
        return;
    }
    const QSignalBlocker block(LstSites);
    // takeItem hands ownership to the caller, hence the delete.
    delete LstSites->takeItem(LstSites->currentRow());
    LstSites->setCurrentRow(0);
    FLastRow = 0;
    ShowDefaults(NewSite);
}

void TOpenWebForm::BrowseStartPage()
{
    // Without a browser the button does nothing.
    if (!FBrowser)
        return;
    QString address = EdtStartURL->text();
    QStringList cookies;
    for (const QString& line : MemCookies->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            cookies << line.trimmed();
    // The browser may rewrite the address and cookies in place; on success the address is handled
    // as if typed, so auto-mask follows, and the cookie box is replaced.
    if (!FBrowser(address, cookies, false))
        return;
    EdtStartURL->setText(address.trimmed());
    StartURLEdited();
    MemCookies->setPlainText(cookies.join(QLatin1Char('\n')));
}

void TOpenWebForm::EditFirewall()
{
    if (FProxyEditor)
        FProxyEditor(FProxy);
}

bool TOpenWebForm::TryOpen()
{
    // The address is checked first, then the page mask, then the image mask, stopping at the first
    // failure.
    if (!ValidateStartURL())
        return false;
    if (!CheckMask(CmbPageMask) || !CheckMask(CmbImageMask))
        return false;
    // The save prompt appears only for a saved site with edits; declining or a failed save does
    // not stop opening.
    if (BtnSave->isEnabled() && SelectedIsSaved()) {
        const QString question = QStringLiteral("Would you like to save the changes to ") + FLastShown
                               + QStringLiteral(" before continuing?");
        if (ShowMessageBox(FPrompter, question, TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
            == TModalResult::Yes)
            SaveSite(SelectedName());
    }
    // Each mask box remembers, for the run, the masks used.
    for (QComboBox* box : {CmbPageMask, CmbImageMask})
        if (box->findText(box->currentText()) < 0)
            box->addItem(box->currentText());
    return true;
}

void TOpenWebForm::accept()
{
    if (TryOpen())
        QDialog::accept();
}

bool TOpenWebForm::Execute(TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage, bool fromBrowser)
{
    // The two boxes are preset before exec and read back whether the dialog was opened or
    // cancelled.
    ChkShowFromBrowser->setChecked(showFromBrowser);
    ChkAutoMask->setChecked(maskStartPage);
    if (fromBrowser)
        ShowSite(record, false);
    const bool opened = exec() == QDialog::Accepted;
    showFromBrowser = ChkShowFromBrowser->isChecked();
    maskStartPage = ChkAutoMask->isChecked();
    if (!opened)
        return false;
    // The record is overwritten only on Open, and its address is then passed through
    // CleanStartURL.
    FillSiteSettings(record);
    record.StartURL = CleanStartURL(record.StartURL);
    return true;
}

} // namespace orv
