#pragma once

#include "core/nativefilename.h"
#include "folders/disktracker.h"
#include "folders/fakefolderhost.h"
#include "folders/foldermodel.h"
#include "folders/folderviewform.h"
#include "support/scriptedprompter.h"
#include "support/testfiles.h"
#include "support/testpictures.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace orv {

/// A folder view docked in a window of its own over a temporary folder, with a main window
/// reduced to its record; what "another program" does to the folder goes through POSIX calls.
class TFolderViewFixture {
public:
    TFolderViewFixture()
    {
        FWindow = std::make_unique<QWidget>();
        View = new TFolderViewForm(Host, Prompter, FWindow.get());
        auto* layout = new QVBoxLayout(FWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(View);
        FWindow->resize(700, 200);
        FWindow->show();
        View->ApplyDockState(false);
        Host.SetCurrentFolderView(View->Ops());
    }
    ~TFolderViewFixture()
    {
        FWindow.reset();
        RemoveTreeByBytes(QFile::encodeName(Dir.path()));
    }

    QByteArray PathBytes(const QByteArray& name) const { return EncodeFileName(Folder) + '/' + name; }

    /// Writes a BMP of that size under the name's exact bytes, as another program would.
    bool WritePicture(const QByteArray& name, QSize size = {40, 30}) const
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!Flat(size.width(), size.height(), qRgb(200, 40, 40)).save(&buffer, "BMP"))
            return false;
        return WriteBytes(name, bytes);
    }
    bool WriteBytes(const QByteArray& name, const QByteArray& bytes) const
    {
        const int fd = ::open(PathBytes(name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        return ::close(fd) == 0 && written;
    }

    /// Opens the folder (a trailing "/" selects the first picture) and waits for its listing.
    bool Open(const QString& select)
    {
        QSignalSpy loaded(&View->Controller(), &TFolderViewController::ListingLoaded);
        View->OpenFolder(Folder + QLatin1Char('/') + select);
        return loaded.wait() && loaded.first().first().toBool();
    }

    /// Opens the folder and waits until the view follows the disk.
    bool OpenAndFollow(const QString& select)
    {
        return Open(select) && QTest::qWaitFor([this] { return !View->Tracker().IsSyncing(); }, 5000)
            && View->Tracker().IsActive();
    }

    QStringList SortedNames() const
    {
        QStringList names = View->Model().Names();
        names.sort();
        return names;
    }

    QTemporaryDir Dir;
    /// The folder the view opens: Dir, or one made inside it.
    QString Folder = Dir.path();
    TFakeHost Host;
    TScriptedPrompter Prompter;
    TFolderViewForm* View = nullptr;

private:
    std::unique_ptr<QWidget> FWindow;
};

} // namespace orv
