/*
 * Holds the fixed list of every value in the program's settings key, kept in a file-local array
 * with static storage, so the span and pointers handed out stay valid for the whole run. Each
 * entry gives a name, how the value is encoded as text, its default as stored text, the concern
 * that owns it, and a meaning. SettingsIndex exposes the whole list read-only, and FindSettingInfo
 * looks up one entry by name. The settings store's name-based readers get their defaults through
 * FindSettingInfo, parsing the default text with the same rules they use for stored text. The
 * entries need not be in any particular order, because lookup scans them all.
 */
#include "core/settingsschema.h"

namespace orv {

namespace {

// clang-format off
const TSettingInfo Index[] = {
    {"SlideShowInterval", TSettingKind::Integer, "5000", TSettingOwner::SlideShow, "pause between slides, milliseconds"},
    {"StartAtBeginning", TSettingKind::Boolean, "False", TSettingOwner::SlideShow, "slide show always starts at the first picture"},
    {"StopAtStart", TSettingKind::Boolean, "True", TSettingOwner::SlideShow, "slide show stops where it started"},
    {"PlayInReverse", TSettingKind::Boolean, "False", TSettingOwner::SlideShow, "slide show runs backwards"},
    {"TransitionTime", TSettingKind::Integer, "800", TSettingOwner::SlideShow, "transition duration, milliseconds: 400, 800 or 1200 (any other value is taken as 1200)"},
    {"ImageTransitionEffect", TSettingKind::Integer, "1", TSettingOwner::SlideShow, "transition effect number"},
    {"RandomTransition", TSettingKind::Boolean, "False", TSettingOwner::SlideShow, "pick a random transition effect"},
    {"ImageTransitionSound", TSettingKind::Integer, "1", TSettingOwner::SlideShow, "transition sound number"},
    {"BackGroundColor", TSettingKind::Colour, "-2147483633", TSettingOwner::ZoomAndFullScreen, "viewer background colour"},
    {"BackGroundStyle", TSettingKind::Integer, "10", TSettingOwner::ZoomAndFullScreen, "viewer background style number"},
    {"AnimateGif", TSettingKind::Boolean, "True", TSettingOwner::PictureDisplay, "animate GIF pictures"},
    {"AlphaChannel", TSettingKind::Boolean, "True", TSettingOwner::PictureDisplay, "show transparency"},
    {"FilmstripHeight", TSettingKind::Integer, "158", TSettingOwner::PictureDisplay, "height of the thumbnail filmstrip, pixels"},
    {"HideFolderTab", TSettingKind::Boolean, "False", TSettingOwner::FolderTabs, "hide the folder tab while one folder is open"},
    {"ShowThumbNames", TSettingKind::Boolean, "False", TSettingOwner::FolderView, "file name as thumbnail caption"},
    {"RememberFolders", TSettingKind::Boolean, "False", TSettingOwner::FolderTabs, "reopen the last open folders at start"},
    {"LastOpenFolders", TSettingKind::Text, "", TSettingOwner::FolderTabs, "the open folders at close, joined by \";\""},
    {"FileMruMaxItems", TSettingKind::Integer, "20", TSettingOwner::FolderTabs, "size of the recent-folders list"},
    {"ShowTipsOnStartup", TSettingKind::Boolean, "True", TSettingOwner::ClosingAndTips, "show the tip of the day at start"},
    {"FirstStartDone", TSettingKind::Boolean, "False", TSettingOwner::ClosingAndTips, "the preferences have been offered on the first start"},
    {"ShowOpenFromIE", TSettingKind::Boolean, "True", TSettingOwner::HandOff, "show the Open Web Images dialog when a page is handed over from the web browser"},
    {"MaskStartPage", TSettingKind::Boolean, "False", TSettingOwner::HandOff, "derive a page mask from the handed-over start page"},
    {"MenuVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "menu bar shown (window mode)"},
    {"CursorBarVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "cursor tool bar shown (window mode)"},
    {"ThumbsVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "thumbnails shown (window mode)"},
    {"NavVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "navigation bar shown (window mode)"},
    {"StatusVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "status bar shown (window mode)"},
    {"FolderToolBarsVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "folder tool bars shown (window mode)"},
    {"FullScreenMenuVisible", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "menu bar shown in full screen"},
    {"FullScreenCursorBarVisible", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "cursor tool bar shown in full screen"},
    {"FullScreenThumbsVisible", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "thumbnails shown in full screen"},
    {"FullScreenListVisible", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "list shown in full screen"},
    {"FullScreenNavVisible", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "navigation bar shown in full screen"},
    {"FullScreenStatusVisible", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "status bar shown in full screen"},
    {"ZoomFilter", TSettingKind::Integer, "9", TSettingOwner::ZoomAndFullScreen, "resample filter code for zoomed display (9 is fast linear)"},
    {"MagnifyViewWidth", TSettingKind::Integer, "250", TSettingOwner::ZoomAndFullScreen, "magnifier width, pixels"},
    {"MagnifyViewHeight", TSettingKind::Integer, "250", TSettingOwner::ZoomAndFullScreen, "magnifier height, pixels"},
    {"MagnifyViewLevel", TSettingKind::Integer, "2", TSettingOwner::ZoomAndFullScreen, "magnification factor"},
    {"MagnifyViewFrame", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "frame around the magnifier"},
    {"MagnifyHideCursor", TSettingKind::Boolean, "True", TSettingOwner::ZoomAndFullScreen, "hide the mouse cursor over the magnifier"},
    {"MagnifyShowOptions", TSettingKind::Boolean, "False", TSettingOwner::ZoomAndFullScreen, "show the magnifier options when the magnifier is switched on"},
    {"UndoBufferSize", TSettingKind::Integer, "15", TSettingOwner::Editing, "undo levels"},
    {"ResizeFilter2", TSettingKind::Integer, "9", TSettingOwner::Editing, "resample filter code of the Resize dialog"},
    {"WandTolerance", TSettingKind::Integer, "15", TSettingOwner::Editing, "magic wand tolerance"},
    {"WandMode", TSettingKind::Integer, "0", TSettingOwner::Editing, "magic wand mode: 0 inclusive, 1 exclusive, 2 global"},
    {"AutoSaveImages", TSettingKind::Boolean, "True", TSettingOwner::Editing, "save large rotated pictures automatically"},
    {"DefaultJpegQuality", TSettingKind::Integer, "80", TSettingOwner::Saving, "JPEG quality used when saving"},
    {"UseWebProxy", TSettingKind::Boolean, "False", TSettingOwner::WebProxy, "use a proxy for web transfers"},
    {"WebProxyHostName", TSettingKind::Text, "", TSettingOwner::WebProxy, "proxy host"},
    {"WebProxyPort", TSettingKind::Integer, "80", TSettingOwner::WebProxy, "proxy port"},
    {"WebProxyUseAuthentication", TSettingKind::Boolean, "False", TSettingOwner::WebProxy, "the proxy needs a user name and password"},
    {"WebProxyUserName", TSettingKind::Text, "", TSettingOwner::WebProxy, "proxy user name"},
    {"WebProxyPassword", TSettingKind::Text, "", TSettingOwner::WebProxy, "proxy password; stored protected at rest; a value found stored in the clear is still read, and is written back protected at the next close"},
    {"ShowAutoFitPrompt", TSettingKind::Boolean, "False", TSettingOwner::Prompts, "show the auto-fit prompt"},
    {"ShowCloseFolderPrompt", TSettingKind::Boolean, "True", TSettingOwner::Prompts, "show the close-folder prompt"},
    {"ShowFullScreenPrompt", TSettingKind::Boolean, "True", TSettingOwner::Prompts, "show the full-screen prompt"},
    {"ShowSlideShowPrompt", TSettingKind::Boolean, "True", TSettingOwner::Prompts, "show the slide-show exit prompt"},
    {"RenameUseGroupName", TSettingKind::Boolean, "False", TSettingOwner::BatchRename, ""},
    {"RenameSeparator", TSettingKind::Text, "-", TSettingOwner::BatchRename, ""},
    {"RenameNumberFirst", TSettingKind::Boolean, "False", TSettingOwner::BatchRename, ""},
    {"RenameForceDigits", TSettingKind::Boolean, "True", TSettingOwner::BatchRename, ""},
    {"RenameShowResults", TSettingKind::Boolean, "False", TSettingOwner::BatchRename, ""},
    {"ResizeMethod", TSettingKind::Integer, "0", TSettingOwner::BatchResize, ""},
    {"ResizeNewValue", TSettingKind::Real, "50", TSettingOwner::BatchResize, ""},
    {"ResizeFilter", TSettingKind::Integer, "0", TSettingOwner::BatchResize, ""},
    {"ResizeExclude", TSettingKind::Integer, "0", TSettingOwner::BatchResize, ""},
    {"ResizePrefix", TSettingKind::Text, "", TSettingOwner::BatchResize, ""},
    {"ResizeSuffix", TSettingKind::Text, "", TSettingOwner::BatchResize, ""},
    {"ResizeOpenFolder", TSettingKind::Boolean, "True", TSettingOwner::BatchResize, ""},
    {"ResizeShowResults", TSettingKind::Boolean, "False", TSettingOwner::BatchResize, ""},
    {"InetSpeed", TSettingKind::Integer, "1", TSettingOwner::EmailWizard, ""},
    {"EmailMethod", TSettingKind::Integer, "0", TSettingOwner::EmailWizard, ""},
    {"ShowOptResults", TSettingKind::Boolean, "False", TSettingOwner::EmailWizard, ""},
    {"DontOptimize", TSettingKind::Boolean, "False", TSettingOwner::EmailWizard, ""},
    {"WebMailTempFolder", TSettingKind::Text, "", TSettingOwner::EmailWizard, ""},
    {"WebMailURL", TSettingKind::Text, "https://mail.google.com/", TSettingOwner::EmailWizard, ""},
    {"FullAppPath", TSettingKind::Text, "", TSettingOwner::Launcher, "the main program path, written by the launcher"},
};
// clang-format on

} // namespace

// Gives callers the whole list, for example to enumerate every known value, without letting them
// modify any entry.
std::span<const TSettingInfo> SettingsIndex()
{
    // The span is built straight from the array, so its size is the array's element count and no
    // entry is copied; adding a row to the table makes it visible here with no other change.
    return Index;
}

// Looks a value name up by a linear scan, so each call costs time in proportion to the number of
// entries; the store's name-based readers make one such scan on every read.
const TSettingInfo* FindSettingInfo(const QString& name)
{
    // The comparison ignores case, so "slideshowinterval" finds the "SlideShowInterval" entry; the
    // first match is returned, so of two names differing only in case the later would never be
    // found.
    for (const TSettingInfo& info : Index)
        if (name.compare(QLatin1String(info.Name), Qt::CaseInsensitive) == 0)
            return &info;
    // An unlisted name gives nullptr; the store's ListedSetting asserts on this and then falls
    // back to an empty entry.
    return nullptr;
}

} // namespace orv
