/*
 * Keeps two visibility sets for the window parts, one for window mode and one for full screen,
 * read from and written to the settings under the keys in PartSettings. The flags are arrays
 * indexed by the enum's value. IsVisible, SetVisible and SetFullScreen choose the set from the
 * current mode and from the slide-show callback. The window learns of every change only through
 * the PartApplied, FullScreenChanged and ViewerBorderChanged signals.
 */
#include "viewer/screenmode.h"

#include "core/prompter.h"
#include "core/settingsstore.h"
#include "viewer/notificationdlg.h"

namespace orv {

namespace {

struct TPartSettings {
    TWindowPart Part;
    const char* Normal;     // nullptr: always shown outside full screen
    const char* FullScreen; // nullptr: the normal value in both modes
};

// FolderToolBars has one value for both modes; FloatingWindows is stored only for full screen, and
// window mode always shows it.
const TPartSettings PartSettings[] = {
    {TWindowPart::Menu, "MenuVisible", "FullScreenMenuVisible"},
    {TWindowPart::CursorBar, "CursorBarVisible", "FullScreenCursorBarVisible"},
    {TWindowPart::Filmstrip, "ThumbsVisible", "FullScreenThumbsVisible"},
    {TWindowPart::ToolBar, "NavVisible", "FullScreenNavVisible"},
    {TWindowPart::StatusBar, "StatusVisible", "FullScreenStatusVisible"},
    {TWindowPart::FolderToolBars, "FolderToolBarsVisible", nullptr},
    {TWindowPart::FloatingWindows, nullptr, "FullScreenListVisible"},
};

// The order in which a mode's set is applied.
const TWindowPart ApplyOrder[] = {TWindowPart::Menu, TWindowPart::CursorBar, TWindowPart::ToolBar,
                                  TWindowPart::StatusBar, TWindowPart::Filmstrip, TWindowPart::FloatingWindows};

// The enum's declared order (Menu = 0 up to FloatingWindows = 6) is the array index, so PartCount
// must match the number of enumerators.
int IndexOf(TWindowPart part)
{
    return int(part);
}

} // namespace

TScreenMode::TScreenMode(TSettingsStore& settings, TPrompter& prompter, std::function<bool()> slideShowRunning,
                         QObject* parent)
    : QObject(parent), FSettings(settings), FPrompter(prompter), FSlideShowRunning(std::move(slideShowRunning))
{
}

void TScreenMode::ReadSettings()
{
    for (const TPartSettings& part : PartSettings) {
        const int i = IndexOf(part.Part);
        // Example: FolderToolBars has no full-screen key, so its FFull copies the FNormal just
        // read; FloatingWindows has no normal key and reads as true.
        FNormal[i] = part.Normal ? FSettings.ReadBool(part.Normal) : true;
        FFull[i] = part.FullScreen ? FSettings.ReadBool(part.FullScreen) : FNormal[i];
    }
}

void TScreenMode::WriteSettings()
{
    for (const TPartSettings& part : PartSettings) {
        const int i = IndexOf(part.Part);
        if (part.Normal)
            FSettings.WriteBool(part.Normal, FNormal[i]);
        if (part.FullScreen)
            FSettings.WriteBool(part.FullScreen, FFull[i]);
    }
}

bool TScreenMode::IsVisible(TWindowPart part) const
{
    const int i = IndexOf(part);
    // The folder tool bars ignore both the mode and the slide show: their one stored value
    // decides.
    if (part == TWindowPart::FolderToolBars)
        return FNormal[i];
    if (FFullScreen && FSlideShowRunning())
        return false;
    if (part == TWindowPart::FloatingWindows && !FFullScreen)
        return true;
    return FFullScreen ? FFull[i] : FNormal[i];
}

void TScreenMode::SetVisible(TWindowPart part, bool visible)
{
    // The part is applied even while the slide show runs; only the storing is skipped, so the
    // mode's set stays as the user left it.
    Apply(part, visible);
    if (!FSlideShowRunning()) {
        const int i = IndexOf(part);
        if (part == TWindowPart::FolderToolBars)
            FNormal[i] = FFull[i] = visible;
        else if (FFullScreen)
            FFull[i] = visible;
        else if (part != TWindowPart::FloatingWindows) // stored only in full screen
            FNormal[i] = visible;
    }
    UpdateViewerBorder();
}

void TScreenMode::SetAllVisible(bool visible)
{
    // ApplyOrder leaves out FolderToolBars, so Show All and Hide All never touch them; each
    // SetVisible re-emits the border state.
    for (TWindowPart part : ApplyOrder)
        SetVisible(part, visible);
}

void TScreenMode::SetFullScreen(bool enter, bool prompt)
{
    // Leaving full screen never asks; a refused entry still re-emits the border state so the
    // window can re-sync.
    if (enter && !FSlideShowRunning() && prompt
        && TNotificationDlg::IsPromptEnabled(FSettings, QStringLiteral("ShowFullScreenPrompt"))
        && FPrompter.AskNotification(TNotificationPrompt::EnableFullScreen) != TModalResult::Ok) {
        UpdateViewerBorder();
        return;
    }
    FFullScreen = enter;
    emit FullScreenChanged(enter);
    for (TWindowPart part : ApplyOrder) {
        const int i = IndexOf(part);
        // During a slide show every part is hidden, but FFull keeps its values for when the show
        // ends.
        if (enter)
            Apply(part, FFull[i] && !FSlideShowRunning());
        else
            Apply(part, part == TWindowPart::FloatingWindows || FNormal[i]);
    }
    UpdateViewerBorder();
}

bool TScreenMode::ViewerBorder() const
{
    if (!FFullScreen)
        return true;
    // Only the five bars around the viewer count; floating windows and folder tool bars do not. In
    // full screen with a slide show running, IsVisible is false for all five, so there is no
    // border.
    for (TWindowPart part : {TWindowPart::Menu, TWindowPart::CursorBar, TWindowPart::ToolBar, TWindowPart::StatusBar,
                             TWindowPart::Filmstrip})
        if (IsVisible(part))
            return true;
    return false;
}

void TScreenMode::Apply(TWindowPart part, bool visible)
{
    // Apply only emits; the window does the actual showing and hiding.
    emit PartApplied(part, visible);
}

void TScreenMode::UpdateViewerBorder()
{
    emit ViewerBorderChanged(ViewerBorder());
}

} // namespace orv
