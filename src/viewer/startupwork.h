#pragma once

#include "core/browserhandoff.h"
#include "web/wwwsettings.h"

#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace orv {

class THandOffServer;
class TPrompter;
class TSettingsStore;

/// The main window's start-up work (what the command line names, the folders of the last run,
/// the first-start preferences and the tip of the day) and its handlers of what a second start or
/// a web browser hands over.
class TStartUpWork : public QObject {
    Q_OBJECT

public:
    /// What the work does to the window.
    struct TWindowActions {
        std::function<void(const QString& path, bool refresh, bool askToSave)> OpenPath;
        std::function<void(bool hold)> SetHoldPicture;
        /// Lets every open folder view release the display lock it took while opening.
        std::function<void()> UnlockFolderViews;
        std::function<void()> CloseWindow;
        /// Restores a minimised window, otherwise brings it to the front.
        std::function<void()> BringToFront;
        /// Opens the web site as a folder with the site settings record.
        std::function<void(const QString& address, const TWWWSettings& record)> OpenWebFolder;
    };

    /// The dialogs the work shows; each may be missing, and what needs it is then left out.
    struct TDialogs {
        /// The Open Web Images dialog, modal, with the record loaded and its two boxes ("Show these
        /// options when opening a web site from your Web Browser", "Auto-Mask Start Page") preset.
        /// True for "Open", with the record read back; the boxes come back as the user left them.
        std::function<bool(TWWWSettings& record, bool& showFromBrowser, bool& maskStartPage)> OpenWeb;
        /// The Preferences dialog on its "File Types" page, modal.
        std::function<void()> FileTypesPreferences;
        /// The tip of the day, modal, its "Show Tips on Startup" box preset to showTips; returns the box.
        std::function<bool(bool showTips)> TipOfDay;
    };

    /// What the command line asks to open.
    struct TStartItem {
        QString Text;
        bool BrowserHandOff = false;
    };

    TStartUpWork(TSettingsStore& settings, TPrompter& prompter, TWindowActions actions, QObject* parent = nullptr);

    void SetDialogs(TDialogs dialogs) { FDialogs = std::move(dialogs); }
    /// Sets the Open Web Images dialog alone, keeping the others.
    void SetOpenWebDialog(decltype(TDialogs::OpenWeb) openWeb) { FDialogs.OpenWeb = std::move(openWeb); }

    /// Arms the one-shot timer; its first tick, once the window is shown, runs Run.
    void Start(const QStringList& arguments);
    void Run(const QStringList& arguments);
    /// The last picture file, browser hand-off or (as a Linux user expects) existing folder of the
    /// arguments; other arguments with an extension get the unsupported-format message.
    TStartItem StartItem(const QStringList& arguments);

    /// Takes what the hand-off channel brings: execute commands and copy-data payloads.
    void ServeHandOff(THandOffServer& server);
    /// The execute command of a second start, split into lines.
    void ExecuteMacro(const QStringList& lines);
    /// A copy-data payload: text up to its first NUL, acted on only as a browser hand-off.
    void CopyDataReceived(const QByteArray& payload);
    /// Opens a web site handed over by a web browser, through the Open Web Images dialog when
    /// "ShowOpenFromIE" is on and the dialog exists. Sites handed over while the dialog is up
    /// follow in turn once it has been answered.
    void OpenWebFromBrowser(const TBrowserHandOff& handOff);

    /// The close sequence's "LastOpenFolders": the folders and addresses of the open views in
    /// opening order when "RememberFolders" is on, else empty. A close before the start-up work
    /// has reopened the last run's folders leaves the stored value as it is.
    void WriteLastOpenFolders(const QStringList& folderOrAddressTexts);
    /// The entries of "LastOpenFolders". A ";" inside a folder's name stays in that name: every
    /// entry begins with "/" or is a web address.
    static QStringList SplitLastOpenFolders(const QString& text);

    QTimer StartUpTimer;

signals:
    /// Run has done its work (the dialogs of the first start and the tip included).
    void StartUpDone();

private:
    void ReopenLastFolders(const TStartItem& startItem);
    void OpenHandedOverSite(const TBrowserHandOff& handOff);
    void OpenStartItem(const TStartItem& startItem);
    /// The first start's preferences, otherwise the tip of the day.
    void OfferPreferencesOrTip();

    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TWindowActions FActions;
    TDialogs FDialogs;
    QStringList FArguments;
    QQueue<TBrowserHandOff> FWebHandOffs;
    bool FRunning = false;
    bool FExitRequested = false;
    bool FLastFoldersPending = false;
};

} // namespace orv
