#pragma once

#include "web/proxysettings.h"
#include "web/webfolderhost.h"
#include "web/wwwsettings.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QToolButton;

namespace orv {

class TDownloadThread;
class TFolderViewForm;
class TKsThread;
class TSpiderThread;

/// The web side of a folder view: its download folder, the crawler and the downloaders that fill
/// it (two side by side unless the site asks for a delay between fetches), their shared crawl
/// state, the globe that shows their activity and the commands only a web folder has. It lives as
/// a child of its view; the view lists what the downloaders report.
class TWebFolderView : public QObject, public TWebFolderHost {
    Q_OBJECT

public:
    /// What the main window does for a web folder.
    struct TServices {
        /// The credential cache's request (may prompt); runs while a worker waits.
        std::function<bool(TAuthenticationInfo&)> RequestCredentials;
        /// The desktop's default action on a web address.
        std::function<void(const QString&)> OpenAddress;
        /// A dialog showing the same site may show the crawler's new credentials.
        std::function<void(const TWWWSettings&)> SiteCredentialsChanged;
    };

    /// Adds the web commands to the view's tool bar and menus.
    TWebFolderView(TFolderViewForm& form, TServices services);
    /// Stops and releases the workers; the download folder goes once the last of them has ended.
    ~TWebFolderView() override;

    /// Makes a new download folder for the address, turns the view into its web folder and
    /// starts both workers. False, with errorText, when the download folder cannot be made.
    bool Open(const QString& address, const TWWWSettings& settings, const TProxySettings& proxy,
              QString* errorText = nullptr);

    /// Pressed means paused.
    void PauseWorkers(bool paused);
    void StopWorkers();
    /// With exactly one picture selected: the desktop opens the page it was found on, or the
    /// page it linked to.
    void OpenSourcePage();
    void OpenTargetPage();

    /// Fetches under way, 0..2 as the globe counts them.
    int BusyCount() const { return qMin(FBusyCount, 2); }
    bool IsAnimating() const { return FGlobeTimer.isActive(); }
    TSpiderThread* Crawler() const { return FCrawler; }
    /// The first downloader; null before Open().
    TDownloadThread* Downloader() const { return FDownloaders.value(0); }
    const QList<TDownloadThread*>& Downloaders() const { return FDownloaders; }

    // TWebFolderHost
    std::shared_ptr<TCrawlState> CrawlState() const override { return FState; }
    QString LocalFolder() const override { return FFolder; }
    void BusyBegin() override;
    void BusyEnd() override;
    bool RequestCredentials(TAuthenticationInfo& record) override;
    void SiteCredentialsChanged(const TWWWSettings& settings) override;
    void AddDownloadedPicture(const QString& fileName, const QString& imageUrl, const QString& pageUrl,
                              const QString& linkUrl) override;
    void DownloadFinished() override;

    // Components, by their names in the design.
    QToolButton* BtnDownload;
    QLabel* AniDownload;
    QFrame* BvlDownload;
    QToolButton* BtnReferrerLink;
    QToolButton* BtnTargetLink;
    QAction* OpenReferrer1;
    QAction* OpenReferrer2;
    QAction* OpenTarget1;
    QAction* OpenTarget2;

private:
    void BuildCommands();
    void UpdateLinkCommands();
    void StartWebWorkers(const TWWWSettings& settings, const TProxySettings& proxy);
    void ReleaseWorkers();
    /// The crawler, then the downloaders, those that exist.
    QList<TKsThread*> Workers() const;
    void UpdateAnimation();
    void AniDownloadTimer();
    /// Lists the pictures reported since the last burst, in the order they came.
    void ListArrivals();
    /// The picture's page or link address, with exactly one picture selected.
    QString SelectedAddress(bool link) const;

    TFolderViewForm& FForm;
    TServices FServices;
    QString FFolder;
    std::shared_ptr<TCrawlState> FState;
    TSpiderThread* FCrawler = nullptr;
    QList<TDownloadThread*> FDownloaders;
    qsizetype FDownloadsFinished = 0;
    // Every worker's fetches; what the globe shows is capped at two.
    int FBusyCount = 0;
    int FGlobeFrame = 0;
    QTimer FGlobeTimer;
    struct TArrival {
        QString FileName;
        QString ImageUrl;
        QString PageUrl;
        QString LinkUrl;
    };
    QList<TArrival> FArrivals;
    QTimer FArrivalTimer;
};

} // namespace orv
