#pragma once

#include <QString>
#include <span>

namespace orv {

/// How a setting is encoded as text in the settings key.
enum class TSettingKind { Boolean, Integer, Real, Text, Colour };

/// The concern that owns a setting's meaning and reads and writes it.
enum class TSettingOwner {
    HandOff, PictureDisplay, ZoomAndFullScreen, SlideShow, Editing, Saving, Prompts, FolderTabs,
    ClosingAndTips, WebProxy, FolderView, BatchRename, BatchResize, EmailWizard, Launcher
};

/// One value of the settings key. Default is the text the store would write for the default
/// ("True", "5000", "-2147483633"), so readers parse it by the same rules as stored values.
struct TSettingInfo {
    const char* Name;
    TSettingKind Kind;
    const char* Default;
    TSettingOwner Owner;
    const char* Meaning;
};

/// Every value of the settings key; readers take their defaults from here.
std::span<const TSettingInfo> SettingsIndex();

/// The entry of a value name (compared case-insensitively, as registry names are), or nullptr.
const TSettingInfo* FindSettingInfo(const QString& name);

/// The settings key below HKEY_CURRENT_USER and the subkeys that windows keep their own data in.
inline constexpr const char* SettingsKeyPath = "\\Software\\Kestrine\\Orvella 4";
inline constexpr const char* WinStateKeyPath = "\\Software\\Kestrine\\Orvella 4\\WinState";
inline constexpr const char* RecentFoldersKeyPath = "\\Software\\Kestrine\\Orvella 4\\RecentFolders\\";
/// Per installation (a subkey named after its desktop entry): the default application each MIME
/// type had before this installation became its default, to give back.
inline constexpr const char* PreviousDefaultsKeyPath = "\\Software\\Kestrine\\Orvella 4\\PreviousDefaults\\";

} // namespace orv
