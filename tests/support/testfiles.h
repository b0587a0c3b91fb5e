#pragma once

#include <QFile>
#include <QString>

namespace orv {

/// Creates an empty file (or empties an existing one); false when it cannot be written.
inline bool Touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

} // namespace orv
