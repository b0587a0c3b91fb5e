#pragma once

#include "platform/registry/regvalue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace orv {

/// One named value of a key; names compare case-insensitively, the first spelling is kept.
struct TRegNamedValue {
    QString Name;
    TRegValue Value;
    bool operator==(const TRegNamedValue&) const = default;
};

/// One key: its path below the root as first spelled, and its values in the order written.
struct TRegKeyData {
    QString Path;
    QList<TRegNamedValue> Values;
    bool operator==(const TRegKeyData&) const = default;
};

/// The keys of one registry root held in memory. Paths are backslash-separated below the root
/// and compare case-insensitively, as registry paths do.
class THiveData {
public:
    /// The path with surplus backslashes removed: "\\Software\\X\\" gives "Software\\X".
    static QString NormalPath(const QString& path);

    bool HasKey(const QString& path) const;
    const TRegKeyData* FindKey(const QString& path) const;
    /// Finds or creates the key and every missing parent.
    TRegKeyData& EnsureKey(const QString& path);
    /// Removes the key with all its subkeys; false when it did not exist.
    bool DeleteKeyTree(const QString& path);
    /// The names of the direct subkeys, in path order.
    QStringList SubkeyNames(const QString& path) const;

    const TRegValue* FindValue(const QString& path, const QString& name) const;
    void SetValue(const QString& path, const QString& name, const TRegValue& value);
    bool DeleteValue(const QString& path, const QString& name);

    /// Every key, parents before children.
    QList<TRegKeyData> Keys() const { return FKeys.values(); }
    bool IsEmpty() const { return FKeys.isEmpty(); }
    bool operator==(const THiveData&) const = default;

private:
    static QString Fold(const QString& path) { return path.toCaseFolded(); }
    QMap<QString, TRegKeyData> FKeys; // by case-folded path, so parents sort before children
};

} // namespace orv
