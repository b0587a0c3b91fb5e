// Opens a web folder on an address, offscreen, in a program that has already shown a folder view
// (as the running window has when the user asks for a web folder), and reports how long it took
// from building the tab until the downloaders ran out of work with every saved picture listed,
// the longest a saved picture waited to be listed (from its file's last write), and how long
// closing the tab then held the UI thread:
// "<seconds> s <pictures> pictures <close seconds> s close <milliseconds> ms slowest arrival".
//
//   orvwebfolderbench http://127.0.0.1:PORT/index.html

#include "folders/fakefolderhost.h"
#include "folders/foldermodel.h"
#include "folders/folderviewform.h"
#include "folders/webfolderview.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>

using namespace orv;

namespace {

// What a running window has paid for once already: fonts, style, icon theme, the first paint.
void ShowAFolderViewFirst(TFakeHost& host, TScriptedPrompter& prompter)
{
    TFolderViewForm view(host, prompter);
    view.resize(800, 160);
    view.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Seconds(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvwebfolderbench <start address>\n");
        return 2;
    }
    const QString address = QString::fromLocal8Bit(argv[1]);
    TFakeHost host;
    TScriptedPrompter prompter;
    ShowAFolderViewFirst(host, prompter);

    QElapsedTimer clock;
    clock.start();
    auto* view = new TFolderViewForm(host, prompter);
    host.SetCurrentFolderView(view->Ops());
    TWebFolderView::TServices services;
    services.RequestCredentials = [](TAuthenticationInfo&) { return false; };
    auto* web = new TWebFolderView(*view, services);
    qint64 slowestArrivalMs = 0;
    QObject::connect(&view->Model(), &TFolderModel::EntryAdded, &app, [&](int index) {
        const qint64 waited = view->Model().Entry(index).Modified.msecsTo(QDateTime::currentDateTime());
        slowestArrivalMs = std::max(slowestArrivalMs, waited);
    });
    TWWWSettings site;
    site.StartURL = address;
    site.FileTypeFilter = 1;
    if (!web->Open(address, site, TProxySettings()))
        return 1;
    // As the window does it: the tab is docked and painted once its workers are under way.
    view->resize(800, 160);
    view->show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!web->BtnDownload->isEnabled())
            app.quit();
    });
    poll.start(5);
    app.exec();
    const double fillSeconds = Seconds(clock);
    const int pictures = view->Model().GetCount();
    clock.restart();
    delete view;
    std::printf("%.3f s %d pictures %.3f s close %lld ms slowest arrival\n", fillSeconds, pictures, Seconds(clock),
                slowestArrivalMs);
    return 0;
}
