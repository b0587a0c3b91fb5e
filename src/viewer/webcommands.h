#pragma once

#include "web/credentialcache.h"
#include "web/proxyrecordstore.h"
#include "web/wwwsettings.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace orv {

class TBasicAuthDlg;
class TOpenWebForm;
class TPrompter;
class TSettingsStore;
class TSiteFile;
class TWebBrowserForm;
struct TProxySettings;

/// The window's web commands: the Open Web Images dialog with its browser and proxy dialogs,
/// the log-in offers made before a web folder opens, and the authentication prompt behind the
/// credential cache. Made once the site file is known.
class TWebCommands : public QObject {
    Q_OBJECT

public:
    /// What the window does around the dialogs.
    struct TWindowServices {
        /// False when the user chose to stay with an edited picture.
        std::function<bool()> CheckSaveChanges;
        std::function<bool()> SlideShowRunning;
        /// Opens the web folder of the record.
        std::function<void(const QString& address, const TWWWSettings& record)> OpenWebFolder;
        /// The web addresses among the recent entries, for the browser's address list.
        std::function<QStringList()> RecentAddresses;
    };

    /// Runs the one-time move of a site file found beside the program, then makes the dialog.
    /// The proxy record is read from the settings here.
    TWebCommands(TSiteFile& sites, TSettingsStore& settings, TPrompter& prompter, TProxySettings& proxy,
                 TWindowServices services, QWidget* window);
    ~TWebCommands() override;

    /// Writes the proxy record into the settings, its password protected; the window calls it
    /// as it closes.
    void WriteSettings();

    /// Ctrl+W, "Open Web Images... [Ctrl+W]", SBtnOpenWeb.
    void OpenWebDialog();
    /// The dialog for a page handed over by the web browser: true for "Open", record read back.
    bool OpenWebFromBrowser(TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage);
    /// The stored settings of the site an address opened by itself belongs to, else defaults
    /// with that start address (and the automatic page mask when asked for).
    TWWWSettings SiteSettingsFor(const QString& address) const;
    /// Before a web folder opens: the offer to log in through the browser when the site wants a
    /// web log-in and no cookies are at hand, and the authentication prompt when it wants basic
    /// authentication without a password.
    void PrepareLogIn(const QString& address, TWWWSettings& record);
    /// The credential cache's prompt: the authentication dialog.
    bool AskCredentials(TAuthenticationInfo& record);

    TOpenWebForm& Dialog() { return *FDialog; }
    /// The mini browser, made on first use; none when the web engine cannot run here.
    TWebBrowserForm* Browser();
    /// Replaces the mini browser (tests answer without a web engine).
    using TBrowse = std::function<bool(QString& address, QStringList& cookies, bool login)>;
    void SetBrowse(TBrowse browse);
    /// Replaces the authentication dialog (tests answer from a script).
    void SetCredentialPrompt(TCredentialCache::TPrompt prompt) { FCredentialPrompt = std::move(prompt); }

private:
    bool Browse(QString& address, QStringList& cookies, bool login);

    TSiteFile& FSites;
    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TProxySettings& FProxy;
    TProxyRecordStore FProxyStore;
    TWindowServices FServices;
    QWidget* FWindow;
    TOpenWebForm* FDialog;
    TBasicAuthDlg* FAuthDlg;
    TWebBrowserForm* FBrowser = nullptr;
    TBrowse FBrowse;
    TCredentialCache::TPrompt FCredentialPrompt;
};

} // namespace orv
