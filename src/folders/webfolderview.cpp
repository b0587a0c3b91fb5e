/*
 * Gives a folder view its web side. Open makes the download folder, hands it to the form as a web
 * folder and starts a crawler and its downloaders, each with this object as its host. The workers
 * call back through the host methods: BusyBegin and BusyEnd drive the globe, AddDownloadedPicture
 * queues reports that ListArrivals adds to the model in bursts, and DownloadFinished counts the
 * downloaders down. Closing the form stops the workers, and destruction releases them, removing
 * the download folder once every worker has gone.
 */
#include "folders/webfolderview.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "folders/foldermodel.h"
#include "folders/folderslog.h"
#include "folders/folderviewform.h"
#include "web/crawlstate.h"
#include "web/downloadthread.h"
#include "web/spiderthread.h"
#include "web/webaddress.h"
#include "web/weberror.h"
#include "widgets/toolicons.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>

namespace orv {

namespace {

// Ten frames of 100 ms each make one turn of the globe last a second.
constexpr int GlobeFrames = 10;
constexpr int GlobeFrameMs = 100;
constexpr int GlobeSize = 16;
// Long enough to gather a burst of arrivals, well within the moment a picture should take to
// appear once saved.
constexpr int ArrivalBurstMs = 40;

// One frame of the turning globe: the meridians move across the disc as the frame advances.
QPixmap GlobeFrame(int frame)
{
    QPixmap pixmap(GlobeSize, GlobeSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc is inset by 1.5 px so the 1 px antialiased outline stays inside the 16 px pixmap,
    // leaving 13 px across.
    const QRectF disc(1.5, 1.5, GlobeSize - 3, GlobeSize - 3);
    painter.setPen(QPen(QColor(20, 60, 140), 1));
    painter.setBrush(QColor(90, 150, 230));
    painter.drawEllipse(disc);
    painter.drawLine(QPointF(disc.left(), disc.center().y()), QPointF(disc.right(), disc.center().y()));
    painter.setBrush(Qt::NoBrush);
    // Two meridians half a turn apart, each an ellipse whose width is the disc's times |1 - 2 *
    // phase|. At frame 0 the first spans the whole disc (half-width 6.5) and the second, at phase
    // 0.5, is a vertical line; at frame 2 their widths are 0.6 and 0.4 of the disc.
    for (const int offset : {0, GlobeFrames / 2}) {
        const double phase = double((frame + offset) % GlobeFrames) / GlobeFrames; // 0..1 across
        const double halfWidth = disc.width() / 2 * std::abs(1 - 2 * phase);
        painter.drawEllipse(QRectF(disc.center().x() - halfWidth, disc.top(), 2 * halfWidth, disc.height()));
    }
    return pixmap;
}

// The hint serves as both tool tip and text; the object name lets the button be found by name.
QToolButton* WebButton(QWidget* parent, const char* name, const char* icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setText(hint);
    button->setIcon(ToolIcon(icon));
    button->setAutoRaise(true);
    return button;
}

// Downloads are the program's own temporary files: they go for good, not to the trash. A long
// crawl leaves thousands of them, so they go off the UI thread; the program waits for the global
// pool before it ends.
void RemoveDownloadFolder(const QString& folder)
{
    // An empty path means no download folder was set, so nothing is queued.
    if (folder.isEmpty())
        return;
    // The task captures its own copy of the path, so it does not depend on this view still
    // existing.
    QThreadPool::globalInstance()->start([folder] {
        if (!QDir(folder).removeRecursively())
            qCDebug(lcFolders) << "Download folder left behind:" << folder;
    });
}

} // namespace

// The crawl state exists from construction, before any worker, so CrawlState() never returns null.
// The globe timer repeats, while the arrival timer fires once per burst. Closing the form stops
// the workers, and each selection change re-enables the link commands.
TWebFolderView::TWebFolderView(TFolderViewForm& form, TServices services)
    : QObject(&form), FForm(form), FServices(std::move(services)), FState(std::make_shared<TCrawlState>())
{
    setObjectName(QStringLiteral("TWebFolderView"));
    FGlobeTimer.setInterval(GlobeFrameMs);
    connect(&FGlobeTimer, &QTimer::timeout, this, &TWebFolderView::AniDownloadTimer);
    FArrivalTimer.setSingleShot(true);
    FArrivalTimer.setInterval(ArrivalBurstMs);
    connect(&FArrivalTimer, &QTimer::timeout, this, &TWebFolderView::ListArrivals);
    BuildCommands();
    connect(&FForm, &TFolderViewForm::Closing, this, &TWebFolderView::StopWorkers);
    connect(&FForm.Model(), &TFolderModel::SelectionChanged, this, &TWebFolderView::UpdateLinkCommands);
}

TWebFolderView::~TWebFolderView()
{
    // Every worker is told to stop before ReleaseWorkers releases it and arranges the folder's
    // removal.
    StopWorkers();
    ReleaseWorkers();
}

void TWebFolderView::BuildCommands()
{
    QWidget* bar = FForm.FolderControlPanel;
    // When the bar's layout is not a QHBoxLayout, the cast gives null and the buttons are made but
    // not placed.
    auto* tools = qobject_cast<QHBoxLayout*>(bar->layout());
    BtnDownload = WebButton(bar, "BtnDownload", "media-playback-pause", QStringLiteral("Pause Download"));
    // Its checked state is the paused state, passed on through toggled to PauseWorkers.
    BtnDownload->setCheckable(true);
    BtnReferrerLink = WebButton(bar, "BtnReferrerLink", "go-up", QStringLiteral("Open Source Page in Web Browser..."));
    BtnTargetLink = WebButton(bar, "BtnTargetLink", "go-jump", QStringLiteral("Open Target Page in Web Browser..."));
    BvlDownload = new QFrame(bar);
    BvlDownload->setObjectName(QStringLiteral("BvlDownload"));
    BvlDownload->setFrameShape(QFrame::VLine);
    BvlDownload->setFrameShadow(QFrame::Sunken);
    AniDownload = new QLabel(bar);
    AniDownload->setObjectName(QStringLiteral("AniDownload"));
    AniDownload->setFixedSize(GlobeSize + 4, GlobeSize);
    AniDownload->setAlignment(Qt::AlignCenter);
    AniDownload->setPixmap(GlobeFrame(0));
    if (tools) {
        // The buttons join the others; the globe stays at the right end, after the stretch.
        const int stretch = tools->count() - 1;
        // Each insert at the same index pushes the one before it right, so the row ends as
        // Download, Referrer, Target, then the stretch.
        tools->insertWidget(stretch, BtnTargetLink);
        tools->insertWidget(stretch, BtnReferrerLink);
        tools->insertWidget(stretch, BtnDownload);
        tools->addWidget(BvlDownload);
        tools->addWidget(AniDownload);
    }
    connect(BtnDownload, &QToolButton::toggled, this, &TWebFolderView::PauseWorkers);
    connect(BtnReferrerLink, &QToolButton::clicked, this, &TWebFolderView::OpenSourcePage);
    connect(BtnTargetLink, &QToolButton::clicked, this, &TWebFolderView::OpenTargetPage);

    // The context menu and the File menu each get their own pair of actions, numbered 1 and 2.
    FForm.ThumbMenu->addSeparator();
    OpenReferrer1 = FForm.ThumbMenu->addAction(QStringLiteral("Open Source Page in Web Browser..."));
    OpenTarget1 = FForm.ThumbMenu->addAction(QStringLiteral("Open Target Page in Web Browser..."));
    // The File menu is the menu bar's first entry; a bar without entries gets a new File menu.
    QMenu* file = FForm.MainMenu1->actions().isEmpty() ? FForm.MainMenu1->addMenu(QStringLiteral("File"))
                                                       : FForm.MainMenu1->actions().first()->menu();
    file->addSeparator();
    OpenReferrer2 = file->addAction(QStringLiteral("Open Source Page in Web Browser..."));
    OpenTarget2 = file->addAction(QStringLiteral("Open Target Page in Web Browser..."));
    for (QAction* item : {OpenReferrer1, OpenReferrer2})
        connect(item, &QAction::triggered, this, &TWebFolderView::OpenSourcePage);
    for (QAction* item : {OpenTarget1, OpenTarget2})
        connect(item, &QAction::triggered, this, &TWebFolderView::OpenTargetPage);
    // Sets the first enabled state; later changes arrive through the model's SelectionChanged.
    UpdateLinkCommands();
}

void TWebFolderView::UpdateLinkCommands()
{
    // The two addresses are looked up separately, so a picture with a page but no link enables
    // only the source commands.
    const bool source = !SelectedAddress(false).isEmpty();
    const bool target = !SelectedAddress(true).isEmpty();
    for (QAction* item : {OpenReferrer1, OpenReferrer2})
        item->setEnabled(source);
    for (QAction* item : {OpenTarget1, OpenTarget2})
        item->setEnabled(target);
    BtnReferrerLink->setEnabled(source);
    BtnTargetLink->setEnabled(target);
}

bool TWebFolderView::Open(const QString& address, const TWWWSettings& settings, const TProxySettings& proxy,
                          QString* errorText)
{
    try {
        // A TWebError here is the only failure Open reports; the form and workers are left
        // untouched then. FFolder keeps the path for LocalFolder(), ListArrivals and
        // ReleaseWorkers.
        FFolder = WebFolderPath(address, true);
    } catch (const TWebError& error) {
        if (errorText)
            *errorText = error.Message();
        return false;
    }
    // The form gets a function that names each picture's file from its source address with
    // URLFileName.
    FForm.OpenWebFolder(address, FFolder, [](const QString& source) { return URLFileName(source); });
    StartWebWorkers(settings, proxy);
    return true;
}

void TWebFolderView::StartWebWorkers(const TWWWSettings& settings, const TProxySettings& proxy)
{
    // Errors are swallowed: the view then simply stays empty.
    try {
        // Seeds the crawl state with the model's web address as its first page.
        FState->AddPage(FForm.Model().GetWebUrl(), QString(), 0);
        FCrawler = new TSpiderThread(settings, true, proxy);
        QList<TWebWorker*> workers{FCrawler};
        // ParallelCount decides how many downloaders run; each is given the crawler.
        for (int i = 0; i < TDownloadThread::ParallelCount(settings); ++i) {
            FDownloaders.append(new TDownloadThread(settings, true, FCrawler, proxy));
            workers.append(FDownloaders.last());
        }
        // Every worker gets this view as its host and a low priority before any of them is
        // resumed.
        for (TWebWorker* worker : std::as_const(workers)) {
            worker->SetView(this);
            worker->SetPriority(QThread::LowPriority);
        }
        // The crawler first: a downloader ends at once when it finds no crawler running.
        for (TWebWorker* worker : std::as_const(workers))
            worker->Resume();
    } catch (const std::exception& error) {
        // Workers made before an exception stay in FCrawler and FDownloaders, so StopWorkers and
        // ReleaseWorkers still reach them.
        qCDebug(lcFolders) << "Web workers not started:" << error.what();
    }
    // The globe turns at least once even when nothing started; AniDownloadTimer stops it after the
    // turn while FBusyCount is 0.
    FGlobeTimer.start();
}

QList<TKsThread*> TWebFolderView::Workers() const
{
    // Returned as TKsThread so pausing, stopping and releasing treat the crawler and the
    // downloaders alike.
    QList<TKsThread*> workers;
    if (FCrawler)
        workers.append(FCrawler);
    for (TDownloadThread* downloader : FDownloaders)
        workers.append(downloader);
    return workers;
}

void TWebFolderView::PauseWorkers(bool paused)
{
    for (TKsThread* worker : Workers())
        worker->SetPaused(paused);
    BtnDownload->setToolTip(paused ? QStringLiteral("Continue Download") : QStringLiteral("Pause Download"));
    BtnDownload->setIcon(ToolIcon(paused ? "media-playback-start" : "media-playback-pause"));
    // Brings the button in line when the pause comes from code; the check skips setChecked when
    // toggled itself brought the call here.
    if (BtnDownload->isChecked() != paused)
        BtnDownload->setChecked(paused);
}

void TWebFolderView::StopWorkers()
{
    for (TKsThread* worker : Workers())
        worker->Stop();
    // The globe halts on whatever frame it is showing.
    FGlobeTimer.stop();
    // What has not been listed yet goes with the folder.
    FArrivalTimer.stop();
    FArrivals.clear();
}

void TWebFolderView::ReleaseWorkers()
{
    // A worker that does not end within about 2 s deletes itself later; the folder it writes
    // into must outlive it, so the folder goes with the last of them.
    auto lingering = std::make_shared<int>(0);
    const QString folder = FFolder;
    for (TKsThread* worker : Workers()) {
        // The QPointer turns null when ReleaseWorker deleted the worker at once, and stays set for
        // one left to delete itself later.
        QPointer<TKsThread> watch(worker);
        ReleaseWorker(worker);
        if (!watch)
            continue;
        ++*lingering;
        // The handler's context is the application, so it can still run after this view is gone;
        // it holds its own copies of the counter and the path.
        QObject::connect(watch.data(), &QObject::destroyed, QCoreApplication::instance(), [lingering, folder] {
            if (--*lingering == 0)
                RemoveDownloadFolder(folder);
        });
    }
    FCrawler = nullptr;
    FDownloaders.clear();
    // Example: with a crawler and two downloaders of which one lingers, the counter is 1 here, so
    // the folder goes only when that downloader is destroyed; with none lingering it goes now.
    if (*lingering == 0)
        RemoveDownloadFolder(folder);
}

void TWebFolderView::BusyBegin()
{
    // A worker calls this as a fetch starts; UpdateAnimation restarts the globe if it is resting.
    ++FBusyCount;
    UpdateAnimation();
}

void TWebFolderView::BusyEnd()
{
    // Clamped at 0, so an unmatched end cannot drive the count negative.
    FBusyCount = qMax(FBusyCount - 1, 0);
    UpdateAnimation();
}

void TWebFolderView::UpdateAnimation()
{
    // The timer is started only from rest at frame 0; a globe mid-turn keeps turning, and
    // AniDownloadTimer decides at the end of each turn whether another follows.
    if (FBusyCount > 0 && FGlobeFrame == 0 && !FGlobeTimer.isActive())
        FGlobeTimer.start();
}

void TWebFolderView::AniDownloadTimer()
{
    // Frames run 1 to 9, then the tenth tick wraps to 0, where the globe rests if no fetch is
    // under way.
    ++FGlobeFrame;
    if (FGlobeFrame >= GlobeFrames) {
        // One turn is over: another while the workers fetch, else rest at the first frame.
        FGlobeFrame = 0;
        if (FBusyCount == 0)
            FGlobeTimer.stop();
    }
    AniDownload->setPixmap(GlobeFrame(FGlobeFrame));
}

bool TWebFolderView::RequestCredentials(TAuthenticationInfo& record)
{
    // Without a service the request fails with false rather than prompting.
    return FServices.RequestCredentials && FServices.RequestCredentials(record);
}

void TWebFolderView::SiteCredentialsChanged(const TWWWSettings& settings)
{
    if (FServices.SiteCredentialsChanged)
        FServices.SiteCredentialsChanged(settings);
}

void TWebFolderView::AddDownloadedPicture(const QString& fileName, const QString& imageUrl, const QString& pageUrl,
                                          const QString& linkUrl)
{
    // Each report is queued first, so even the immediate case goes through ListArrivals in the
    // order of arrival.
    FArrivals.append({fileName, imageUrl, pageUrl, linkUrl});
    // The first picture is listed and shown at once; the others join in bursts, so the strip is
    // laid out and painted once per burst rather than once per picture.
    if (FForm.Model().GetCount() == 0)
        ListArrivals();
    else if (!FArrivalTimer.isActive())
        FArrivalTimer.start();
}

void TWebFolderView::ListArrivals()
{
    // ListArrivals also runs directly, for the first picture and from DownloadFinished, so a
    // pending burst is cancelled here rather than firing on an empty queue.
    FArrivalTimer.stop();
    TFolderModel& model = FForm.Model();
    bool added = false;
    // std::exchange takes the whole queue and leaves FArrivals empty before the loop starts.
    for (const TArrival& arrival : std::exchange(FArrivals, {})) {
        TNativeFileInfo info;
        // A report whose file is missing or is not a regular file is dropped, as is one the model
        // refuses.
        if (!NativeFileInfo(AppendToPath(FFolder, arrival.FileName), info) || !info.IsFile)
            continue;
        if (!model.AddPicture(arrival.FileName, info.Size, info.Modified, info.Created, arrival.ImageUrl,
                              arrival.PageUrl, arrival.LinkUrl))
            continue;
        added = true;
        // The very first picture, with nothing selected, becomes the current one.
        if (model.GetSelectedCount() == 0 && model.GetCount() == 1)
            FForm.Controller().GoFirst();
    }
    // One selection refresh per burst, and only when the model changed.
    if (added)
        FForm.Controller().RefreshSelection(TRefreshOption::NeverShow);
}

void TWebFolderView::DownloadFinished()
{
    // Each downloader reports its own end; the crawl is over with the last of them.
    if (++FDownloadsFinished < FDownloaders.size())
        return;
    ListArrivals();
    BtnDownload->setEnabled(false);
}

QString TWebFolderView::SelectedAddress(bool link) const
{
    const TFolderModel& model = FForm.Model();
    // Empty unless the model is a web folder with exactly one selected name that it can still
    // find; link chooses the entry's LinkUrl over its PageUrl.
    if (!model.IsWebFolder() || model.GetSelectedCount() != 1)
        return {};
    const int index = model.IndexOfName(model.Selected().first());
    if (index < 0)
        return {};
    return link ? model.Entry(index).LinkUrl : model.Entry(index).PageUrl;
}

void TWebFolderView::OpenSourcePage()
{
    const QString address = SelectedAddress(false);
    // Nothing happens without an address or an OpenAddress service.
    if (!address.isEmpty() && FServices.OpenAddress)
        FServices.OpenAddress(address);
}

void TWebFolderView::OpenTargetPage()
{
    const QString address = SelectedAddress(true);
    if (!address.isEmpty() && FServices.OpenAddress)
        FServices.OpenAddress(address);
}

} // namespace orv
