#pragma once

#include "viewer/frameanimator.h"
#include "viewer/picturedisplay.h"
#include "viewer/picturestate.h"
#include "viewer/screenmode.h"
#include "viewer/zoomcontroller.h"

#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;

namespace orv {

class TImageView;
class TPrompter;
class TSettingsStore;

/// The main window: the viewer pane with the folder tabs below it, the tool bar and the status
/// bar. It owns and wires the controllers of its concerns; the logic lives in them.
class TMainOWForm : public QMainWindow {
    Q_OBJECT

public:
    /// mainAppPath is what the hidden OWDDEHelper holds; services are the program's own.
    TMainOWForm(TSettingsStore& settings, TPrompter& prompter, const QString& mainAppPath, QWidget* parent = nullptr);
    ~TMainOWForm() override;

    /// Loads and shows a picture of a folder view (called when the view's selection changes).
    void ShowPicture(TFolderViewOps* folderView, const QString& name);
    void ReloadPicture();
    void ClearViewer();
    void UpdateCaptionAndStatus();
    /// GIF animation on or off; read from the settings at creation, written at close.
    bool AnimateGif() const { return FAnimateGif; }
    void SetAnimateGif(bool on) { FAnimateGif = on; }
    /// Lets ShowPicture act: held from creation until the start-up work has run.
    void SetHoldPicture(bool hold) { FState.FHoldPicture = hold; }

    bool IsPictureLoaded() const { return FDisplay->IsPictureLoaded(); }
    bool IsModified() const { return FState.FModified; }
    bool IsNewImage() const { return FState.FNewImage; }
    bool IsCurrentFolderWeb() const;
    bool IsSlideShowRunning() const { return false; }
    const TPictureState& State() const { return FState; }
    const TFrameAnimator& Frames() const { return *FFrames; }
    TPictureDisplay& Display() { return *FDisplay; }
    TZoomController& Zoom() { return *FZoom; }
    TScreenMode& ScreenMode() { return *FScreenMode; }

    // Components, by their names in the design.
    QWidget* SubMainPanel;
    QWidget* CursorPanel;
    TImageView* ImageEnView1;
    QLabel* LblToOpen;
    QTabWidget* ThumbPageControl;
    QWidget* BigControlPanel;
    QWidget* SmallControlPanel;
    QComboBox* CmbZoomPercent;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QProgressBar* MainProgressBar;
    QLineEdit* OWDDEHelper;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void ApplyPartVisibility(TWindowPart part, bool visible);
    void ApplyFullScreen(bool fullScreen);
    void ApplySettings();
    void ViewerMouseMoved(const QPoint& viewPoint);

    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TPictureState FState;
    TFrameAnimator* FFrames;
    TPictureDisplay* FDisplay;
    TZoomController* FZoom;
    TScreenMode* FScreenMode;
    Qt::WindowStates FSavedWindowState;
    bool FAnimateGif = true;
};

} // namespace orv
