// Opens a web folder view on an address, offscreen, and reports how long it took until the
// downloader ran out of work with every saved picture listed: "<seconds> s <pictures> pictures".
//
//   orvwebfolderbench http://127.0.0.1:PORT/index.html

#include "folders/fakefolderhost.h"
#include "folders/foldermodel.h"
#include "folders/folderviewform.h"
#include "folders/webfolderview.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace orv;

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
    auto* view = new TFolderViewForm(host, prompter);
    host.SetCurrentFolderView(view->Ops());
    TWebFolderView::TServices services;
    services.RequestCredentials = [](TAuthenticationInfo&) { return false; };
    auto* web = new TWebFolderView(*view, services);
    TWWWSettings site;
    site.StartURL = address;
    site.FileTypeFilter = 1;
    QElapsedTimer clock;
    clock.start();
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
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("%.3f s %d pictures\n", seconds, view->Model().GetCount());
    delete view;
    return 0;
}
