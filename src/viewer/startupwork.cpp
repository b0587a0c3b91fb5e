#include "viewer/startupwork.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/prompter.h"
#include "core/settingsstore.h"
#include "core/textroutines.h"
#include "platform/instance/handoffserver.h"
#include "viewer/programentry.h"
#include "viewer/viewerlog.h"
#include "web/webaddress.h"
#include "widgets/busycursor.h"

#include <QApplication>
#include <QScopeGuard>
#include <QWidget>

#include <exception>

namespace orv {

namespace {

QString WithTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

TStartUpWork::TStartUpWork(TSettingsStore& settings, TPrompter& prompter, TWindowActions actions, QObject* parent)
    : QObject(parent), FSettings(settings), FPrompter(prompter), FActions(std::move(actions))
{
    StartUpTimer.setSingleShot(true);
    StartUpTimer.setInterval(1);
    connect(&StartUpTimer, &QTimer::timeout, this, [this] { Run(FArguments); });
}

void TStartUpWork::Start(const QStringList& arguments)
{
    FArguments = arguments;
    FLastFoldersPending = true;
    StartUpTimer.start();
}

TStartUpWork::TStartItem TStartUpWork::StartItem(const QStringList& arguments)
{
    TStartItem item;
    for (const QString& argument : arguments) {
        const QString extension = ExtractFileExtLower(argument);
        TNativeFileInfo info;
        if (IsBrowserHandOff(argument)) {
            item = {argument, true};
        } else if (IsImageFile(argument)) {
            item = {TProgramEntry::AbsolutePath(argument), false};
        } else if (!argument.startsWith(QLatin1Char('-')) && NativeFileInfo(argument, info) && !info.IsFile) {
            item = {WithTrailingSlash(TProgramEntry::AbsolutePath(argument)), false};
        } else if (!extension.isEmpty() && extension != QLatin1String(".exe") && extension != QLatin1String(".locked")) {
            FPrompter.ShowUnsupportedFormat(argument);
        }
    }
    return item;
}

void TStartUpWork::Run(const QStringList& arguments)
{
    FRunning = true; // an "EXIT" from here on waits for the start-up work
    QCoreApplication::processEvents();
    qCDebug(lcViewer) << "Start-up work begins";
    {
        TBusyCursor busy;
        const TStartItem startItem = StartItem(arguments);
        try {
            FActions.SetHoldPicture(true);
            if (!FExitRequested)
                ReopenLastFolders(startItem);
            FLastFoldersPending = FExitRequested;
            FActions.SetHoldPicture(false);
            if (!FExitRequested)
                OpenStartItem(startItem);
            if (FActions.UnlockFolderViews)
                FActions.UnlockFolderViews();
        } catch (const std::exception& error) {
            qCWarning(lcViewer) << "Start-up stopped:" << error.what();
        }
        FActions.SetHoldPicture(false);
    }
    if (!FExitRequested)
        OfferPreferencesOrTip();
    FRunning = false;
    qCDebug(lcViewer) << "Start-up work done";
    emit StartUpDone();
    if (FExitRequested)
        FActions.CloseWindow();
}

void TStartUpWork::ReopenLastFolders(const TStartItem& startItem)
{
    if (!FSettings.ReadBool("RememberFolders"))
        return;
    const QStringList folders = SplitLastOpenFolders(FSettings.ReadString("LastOpenFolders"));
    const bool startItemIsFile = !startItem.BrowserHandOff && NativeIsFile(startItem.Text);
    for (int i = 0; i < folders.size(); ++i) {
        if (i == folders.size() - 1 && !startItemIsFile)
            FActions.SetHoldPicture(false); // the last reopened folder shows its picture
        TBusyCursor busy; // the hourglass again after each folder
        FActions.OpenPath(WithTrailingSlash(folders[i]), false, true);
    }
}

void TStartUpWork::OpenStartItem(const TStartItem& startItem)
{
    if (startItem.Text.isEmpty())
        return;
    if (!startItem.BrowserHandOff) {
        FActions.OpenPath(startItem.Text, false, true);
        return;
    }
    if (const std::optional<TBrowserHandOff> handOff = ParseBrowserHandOff(startItem.Text))
        OpenWebFromBrowser(*handOff);
}

void TStartUpWork::OfferPreferencesOrTip()
{
    // The first start is over once the user has seen the file types page.
    if (!FSettings.ReadBool("FirstStartDone") && FDialogs.FileTypesPreferences) {
        FSettings.WriteBool("FirstStartDone", true);
        FDialogs.FileTypesPreferences();
        return;
    }
    if (FSettings.ReadBool("ShowTipsOnStartup") && FDialogs.TipOfDay)
        FSettings.WriteBool("ShowTipsOnStartup", FDialogs.TipOfDay(true));
}

void TStartUpWork::ServeHandOff(THandOffServer& server)
{
    // "EXIT" is answered once the program has closed and let go of its lock, so that a start
    // right after it finds no program that is still ending.
    connect(&server, &THandOffServer::ExecuteReceived, this, [&server](const QByteArrayList& lines) {
        if (lines == QByteArrayList{QByteArrayLiteral("EXIT")})
            server.HoldReply();
    });
    // Queued: the second start is told "done" at once, not kept waiting behind a dialog.
    connect(&server, &THandOffServer::ExecuteReceived, this,
            [this](const QByteArrayList& lines) { ExecuteMacro(TProgramEntry::ReceivedCommandLines(lines)); },
            Qt::QueuedConnection);
    connect(&server, &THandOffServer::CopyDataReceived, this, &TStartUpWork::CopyDataReceived, Qt::QueuedConnection);
}

void TStartUpWork::ExecuteMacro(const QStringList& lines)
{
    if (lines == QStringList{QStringLiteral("EXIT")}) {
        if (!FRunning) {
            FActions.CloseWindow();
            return;
        }
        // A start-up dialog is up (nobody may be there to answer it): it goes, the rest of the
        // start-up work is left out, and the start-up work closes the window when it returns.
        FExitRequested = true;
        if (QWidget* dialog = QApplication::activeModalWidget())
            dialog->close();
        return;
    }
    if (!lines.isEmpty()) {
        if (IsBrowserHandOff(lines.first())) {
            if (const std::optional<TBrowserHandOff> handOff = ParseBrowserHandOffLines(lines))
                OpenWebFromBrowser(*handOff);
        } else {
            FActions.OpenPath(lines.first(), false, true);
        }
    }
    FActions.BringToFront();
}

void TStartUpWork::CopyDataReceived(const QByteArray& payload)
{
    FActions.BringToFront();
    const qsizetype end = payload.indexOf('\0');
    if (const std::optional<TBrowserHandOff> handOff = ParseBrowserHandOff(QString::fromUtf8(end < 0 ? payload : payload.left(end))))
        OpenWebFromBrowser(*handOff);
}

void TStartUpWork::OpenWebFromBrowser(const TBrowserHandOff& handOff)
{
    // One Open Web Images dialog at a time: a site handed over while it is up waits its turn.
    FWebHandOffs.enqueue(handOff);
    if (FWebHandOffs.size() > 1)
        return;
    const auto clear = qScopeGuard([this] { FWebHandOffs.clear(); });
    while (!FWebHandOffs.isEmpty()) {
        const TBrowserHandOff next = FWebHandOffs.head(); // the queue grows while the dialog is up
        OpenHandedOverSite(next);
        FWebHandOffs.dequeue();
    }
}

void TStartUpWork::OpenHandedOverSite(const TBrowserHandOff& handOff)
{
    TWWWSettings record;
    record.UseBasicAuth = false;
    record.StartURL = handOff.Address;
    const bool maskStartPage = FSettings.ReadBool("MaskStartPage");
    if (maskStartPage)
        record.PageMask = AutoMask(handOff.Address);
    record.Cookies = handOff.Cookies;
    if (!FSettings.ReadBool("ShowOpenFromIE") || !FDialogs.OpenWeb) {
        TBusyCursor busy;
        FActions.OpenWebFolder(handOff.Address, record);
        return;
    }
    // No hourglass over the dialog: the user is to work in it.
    bool showFromBrowser = true;
    bool mask = maskStartPage;
    const bool confirmed = FDialogs.OpenWeb(record, showFromBrowser, mask);
    FSettings.WriteBool("ShowOpenFromIE", showFromBrowser);
    FSettings.WriteBool("MaskStartPage", mask);
    if (confirmed) {
        TBusyCursor busy;
        FActions.OpenWebFolder(CleanStartURL(record.StartURL), record);
    }
}

void TStartUpWork::WriteLastOpenFolders(const QStringList& folderOrAddressTexts)
{
    if (FLastFoldersPending)
        return; // closed before the last run's folders were open again: they stay for the next

    FSettings.WriteString("LastOpenFolders",
                          FSettings.ReadBool("RememberFolders") ? JoinList(folderOrAddressTexts, QLatin1Char(';')) : QString());
}

QStringList TStartUpWork::SplitLastOpenFolders(const QString& text)
{
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char(';'))) {
        const QString entry = piece.trimmed();
        if (!pieces.isEmpty() && !entry.isEmpty() && !entry.startsWith(QLatin1Char('/')) && !IsUrl(entry))
            pieces.last() += QLatin1Char(';') + piece; // a ";" of the previous folder's name
        else
            pieces << piece;
    }
    QStringList folders;
    for (const QString& piece : std::as_const(pieces))
        if (const QString folder = piece.trimmed(); !folder.isEmpty())
            folders << folder;
    return folders;
}

} // namespace orv
