#pragma once

#include "platform/scanner/scanner.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QMenu;

namespace orv {

class TPrompter;

/// Pictures from scanners and cameras: the "Import Image" submenu of sources, the selected
/// source (Ctrl+I) and the acquisition, which runs on a worker thread while the window shows
/// its progress. The scan becomes a new picture of the viewer.
class TAcquisition : public QObject {
    Q_OBJECT

public:
    struct TServices {
        /// True when the caller may go on (a modified picture was saved or let go).
        std::function<bool()> CheckSaveChanges;
        std::function<bool()> IsSlideShowRunning;
        std::function<void()> Deselect;
        /// Shows the scan as a new picture named with this extension.
        std::function<void(const QImage&, const QString& extension)> ShowNewImage;
        std::function<void(int percent)> Progress;
    };

    TAcquisition(TPrompter& prompter, TServices services, QObject* parent = nullptr);
    ~TAcquisition() override;

    /// "Import Image": filled with the sources once they are found (away from the window, as
    /// SANE may take seconds), then a separator and "Refresh List".
    void SetMenu(QMenu* menu) { FMenu = menu; }
    void RebuildImportMenu();
    /// At every activation of the program: the sources are looked for again once the user has
    /// met them (SANE is not started for a user who never imports).
    void ApplicationActivated();
    /// The menu is about to show: the first time, the sources are looked for.
    void MenuAboutToShow();
    /// Ctrl+I: scans from the selected source.
    void AcquirePicture();
    /// Makes the source at index the selected one.
    void SelectSource(int index);
    int SelectedSource() const { return FSelected; }
    const QList<TScanSource>& Sources() const { return FSources; }
    bool IsListing() const { return FListing.isRunning(); }
    bool IsAcquiring() const { return FAcquiring.isRunning(); }
    /// Items of sources are disabled while the slide show runs.
    void UpdateEnabled();
    /// A scan that arrived while the user kept an edited picture; null when there is none.
    const QImage& PendingScan() const { return FPendingScan; }

signals:
    void SourcesListed();
    /// An acquisition ended; error is empty when a picture arrived.
    void Acquired(const QString& error);

private:
    TScanner& Scanner();
    void FillMenu();
    /// Shows a scan that arrived, unless the user stays with an edited picture: it then waits
    /// for the next Ctrl+I.
    void ShowScan(const QImage& image);

    TPrompter& FPrompter;
    TServices FServices;
    QMenu* FMenu = nullptr;
    std::unique_ptr<TScanner> FScanner;
    QList<TScanSource> FSources;
    QString FSelectedName;
    int FSelected = -1;
    bool FListed = false;
    // Ctrl+I before the sources were known: the scan starts once they are.
    bool FAcquireWhenListed = false;
    QFutureWatcher<QList<TScanSource>> FListing;
    QFutureWatcher<TScanImage> FAcquiring;
    std::shared_ptr<std::atomic<bool>> FCancel;
    QString FAcquireError;
    QImage FPendingScan;
};

} // namespace orv
