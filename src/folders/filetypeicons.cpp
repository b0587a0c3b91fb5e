/*
 * Hands out an icon for a file by its lower-case extension and caches the result per extension.
 * Icon files, and cursor files when enabled, are loaded as their own icons and never cached. Other
 * types look up the MIME type by extension only, try the theme's specific and then generic icon,
 * and fall back to the style's plain file icon.
 */
#include "folders/filetypeicons.h"

#include "core/filetypes.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

namespace orv {

QIcon TFileTypeIcons::IconFor(const QString& path)
{
    const QString extension = ExtractFileExtLower(path);
    if (extension == QLatin1String(".ico") || (FCursors && extension == QLatin1String(".cur")))
        return QIcon(path); // an icon file shows itself
    auto cached = FIcons.constFind(extension);
    if (cached != FIcons.constEnd())
        return *cached;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    // The fallback icon is cached too, so an unknown extension is looked up once.
    FIcons.insert(extension, icon);
    return icon;
}

} // namespace orv
