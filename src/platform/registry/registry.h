#pragma once

#include "platform/registry/registryhives.h"

#include <QStringList>
#include <optional>

namespace orv {

/// An accessor for one root, used the way callers use a registry: open a key, read or write its
/// values, close it. Nothing is cached: every call reads or changes the hive file, so values that
/// another process wrote are seen at once. Paths that begin with "\" start at the root; others
/// are relative to the open key.
class TRegistry {
public:
    TRegistry(TRegistryHives& hives, TRegRoot root);

    /// Opens the key, creating it (and its parents) when canCreate is set. False when it does
    /// not exist and may not be created, or when creating it failed (see LastErrorText).
    bool OpenKey(const QString& path, bool canCreate);
    void CloseKey();
    bool HasCurrentKey() const { return FOpen; }
    const QString& CurrentPath() const { return FCurrentPath; }
    /// The system's message for the last failed open or write.
    const QString& LastErrorText() const { return FLastError; }

    bool KeyExists(const QString& path) const;
    bool ValueExists(const QString& name) const;
    /// rdUnknown when the value does not exist.
    TRegDataType GetDataType(const QString& name) const;
    std::optional<TRegValue> ReadValue(const QString& name) const;
    /// The text of a string or expandable-string value; nullopt for other kinds or no value.
    std::optional<QString> ReadString(const QString& name) const;
    std::optional<qint32> ReadInteger(const QString& name) const;
    std::optional<QByteArray> ReadBinaryData(const QString& name) const;
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

    /// Writers raise TRegistryError when no key is open or the hive cannot be written.
    void WriteValue(const QString& name, const TRegValue& value);
    void WriteString(const QString& name, const QString& text) { WriteValue(name, TRegValue::String(text)); }
    void WriteExpandString(const QString& name, const QString& text) { WriteValue(name, TRegValue::ExpandString(text)); }
    void WriteInteger(const QString& name, qint32 value) { WriteValue(name, TRegValue::Int(value)); }
    void WriteBinaryData(const QString& name, const QByteArray& bytes) { WriteValue(name, TRegValue::Binary(bytes)); }

    /// False when the value did not exist.
    bool DeleteValue(const QString& name);
    /// Removes the key and all its subkeys; false when it did not exist or could not be written.
    bool DeleteKey(const QString& path);

private:
    QString Resolve(const QString& path) const;
    THiveFile& Hive() const { return FHives.Hive(FRoot); }

    TRegistryHives& FHives;
    TRegRoot FRoot;
    bool FOpen = false;
    QString FCurrentPath;
    QString FLastError;
};

} // namespace orv
