/*
 * Picks the per-user configuration folder: the environment override with its path cleaned, or Qt's
 * writable generic config location plus the product subfolder.
 */
#include "platform/configfolder.h"

#include <QDir>
#include <QStandardPaths>

namespace orv {

QString ConfigFolder()
{
    const QString overridden = qEnvironmentVariable("ORVELLA_CONFIG_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kestrine/Orvella 4");
}

} // namespace orv
