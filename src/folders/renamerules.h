#pragma once

#include <QString>

namespace orv {

/// The outcome of checking a new name typed for a picture.
struct TRenameCheck {
    /// The name to rename to; empty when there is nothing to do or the text is refused.
    QString NewName;
    /// Why the text is refused; empty when it is not.
    QString Error;
};

/// The rename dialog's rule: the extension is kept (a text ending in another extension gets the old
/// one appended: "holiday.png" for "a.jpg" gives "holiday.png.jpg"); an empty or unchanged text
/// does nothing; a change of letter case alone is a rename like any other, names being
/// case-sensitive here. A name with a folder separator, or "." or "..", is refused.
TRenameCheck DialogRenameTarget(const QString& oldName, const QString& text);

/// The list's in-place rule: the text is the whole new name and must keep the old extension
/// (letter case aside).
TRenameCheck InPlaceRenameTarget(const QString& oldName, const QString& text);

/// Texts of the rename errors.
inline constexpr char NameTakenText[] = "A file by this name already exists. Please choose a different name.";
inline constexpr char RenameFailedText[] = "Unable to rename file.";
inline constexpr char ExtensionMismatchText[] = "The file extension must match previous file extension.";
inline constexpr char BadNameText[] = "A file name cannot contain \"/\", nor be \".\" or \"..\".";

} // namespace orv
