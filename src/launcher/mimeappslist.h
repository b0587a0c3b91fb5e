#pragma once

#include <QString>

namespace orv {

/// The user's default applications by MIME type: the "[Default Applications]" group of a
/// mimeapps.list file. Changes touch only the one line they concern; every other line, comment
/// and group stays as it was, and the file is replaced atomically (a failed write keeps it).
class TMimeAppsList {
public:
    explicit TMimeAppsList(const QString& path) : FPath(path) {}

    /// The value stored for the type ("viewer.desktop;other.desktop;"), empty when none.
    QString Default(const QString& mimeType) const;
    /// The first desktop entry of that value, the one that opens the type.
    QString DefaultEntry(const QString& mimeType) const;
    /// Stores the value, or removes the type's line when value is empty. False (with the reason)
    /// when the file cannot be written.
    bool SetDefault(const QString& mimeType, const QString& value, QString* errorText = nullptr);

private:
    QString FPath;
};

} // namespace orv
