#pragma once

#include <QObject>
#include <array>
#include <functional>

namespace orv {

class TPrompter;
class TSettingsStore;

/// The parts of the main window that can be shown or hidden.
enum class TWindowPart { Menu, CursorBar, Filmstrip, ToolBar, StatusBar, FolderToolBars, FloatingWindows };

/// Full screen and the two sets of visible window parts: one for the window mode and one for full
/// screen, each stored in the settings. While the slide show runs, the parts are hidden in full
/// screen and nothing is stored.
class TScreenMode : public QObject {
    Q_OBJECT

public:
    TScreenMode(TSettingsStore& settings, TPrompter& prompter, std::function<bool()> slideShowRunning,
                QObject* parent = nullptr);

    void ReadSettings();
    void WriteSettings();

    bool FullScreen() const { return FFullScreen; }
    /// Entering asks first (when prompt is set and the prompt is enabled) unless the slide show
    /// runs; a cancelled entry changes nothing but the viewer border.
    void SetFullScreen(bool enter, bool prompt);
    void ToggleFullScreen() { SetFullScreen(!FFullScreen, true); }

    bool IsVisible(TWindowPart part) const;
    /// Shows or hides a part, storing the value in the set of the current mode.
    void SetVisible(TWindowPart part, bool visible);
    /// "Show All" / "Hide All": every part but the filmstrip tool bars.
    void SetAllVisible(bool visible);
    /// The viewer has a border unless full screen shows none of the bars around it.
    bool ViewerBorder() const;

signals:
    /// The window shows or hides the part's controls.
    void PartApplied(TWindowPart part, bool visible);
    /// The window goes frameless and maximised, or back to its remembered state.
    void FullScreenChanged(bool fullScreen);
    void ViewerBorderChanged(bool border);

private:
    static constexpr int PartCount = 7;
    void Apply(TWindowPart part, bool visible);
    void UpdateViewerBorder();

    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    std::function<bool()> FSlideShowRunning;
    bool FFullScreen = false;
    std::array<bool, PartCount> FNormal{};
    std::array<bool, PartCount> FFull{};
};

} // namespace orv
