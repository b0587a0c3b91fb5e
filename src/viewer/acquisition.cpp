#include "viewer/acquisition.h"

#include "core/prompter.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace orv {

namespace {

const QString SelectedSuffix = QStringLiteral(" [Ctrl+I]");

QImage ToImage(const TScanImage& scan)
{
    const QImage::Format format = scan.Channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888;
    // rows wraps scan.Pixels without copying, with a line stride of Width*Channels (for example
    // 300 bytes for a 100-pixel RGB row). So the conversion below must copy before scan goes away.
    const QImage rows(reinterpret_cast<const uchar*>(scan.Pixels.constData()), scan.Width, scan.Height,
                      qsizetype(scan.Width) * scan.Channels, format);
    return rows.convertToFormat(QImage::Format_RGB32); // a deep copy the viewer can edit
}

} // namespace

TAcquisition::TAcquisition(TPrompter& prompter, TServices services, QObject* parent)
    : QObject(parent), FPrompter(prompter), FServices(std::move(services)),
      FCancel(std::make_shared<std::atomic<bool>>(false))
{
    // The handler finds the old selection by name, so a reordered list keeps it. If names repeat,
    // the last match wins.
    connect(&FListing, &QFutureWatcher<QList<TScanSource>>::finished, this, [this] {
        FSources = FListing.result();
        FSelected = -1;
        for (int i = 0; i < FSources.size(); ++i)
            if (FSources[i].Name == FSelectedName)
                FSelected = i;
        // The first source found is the selected one until the user picks another.
        if (FSelected < 0 && !FSources.isEmpty()) {
            FSelected = 0;
            FSelectedName = FSources.first().Name;
        }
        FListed = true;
        FillMenu();
        emit SourcesListed();
        if (std::exchange(FAcquireWhenListed, false))
            AcquirePicture();
    });
    connect(&FAcquiring, &QFutureWatcher<TScanImage>::finished, this, [this] {
        // This undoes the wait cursor set in AcquirePicture and resets the progress to 0, whether
        // or not a picture came.
        QApplication::restoreOverrideCursor();
        UpdateEnabled();
        if (FServices.Progress)
            FServices.Progress(0);
        const TScanImage scan = FAcquiring.result();
        // After a cancel no dialog is shown, but Acquired still fires with whatever error text the
        // worker left.
        if (scan.IsNull()) {
            // Nothing arrived: the picture shown before stays.
            if (!FCancel->load())
                FPrompter.ShowError({QStringLiteral("Error"), FAcquireError, {}, {}, {}, false});
            emit Acquired(FAcquireError);
            return;
        }
        ShowScan(ToImage(scan));
        emit Acquired(QString());
    });
}

void TAcquisition::ShowScan(const QImage& image)
{
    // The scanner took its time, and the picture shown may have been edited meanwhile: it is not
    // replaced without the save question, and a scan the user does not take yet is not lost.
    if (FServices.CheckSaveChanges && !FServices.CheckSaveChanges()) {
        // The scan is kept here, and the next AcquirePicture shows it instead of scanning again.
        FPendingScan = image;
        FPrompter.MessageBox(QStringLiteral("The scanned picture is ready. Save the picture you are editing or "
                                            "discard its changes, then press [Ctrl+I] to show the scan."),
                             TMsgDlgType::Information, TMsgDlgBtn::OK, 0);
        return;
    }
    FPendingScan = QImage();
    FServices.ShowNewImage(image, QStringLiteral(".jpg"));
}

TAcquisition::~TAcquisition()
{
    // Cancel is raised first so the worker can stop early. The waits then follow, because the
    // worker lambdas hold raw pointers into this object.
    FCancel->store(true);
    FAcquiring.waitForFinished();
    FListing.waitForFinished();
}

TScanner& TAcquisition::Scanner()
{
    // The scanner is created only on first use, so nothing is started for a user who never
    // imports.
    if (!FScanner)
        FScanner = std::make_unique<TScanner>();
    return *FScanner;
}

void TAcquisition::RebuildImportMenu()
{
    // No new listing starts while either job runs, because both use the same scanner.
    if (IsListing() || IsAcquiring())
        return;
    TScanner* scanner = &Scanner();
    FListing.setFuture(QtConcurrent::run([scanner] { return scanner->Sources(); }));
}

void TAcquisition::ApplicationActivated()
{
    if (FListed)
        RebuildImportMenu();
}

void TAcquisition::MenuAboutToShow()
{
    if (!FListed)
        RebuildImportMenu();
}

void TAcquisition::FillMenu()
{
    if (!FMenu)
        return;
    FMenu->clear();
    for (int i = 0; i < FSources.size(); ++i) {
        // Source items carry their index as data. The separator and "Refresh List" carry -1, so
        // the enable and rename loops skip them.
        QAction* item = FMenu->addAction(FSources[i].Caption + (i == FSelected ? SelectedSuffix : QString()));
        item->setObjectName(QStringLiteral("ImportSource%1").arg(i));
        item->setData(i);
        connect(item, &QAction::triggered, this, [this, i] {
            SelectSource(i);
            AcquirePicture();
        });
    }
    FMenu->addSeparator()->setData(-1);
    QAction* refresh = FMenu->addAction(QStringLiteral("Refresh List"));
    refresh->setObjectName(QStringLiteral("ImportRefreshList"));
    refresh->setData(-1);
    connect(refresh, &QAction::triggered, this, &TAcquisition::RebuildImportMenu);
    UpdateEnabled();
}

void TAcquisition::UpdateEnabled()
{
    if (!FMenu)
        return;
    const bool running = FServices.IsSlideShowRunning && FServices.IsSlideShowRunning();
    // Only source items are touched, so "Refresh List" stays enabled during a scan.
    for (QAction* item : FMenu->actions())
        if (item->data().toInt() >= 0 && !item->isSeparator())
            item->setEnabled(!running && !IsAcquiring());
}

void TAcquisition::SelectSource(int index)
{
    if (index < 0 || index >= FSources.size())
        return;
    FSelected = index;
    FSelectedName = FSources[index].Name;
    if (!FMenu)
        return;
    for (QAction* item : FMenu->actions()) {
        const int tag = item->data().toInt();
        // tag indexes FSources, which is valid because FillMenu built these items from the same
        // list.
        if (tag >= 0 && !item->isSeparator())
            item->setText(FSources[tag].Caption + (tag == index ? SelectedSuffix : QString()));
    }
}

void TAcquisition::AcquirePicture()
{
    // Before the list exists, the scan is deferred until the listing finishes.
    if (!FListed) {
        FAcquireWhenListed = true;
        RebuildImportMenu();
        return;
    }
    if (IsAcquiring() || FSelected < 0 || FSelected >= FSources.size())
        return;
    // A running slide show, or a user who does not give up the edited picture, stops the scan
    // here.
    if ((FServices.IsSlideShowRunning && FServices.IsSlideShowRunning()) || !FServices.CheckSaveChanges())
        return;
    if (!FPendingScan.isNull()) {
        FServices.ShowNewImage(std::exchange(FPendingScan, QImage()), QStringLiteral(".jpg"));
        emit Acquired(QString());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (FServices.Deselect)
        FServices.Deselect();
    FCancel->store(false);
    FAcquireError.clear();
    TScanner* scanner = &Scanner();
    const QString device = FSources[FSelected].Name;
    // Progress is handed to the window's thread, which repaints as it grows.
    QPointer<TAcquisition> self(this);
    // The worker calls this. It posts the update to qApp's thread, where the QPointer check drops
    // it if this object is gone.
    auto progress = [self](int percent) {
        QMetaObject::invokeMethod(
            qApp,
            [self, percent] {
                if (self && self->FServices.Progress)
                    self->FServices.Progress(percent);
            },
            Qt::QueuedConnection);
    };
    // The copy of the shared_ptr keeps the flag alive for as long as the worker holds it.
    std::shared_ptr<std::atomic<bool>> cancel = FCancel;
    QString* error = &FAcquireError;
    FAcquiring.setFuture(QtConcurrent::run([scanner, device, progress, cancel, error] {
        return scanner->Acquire(device, progress, cancel.get(), error);
    }));
    // IsAcquiring is now true, so the source items are disabled until the finished handler runs.
    UpdateEnabled();
}

} // namespace orv
