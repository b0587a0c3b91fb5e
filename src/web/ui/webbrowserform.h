#pragma once

#include <QDialog>
#include <QList>
#include <QNetworkCookie>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QWebEngineProfile;
class QWebEngineView;

namespace orv {

class TMessagePrompter;

/// "Browse To Web Page": a small web browser in which the user goes to a site's start page or
/// logs in through its form; the page's address and the cookies of its host are then taken over
/// into the site settings. Pages that open windows get pop-up browser windows owned by the main
/// one. Cookies live in a private profile for the run and never reach the disk.
class TWebBrowserForm : public QDialog {
    Q_OBJECT

public:
    /// The main browser window.
    explicit TWebBrowserForm(TMessagePrompter& prompter, QWidget* parent = nullptr);
    ~TWebBrowserForm() override;

    /// The web engine's helper process is there; without it no browser window can run.
    static bool EngineAvailable();

    /// Web addresses offered in the address list, in their order (the window's recent entries).
    void SetRecentAddresses(const QStringList& addresses);
    /// Goes to the address, shows the window modally and, when "Open" (or "Done" with login) was
    /// pressed in it or a pop-up, gives back that window's address and the cookies of its host.
    /// False when cancelled or when the browser cannot run (the user is told why).
    bool Browse(QString& address, QStringList& cookies, bool login);

    void Navigate(const QString& address);
    QString CurrentAddress() const;
    /// The cookies the engine holds for the page's host and path, as "name=value".
    QStringList CookiesForPage() const;
    const QList<QPointer<TWebBrowserForm>>& Popups() const { return FPopups; }

    // Components, by their names in the design.
    QWebEngineView* WebBrowser1;
    QComboBox* CmbAddress;
    QToolButton* BtnGo;
    QToolButton* BtnBack;
    QToolButton* BtnNext;
    QToolButton* BtnStop;
    QToolButton* BtnRefresh;
    QPushButton* BtnOpen;
    QPushButton* BtnCancel;
    QLabel* StatusBar1;

signals:
    /// The page's renderer could not run or ended unexpectedly.
    void EngineFailed(const QString& reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    /// A pop-up window of owner's, sharing its profile.
    TWebBrowserForm(TWebBrowserForm& owner, QWidget* parent);
    void Build(QWebEngineProfile* profile);
    void Choose(TWebBrowserForm* window);
    void ClosePopups();

    TMessagePrompter& FPrompter;
    TWebBrowserForm* FOwner = nullptr;
    QWebEngineProfile* FProfile = nullptr;
    /// What the engine's cookie store holds, kept as it reports additions and removals.
    QList<QNetworkCookie> FCookies;
    QList<QPointer<TWebBrowserForm>> FPopups;
    QPointer<TWebBrowserForm> FChosen;
    bool FEngineFailed = false;
};

} // namespace orv
