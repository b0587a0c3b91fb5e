#pragma once

#include "core/settingsstore.h"
#include "folders/foldermodel.h"
#include "folders/folderviewform.h"
#include "imaging/imageio.h"
#include "support/scriptedprompter.h"
#include "viewer/foldertabs.h"
#include "viewer/mainowform.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>

namespace orv {

/// A real main window over folders of real pictures that the test makes on disk.
struct TFolderWindow {
    QTemporaryDir Root;
    std::unique_ptr<TRegistryHives> Hives;
    std::unique_ptr<TSettingsStore> Settings;
    std::unique_ptr<TScriptedPrompter> Prompter;
    std::unique_ptr<TMainOWForm> Form;

    /// settings are written before the window reads them.
    explicit TFolderWindow(const std::function<void(TSettingsStore&)>& settings = {})
    {
        Hives = std::make_unique<TRegistryHives>(Root.filePath("config"));
        Settings = std::make_unique<TSettingsStore>(*Hives);
        if (settings)
            settings(*Settings);
        Prompter = std::make_unique<TScriptedPrompter>();
        Form = std::make_unique<TMainOWForm>(*Settings, *Prompter, "/opt/orvella/OrvView4");
        Form->resize(800, 600);
        Form->show();
        Form->SetHoldPicture(false);
    }

    ~TFolderWindow() { Form.reset(); }

    /// A folder under the root holding small pictures of the given names; its path, no trailing slash.
    QString MakeFolder(const QString& name, const QStringList& pictures, QSize size = QSize(40, 30))
    {
        const QString folder = Root.filePath(name);
        QDir().mkpath(folder);
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(10, 120, 200));
        for (const QString& picture : pictures)
            if (!SavePicture(folder + QLatin1Char('/') + picture, TPicture{image, {}}))
                qWarning() << "cannot write" << picture;
        return folder;
    }

    TFolderTabs& Tabs() { return Form->FolderTabs(); }
    /// Opens as the tabs do and lets the folder's listing arrive.
    TFolderViewForm* OpenFolder(const QString& path)
    {
        TFolderViewForm* view = Tabs().OpenFolderOrWeb(path);
        WaitForListings();
        return view;
    }
    /// Folders may be listed away from the UI thread; this lets every listing under way arrive.
    static void WaitForListings()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
    TFolderViewForm* Current() { return Form->CurrentFolderForm(); }
    QStringList Selected() { return Current() ? Current()->Model().Selected() : QStringList(); }
};

} // namespace orv
