#pragma once

#include "web/proxysettings.h"
#include "web/wwwsettings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace orv {

class TMessagePrompter;
class TSiteFile;

/// "Open Web Images": the saved sites on the left, the settings of the site being edited on two
/// tabs, and the buttons to save, save under a new name, delete, browse to the start page and
/// edit the proxy record. Created once; the caller reads the settings back after "Open".
class TOpenWebForm : public QDialog {
    Q_OBJECT

public:
    /// Asks for a site name, proposing one; nullopt for Cancel.
    using TNameAsker = std::function<std::optional<QString>(const QString& proposed)>;
    /// The mini browser: goes to the address, lets the user browse or log in, and on "Open" or
    /// "Done" gives back the page's address and its cookies; false when cancelled.
    using TBrowser = std::function<bool(QString& address, QStringList& cookies, bool login)>;
    /// Edits the proxy record; the proxy dialog unless a test answers.
    using TProxyEditor = std::function<void(TProxySettings& proxy)>;

    TOpenWebForm(TSiteFile& sites, TMessagePrompter& prompter, TProxySettings& proxy, QWidget* parent = nullptr);

    void SetNameAsker(TNameAsker asker) { FNameAsker = std::move(asker); }
    void SetBrowser(TBrowser browser) { FBrowser = std::move(browser); }
    void SetProxyEditor(TProxyEditor editor) { FProxyEditor = std::move(editor); }

    /// Shows the dialog modally with the two option boxes preset; with fromBrowser the record is
    /// shown first. True for "Open", with the record read back and the start address cleaned;
    /// the boxes come back as the user left them.
    bool Execute(TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage, bool fromBrowser);

    /// Fills the controls from the settings; with onlyIfSameSite nothing happens when the start
    /// address shown is on another site than the settings'.
    void ShowSite(const TWWWSettings& settings, bool onlyIfSameSite);
    /// The settings as the controls hold them.
    void FillSiteSettings(TWWWSettings& settings) const;
    /// The list is read from the site file again, "<new>" first.
    void ReloadSiteList();

    /// The user's commands.
    void Save();
    void SaveAs();
    void DeleteSite();
    void BrowseStartPage();
    void EditFirewall();
    /// "Open": the address check, the save prompt, the masks remembered; false when it stays open.
    bool TryOpen();

    void accept() override;

    // Components, by their names in the design.
    QListWidget* LstSites;
    QTabWidget* PageControl;
    QLineEdit* EdtStartURL;
    QToolButton* BtnBrowse;
    QCheckBox* ChkUseWebLogin;
    QPlainTextEdit* MemCookies;
    QCheckBox* ChkUseBasicAuth;
    QLineEdit* EdtUserName;
    QLineEdit* EdtPassword;
    QCheckBox* ChkRememberPassword;
    QCheckBox* ChkEntireSite;
    QSpinBox* EdtHopCount;
    QCheckBox* ChkSameSite;
    QSpinBox* EdtMinSize;
    QSpinBox* EdtDelay;
    QComboBox* CmbImageTypes;
    QComboBox* CmbPageMask;
    QComboBox* CmbImageMask;
    QCheckBox* ChkDeleteBadTypes;
    QCheckBox* ChkShowFromBrowser;
    QCheckBox* ChkAutoMask;
    QPushButton* BtnSave;
    QPushButton* BtnSaveAs;
    QPushButton* BtnDelete;
    QPushButton* BtnFirewall;
    QPushButton* BtnOpen;
    QPushButton* BtnCancel;

private:
    void BuildLayout();
    QWidget* BuildStandardTab();
    QWidget* BuildAdvancedTab();
    void WireEditing();
    void UpdateEnabling();
    void FieldEdited();
    void StartURLEdited();
    void SiteSelected(int row);
    void ShowDefaults(const QString& name);
    /// "Save" or "Save As..." on the site shown; false when the user dropped it.
    bool SaveSite(const QString& name);
    /// FixURL, then the messages of an empty, FTP or non-HTTP address; false when it fails.
    bool ValidateStartURL();
    /// A blank or malformed mask gets its message and the focus back.
    bool CheckMask(QComboBox* box);
    void Warn(const QString& text);
    bool SelectedIsSaved() const;
    QString SelectedName() const;

    TSiteFile& FSites;
    TMessagePrompter& FPrompter;
    TProxySettings& FProxy;
    TNameAsker FNameAsker;
    TBrowser FBrowser;
    TProxyEditor FProxyEditor;
    QString FLastShown;
    int FLastRow = 0;
    bool FFilling = false;
};

} // namespace orv
