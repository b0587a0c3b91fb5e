#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

namespace orv {

class TImageView;
class TSettingsStore;

/// The magnifier cursor tool: a second viewer inside the main one that follows the pointer and
/// shows the picture around it enlarged. It is shown only while the tool is active and the pointer
/// is over the viewer or over the magnifier itself (the presence count).
class TMagnifier : public QObject {
    Q_OBJECT

public:
    TMagnifier(TImageView& viewer, TSettingsStore& settings, std::function<bool()> slideShowTimerRunning,
               QObject* parent = nullptr);

    TImageView* MagnifierView() const { return FView; }
    /// "MagnifyViewWidth", "MagnifyViewHeight", "MagnifyViewLevel", "MagnifyViewFrame",
    /// "MagnifyHideCursor", "MagnifyShowOptions".
    void ReadSettings();
    void WriteSettings() const;

    bool Active() const { return FMagnifierActive; }
    void SetActive(bool active);
    int Level() const { return FLevel; }
    void SetLevel(int level) { FLevel = qMax(1, level); }
    bool ShowOptions() const { return FShowOptions; }
    int PresenceCount() const { return FPresence; }

    /// The pointer entered or left the viewer or the magnifier.
    void PointerEntered();
    void PointerLeft();
    /// A move over the viewer, at viewer (viewport) coordinates.
    void ViewerMouseMoved(QPoint viewPoint);
    void DrawMagnifier(QPoint viewPoint);

private:
    TImageView& FViewer;
    TSettingsStore& FSettings;
    std::function<bool()> FSlideShowTimerRunning;
    TImageView* FView;
    bool FMagnifierActive = false;
    int FPresence = 0;
    QPoint FLastPosition{-99, -99};
    int FLevel = 2;
    bool FShowOptions = false;
};

} // namespace orv
