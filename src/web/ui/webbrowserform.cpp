/*
 * Runs a modal web browser dialog in which the user reaches a page, then takes over its address
 * and the cookies that match it. The main window owns a private engine profile and mirrors its
 * cookie store into FCookies through the store's added and removed signals. Pop-up windows made
 * for new-window requests share that profile and are listed in the main window's FPopups. Browse
 * shows the dialog with exec(); pressing Open in any window calls Choose on the main window, which
 * records that window and closes. Browse then reads the chosen window's address and cookies and
 * destroys all pop-ups.
 */
#include "web/ui/webbrowserform.h"

#include "core/filetypes.h"
#include "core/fileroutines.h"
#include "core/prompter.h"
#include "web/webaddress.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace orv {

namespace {

// Shown when no usable address is at hand: nothing is fetched from anywhere.
const QString BlankPage = QStringLiteral("about:blank");

// Used both by the up-front check in Browse and when a renderer ends abnormally, in the status bar
// and in a message box.
const QString CannotRun = QStringLiteral("The web browser cannot run on this system.");

// Only makes the button; Build places it in the bar and connects its click.
QToolButton* NavButton(QWidget* parent, const char* name, const char* text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(text));
    button->setToolTip(hint);
    return button;
}

// RFC 6265 domain and path matching: a host-only cookie belongs to its own host alone.
bool CookieBelongsTo(const QNetworkCookie& cookie, const QUrl& page)
{
    const QString host = page.host().toLower();
    QString domain = cookie.domain().toLower();
    bool matches = false;
    if (domain.startsWith(QLatin1Char('.'))) {
        domain.remove(0, 1);
        matches = host == domain || host.endsWith(QLatin1Char('.') + domain);
    } else {
        // Without the dot only an exact host match counts.
        matches = host == domain;
    }
    if (!matches)
        return false;
    // An empty page or cookie path counts as the root, so a root cookie applies to every path on
    // its host.
    const QString path = page.path().isEmpty() ? QStringLiteral("/") : page.path();
    const QString cookiePath = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    // A prefix test: cookie path "/app" matches page path "/app/login".
    if (!path.startsWith(cookiePath))
        return false;
    // Secure cookies go only to https pages.
    if (cookie.isSecure() && page.scheme() != QLatin1String("https"))
        return false;
    // Session cookies carry no expiry and are kept; the others only until their UTC expiry time
    // has passed.
    return cookie.isSessionCookie() || cookie.expirationDate() > QDateTime::currentDateTimeUtc();
}

} // namespace

// Only the main window creates the profile and listens to its cookie store; pop-ups reach both
// through FOwner.
TWebBrowserForm::TWebBrowserForm(TMessagePrompter& prompter, QWidget* parent) : QDialog(parent), FPrompter(prompter)
{
    setObjectName(QStringLiteral("TWebBrowserForm"));
    // Off the record: the log-in cookies live for the run and are never written to disk.
    FProfile = new QWebEngineProfile(this);
    QWebEngineCookieStore* store = FProfile->cookieStore();
    // The store reports a cookie again when it changes; replacing the entry with the same name,
    // domain and path keeps one copy per identifier instead of stacking duplicates.
    connect(store, &QWebEngineCookieStore::cookieAdded, this, [this](const QNetworkCookie& cookie) {
        for (qsizetype i = 0; i < FCookies.size(); ++i)
            if (FCookies[i].hasSameIdentifier(cookie)) {
                FCookies[i] = cookie;
                return;
            }
        FCookies << cookie;
    });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [this](const QNetworkCookie& cookie) {
        // Drops every kept copy with the same identifier.
        FCookies.removeIf([&](const QNetworkCookie& kept) { return kept.hasSameIdentifier(cookie); });
    });
    connect(FProfile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadRequest* download) {
        // Into the user's download folder under a name of its own, never over another file.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        ForceFolders(folder);
        // The suggested name goes through LocalFilePath, which replaces control characters and
        // slashes and caps the length, before UniqueFileName settles the final path.
        const QString path = UniqueFileName(LocalFilePath(folder, download->downloadFileName()));
        // The engine takes folder and file name separately, so the chosen path is split back into
        // both.
        download->setDownloadDirectory(FolderOf(path));
        download->setDownloadFileName(QFileInfo(path).fileName());
        // The status label is the connection's context, so the message is dropped once the label
        // is gone; it names the saved file or gives the engine's reason for the interruption.
        connect(download, &QWebEngineDownloadRequest::isFinishedChanged, StatusBar1, [this, download] {
            StatusBar1->setText(download->state() == QWebEngineDownloadRequest::DownloadCompleted
                                    ? QStringLiteral("Saved ") + download->downloadDirectory() + QLatin1Char('/')
                                          + download->downloadFileName()
                                    : download->interruptReasonString());
        });
        // A download request that is not accepted is cancelled by the engine.
        download->accept();
    });
    // Log-in pages open their forms in windows of their own.
    FProfile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // Both constructors finish in Build with the same profile, so the main window and its pop-ups
    // share cookies and sessions.
    Build(FProfile);
}

// Shares the owner's prompter and profile, deletes itself when closed, and copies the owner's Open
// or Done caption so the choice can be made from the pop-up too.
TWebBrowserForm::TWebBrowserForm(TWebBrowserForm& owner, QWidget* parent)
    : QDialog(parent), FPrompter(owner.FPrompter), FOwner(&owner), FProfile(owner.FProfile)
{
    setObjectName(QStringLiteral("TWebBrowserFormPopup"));
    setAttribute(Qt::WA_DeleteOnClose);
    Build(FProfile);
    BtnOpen->setText(owner.BtnOpen->text());
    // Closing a pop-up only ends that window; the main dialog stays open.
    BtnCancel->setText(QStringLiteral("Close"));
}

TWebBrowserForm::~TWebBrowserForm()
{
    // Pop-ups use this window's profile, so they are deleted first; the explicit delete below is
    // needed because the profile, created first, would otherwise be destroyed first among the
    // children.
    ClosePopups();
    // The page goes before the profile it was made with.
    delete WebBrowser1;
}

// Checks only that the helper program exists and is executable; a helper that starts and then
// fails shows up later through renderProcessTerminated.
bool TWebBrowserForm::EngineAvailable()
{
    // The variable the engine itself reads for its helper's place.
    QString process = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // When the variable is unset or empty, the helper is looked for in Qt's library executables
    // folder.
    if (process.isEmpty())
        process = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
    return QFileInfo(process).isExecutable();
}

// Lays out the toolbar, the view and the bottom buttons, then connects them; run once per window,
// so each window gets its own page on the shared profile.
void TWebBrowserForm::Build(QWebEngineProfile* profile)
{
    setWindowTitle(QStringLiteral("Browse To Web Page"));
    resize(800, 600);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    BtnBack = NavButton(this, "BtnBack", "Back", QStringLiteral("Back"));
    BtnNext = NavButton(this, "BtnNext", "Next", QStringLiteral("Next"));
    BtnStop = NavButton(this, "BtnStop", "Stop", QStringLiteral("Stop"));
    BtnRefresh = NavButton(this, "BtnRefresh", "Refresh", QStringLiteral("Stop"));
    for (QToolButton* button : {BtnBack, BtnNext, BtnStop, BtnRefresh})
        bar->addWidget(button);
    bar->addWidget(new QLabel(QStringLiteral("Address"), this));
    CmbAddress = new QComboBox(this);
    CmbAddress->setObjectName(QStringLiteral("CmbAddress"));
    CmbAddress->setEditable(true);
    // NoInsert keeps typed text out of the list; Browse adds an address only once it has been
    // chosen.
    CmbAddress->setInsertPolicy(QComboBox::NoInsert);
    bar->addWidget(CmbAddress, 1);
    BtnGo = NavButton(this, "BtnGo", "Go", QStringLiteral("Go"));
    bar->addWidget(BtnGo);
    column->addLayout(bar);
    WebBrowser1 = new QWebEngineView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // The page is made on the given profile rather than the default one, and is owned by the view.
    WebBrowser1->setPage(new QWebEnginePage(profile, WebBrowser1));
    column->addWidget(WebBrowser1, 1);
    auto* bottom = new QHBoxLayout;
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    bottom->addWidget(StatusBar1, 1);
    BtnOpen = new QPushButton(QStringLiteral("Open"), this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    // Open stays disabled until a real page address arrives through urlChanged.
    BtnOpen->setEnabled(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    bottom->addWidget(BtnOpen);
    bottom->addWidget(BtnCancel);
    column->addLayout(bottom);
    BtnBack->setEnabled(false);
    BtnNext->setEnabled(false);
    BtnStop->setEnabled(false);

    QWebEnginePage* page = WebBrowser1->page();
    connect(BtnBack, &QToolButton::clicked, WebBrowser1, &QWebEngineView::back);
    connect(BtnNext, &QToolButton::clicked, WebBrowser1, &QWebEngineView::forward);
    connect(BtnStop, &QToolButton::clicked, WebBrowser1, &QWebEngineView::stop);
    connect(BtnRefresh, &QToolButton::clicked, WebBrowser1, &QWebEngineView::reload);
    connect(BtnGo, &QToolButton::clicked, this, [this] { Navigate(CmbAddress->currentText()); });
    connect(CmbAddress->lineEdit(), &QLineEdit::returnPressed, this, [this] { Navigate(CmbAddress->currentText()); });
    // activated gives the picked entry's index, so the address is read from the list rather than
    // from the edit text.
    connect(CmbAddress, &QComboBox::activated, this, [this](int index) { Navigate(CmbAddress->itemText(index)); });
    // During a load Stop is offered instead of Refresh; loadFinished swaps them back and sets Back
    // and Next from the history.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        BtnStop->setEnabled(true);
        BtnRefresh->setEnabled(false);
    });
    connect(page, &QWebEnginePage::loadFinished, this, [this] {
        BtnStop->setEnabled(false);
        BtnRefresh->setEnabled(true);
        BtnBack->setEnabled(WebBrowser1->history()->canGoBack());
        BtnNext->setEnabled(WebBrowser1->history()->canGoForward());
    });
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        BtnBack->setEnabled(WebBrowser1->history()->canGoBack());
        BtnNext->setEnabled(WebBrowser1->history()->canGoForward());
        // Blank and empty addresses neither replace the edit text nor enable Open, so a start
        // without an address leaves nothing to choose.
        if (url.isEmpty() || url.toString() == BlankPage)
            return;
        CmbAddress->setEditText(url.toString());
        BtnOpen->setEnabled(true);
    });
    connect(page, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
        if (!title.isEmpty())
            setWindowTitle(title);
    });
    connect(page, &QWebEnginePage::linkHovered, StatusBar1, &QLabel::setText);
    // Every new window belongs to the main one, even when a pop-up asks; each is offset 24 pixels
    // further by the count in FPopups, so the third pop-up lands 72 pixels right of and below the
    // main window.
    connect(page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        TWebBrowserForm& main = FOwner ? *FOwner : *this;
        auto* popup = new TWebBrowserForm(main, &main);
        main.FPopups << popup;
        popup->move(main.pos() + QPoint(24, 24) * int(main.FPopups.size()));
        // The request's new page is loaded into the pop-up's own page.
        request.openIn(popup->WebBrowser1->page());
        popup->show();
    });
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this] {
        if (FOwner) // a page may close its pop-up, never the main window
            close();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                // Normal ends are ignored; a crash or kill marks the run as failed, which makes
                // Browse drop any choice and warn once exec returns.
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                FEngineFailed = true;
                StatusBar1->setText(CannotRun);
                emit EngineFailed(CannotRun);
            });
    // Open in any window reports to the main window, whose Choose closes it and so ends exec in
    // Browse.
    connect(BtnOpen, &QPushButton::clicked, this, [this] {
        (FOwner ? FOwner : this)->Choose(this);
    });
    // In the main window this ends exec with no choice made, so FChosen stays null and Browse
    // returns false.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::close);
}

void TWebBrowserForm::SetRecentAddresses(const QStringList& addresses)
{
    // The old list is dropped and only entries IsUrl accepts are listed.
    CmbAddress->clear();
    for (const QString& address : addresses)
        if (IsUrl(address))
            CmbAddress->addItem(address);
}

void TWebBrowserForm::Navigate(const QString& address)
{
    QString fixed = address.trimmed();
    if (!FixURL(fixed))
        return;
    CmbAddress->setEditText(fixed);
    WebBrowser1->setUrl(QUrl(fixed));
}

QString TWebBrowserForm::CurrentAddress() const
{
    // The view's current URL, not the edit text, so typing without loading changes nothing.
    return WebBrowser1->url().toString().trimmed();
}

QStringList TWebBrowserForm::CookiesForPage() const
{
    const QUrl page = WebBrowser1->url();
    // A pop-up reads the main window's mirror, since only the main window listens to the cookie
    // store.
    const QList<QNetworkCookie>& all = FOwner ? FOwner->FCookies : FCookies;
    QStringList cookies;
    for (const QNetworkCookie& cookie : all)
        if (CookieBelongsTo(cookie, page))
            cookies << QString::fromUtf8(cookie.name() + '=' + cookie.value());
    return cookies;
}

// FChosen is a guarded pointer, so it turns null if the chosen pop-up is deleted before Browse
// reads it.
void TWebBrowserForm::Choose(TWebBrowserForm* window)
{
    FChosen = window;
    close();
}

bool TWebBrowserForm::Browse(QString& address, QStringList& cookies, bool login)
{
    // Checked before anything is shown, so a missing helper gives one warning and no window.
    if (!EngineAvailable()) {
        ShowMessageBox(FPrompter, CannotRun, TMsgDlgType::Warning, TMsgDlgBtn::OK);
        return false;
    }
    // Reset so a choice or failure from an earlier call cannot carry into this one.
    FChosen = nullptr;
    FEngineFailed = false;
    QString start = address.trimmed();
    // An address that is neither valid nor fixable falls back to the first valid recent entry, or
    // else to the blank page.
    if (!IsValidURL(start) && !FixURL(start)) {
        start = BlankPage;
        for (int i = 0; i < CmbAddress->count(); ++i)
            if (IsValidURL(CmbAddress->itemText(i))) {
                start = CmbAddress->itemText(i);
                break;
            }
    }
    BtnOpen->setText(login ? QStringLiteral("Done") : QStringLiteral("Open"));
    BtnOpen->setEnabled(false);
    // The blank page is loaded as it is, without Navigate's normalising.
    if (start == BlankPage)
        WebBrowser1->setUrl(QUrl(BlankPage));
    else
        Navigate(start);
    // Blocks until the main window closes, whether by Cancel, by Choose or by its own close
    // button.
    exec();
    bool chosen = false;
    // A renderer failure voids the choice even when Open was pressed.
    if (FChosen && !FEngineFailed) {
        address = FChosen->CurrentAddress();
        // The chosen address joins the list once.
        if (CmbAddress->findText(address) < 0)
            CmbAddress->addItem(address);
        cookies = FChosen->CookiesForPage();
        chosen = true;
    }
    // Pop-ups are destroyed after exec whether or not a choice was made.
    ClosePopups();
    if (FEngineFailed)
        ShowMessageBox(FPrompter, CannotRun, TMsgDlgType::Warning, TMsgDlgBtn::OK);
    return chosen;
}

void TWebBrowserForm::ClosePopups()
{
    // Last first, as they were opened.
    while (!FPopups.isEmpty()) {
        QPointer<TWebBrowserForm> popup = FPopups.takeLast();
        // Pop-ups already deleted leave null guarded pointers, which are skipped.
        if (popup)
            delete popup;
    }
}

void TWebBrowserForm::closeEvent(QCloseEvent* event)
{
    // The view is disabled while the window is closed; showEvent turns it back on.
    WebBrowser1->setEnabled(false);
    if (FOwner)
        FOwner->FPopups.removeAll(QPointer<TWebBrowserForm>(this));
    QDialog::closeEvent(event);
}

void TWebBrowserForm::showEvent(QShowEvent* event)
{
    // Undoes the disabling done in closeEvent when a later Browse shows the main dialog again.
    WebBrowser1->setEnabled(true);
    QDialog::showEvent(event);
}

} // namespace orv
