/*
 * Owns the window's open-web flow. Construction reads the proxy record, lets CheckTransfer offer
 * the move of a legacy site file, and builds the open-web and basic-auth dialogs on the window.
 * Browsing uses the injected function if one is set, else a mini browser made on first need, else
 * a warning. OpenWebDialog runs the dialog and keeps its two check-box settings. PrepareLogIn then
 * fills in cookies or credentials before the window's OpenWebFolder receives the record.
 */
#include "viewer/webcommands.h"

#include "core/prompter.h"
#include "core/settingsstore.h"
#include "core/textroutines.h"
#include "web/sitefile.h"
#include "web/webaddress.h"
#include "web/weberror.h"
#include "web/ui/basicauthdlg.h"
#include "web/ui/initransferdlg.h"
#include "web/ui/openwebform.h"
#include "web/ui/webbrowserform.h"
#include "widgets/busycursor.h"

#include <QWidget>

namespace orv {

TWebCommands::TWebCommands(TSiteFile& sites, TSettingsStore& settings, TPrompter& prompter, TProxySettings& proxy,
                           TWindowServices services, QWidget* window)
    : QObject(window), FSites(sites), FSettings(settings), FPrompter(prompter), FProxy(proxy),
      FProxyStore(settings, sites.Protector()), FServices(std::move(services)), FWindow(window)
{
    // FProxy is the object the dialog below is given, so it is filled before the dialog exists.
    FProxy = FProxyStore.Read();
    // The callback shows the transfer dialog modally and hands back the chosen action;
    // CheckTransfer decides whether to call it.
    TIniTransferDlg::CheckTransfer(TSiteFile::LegacyPath(), sites.Path(), [window] {
        TIniTransferDlg dialog(window);
        dialog.exec();
        return dialog.ChosenAction();
    });
    FDialog = new TOpenWebForm(FSites, FPrompter, FProxy, window);
    // The dialog's browse requests go through Browse, so an injected FBrowse answers them too.
    FDialog->SetBrowser([this](QString& address, QStringList& cookies, bool login) {
        return Browse(address, cookies, login);
    });
    FAuthDlg = new TBasicAuthDlg(FPrompter, window);
}

TWebCommands::~TWebCommands()
{
    delete FBrowser;
}

void TWebCommands::WriteSettings()
{
    FProxyStore.Write(FProxy);
}

void TWebCommands::SetBrowse(TBrowse browse)
{
    FBrowse = std::move(browse);
}

TWebBrowserForm* TWebCommands::Browser()
{
    // Made only when the web engine can run; otherwise it stays null and each later call checks
    // EngineAvailable again.
    if (!FBrowser && TWebBrowserForm::EngineAvailable()) {
        TBusyCursor busy;
        FBrowser = new TWebBrowserForm(FPrompter, FWindow);
        // The recent addresses are read only when the browser is made.
        FBrowser->SetRecentAddresses(FServices.RecentAddresses ? FServices.RecentAddresses() : QStringList());
    }
    return FBrowser;
}

// The injected browse comes first, then the mini browser; address and cookies are passed by
// reference for the callee to fill.
bool TWebCommands::Browse(QString& address, QStringList& cookies, bool login)
{
    if (FBrowse)
        return FBrowse(address, cookies, login);
    if (TWebBrowserForm* browser = Browser())
        return browser->Browse(address, cookies, login);
    ShowMessageBox(FPrompter, QStringLiteral("The web browser cannot run on this system."), TMsgDlgType::Warning,
                   TMsgDlgBtn::OK);
    return false;
}

void TWebCommands::OpenWebDialog()
{
    // Nothing opens during a slide show, or when the user stays with unsaved changes; a missing
    // service counts as no slide show and no objection.
    if ((FServices.SlideShowRunning && FServices.SlideShowRunning())
        || (FServices.CheckSaveChanges && !FServices.CheckSaveChanges()))
        return;
    TWWWSettings record;
    bool showFromBrowser = FSettings.ReadBool("ShowOpenFromIE");
    bool mask = FSettings.ReadBool("MaskStartPage");
    const bool opened = FDialog->Execute(record, showFromBrowser, mask, false);
    // Both check-box choices are stored even when the dialog was cancelled.
    FSettings.WriteBool("ShowOpenFromIE", showFromBrowser);
    FSettings.WriteBool("MaskStartPage", mask);
    if (!opened)
        return;
    TBusyCursor busy;
    PrepareLogIn(record.StartURL, record);
    if (FServices.OpenWebFolder)
        FServices.OpenWebFolder(record.StartURL, record);
}

bool TWebCommands::OpenWebFromBrowser(TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage)
{
    return FDialog->Execute(record, showFromBrowser, maskStartPage, true);
}

TWWWSettings TWebCommands::SiteSettingsFor(const QString& address) const
{
    TWWWSettings settings;
    bool found = false;
    try {
        // A lookup error is shown and then treated as not found, so the defaults below are still
        // returned.
        found = FSites.FindSiteForURL(address, settings);
    } catch (const TWebError& error) {
        ShowMessageBox(FPrompter, error.Message(), TMsgDlgType::Error, TMsgDlgBtn::OK);
    }
    if (!found) {
        // Reset so nothing a failed lookup left behind survives.
        settings = TWWWSettings();
        settings.StartURL = address;
        if (FSettings.ReadBool("MaskStartPage"))
            settings.PageMask = AutoMask(address);
    }
    return settings;
}

void TWebCommands::PrepareLogIn(const QString& address, TWWWSettings& record)
{
    // Offered only while Cookies is empty, so cookies from an earlier log-in are kept as they are;
    // a browse that returns false leaves Cookies empty.
    if (record.UseWebLogin && record.Cookies.isEmpty()) {
        const QString question = QStringLiteral("Would you like to log in to ") + address
                               + QStringLiteral(" using the Mini Web Browser before attempting to load its images?");
        if (ShowMessageBox(FPrompter, question, TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
            == TModalResult::Yes) {
            // Browse receives a copy because it takes the address by reference and the record's
            // address must stay as given.
            QString page = address;
            QStringList cookies;
            if (Browse(page, cookies, true))
                record.Cookies = cookies;
        }
    }
    // Asked when either the name or the password is missing; the prompt starts from the stored
    // name, and a cancelled prompt changes neither.
    if (record.UseBasicAuth && (record.UserName.isEmpty() || record.Password.isEmpty())) {
        TAuthenticationInfo info;
        info.Host = DisplayName(address);
        info.UserName = record.UserName;
        if (AskCredentials(info)) {
            record.UserName = info.UserName;
            record.Password = info.Password;
        }
    }
}

bool TWebCommands::AskCredentials(TAuthenticationInfo& record)
{
    if (FCredentialPrompt)
        return FCredentialPrompt(record);
    return FAuthDlg->Ask(record);
}

} // namespace orv
