#pragma once

#include "platform/registry/registryhives.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace orv {

/// The program's preferences: string values under the settings key of HKEY_CURRENT_USER, one
/// registry call per read or write, nothing cached. Readers never raise: an absent or unreadable
/// value gives the caller's default. Booleans are written "True"/"False", integers in decimal,
/// reals in the user's locale format.
class TSettingsStore {
public:
    explicit TSettingsStore(TRegistryHives& hives);

    TRegistryHives& Hives() { return FHives; }

    /// The stored text; empty when the value is absent, not a string, or the key cannot be opened.
    QString ReadSetting(const QString& name) const;
    bool ReadSettingBool(const QString& name, bool defaultValue) const;
    int ReadSettingInt(const QString& name, int defaultValue) const;
    double ReadSettingFloat(const QString& name, double defaultValue) const;
    /// The stored text when the value exists, even when empty; else the default.
    QString ReadSettingString(const QString& name, const QString& defaultValue) const;
    /// Stores the text as a string value. Never raises: false when the key cannot be opened or
    /// the file written; the reason waits in the hives (TRegistryHives::TakeWriteFailure).
    bool WriteSetting(const QString& name, const QString& text);

    /// The same readers with the default of the settings index (the name must be listed there).
    bool ReadBool(const char* name) const;
    int ReadInt(const char* name) const;
    double ReadFloat(const char* name) const;
    QString ReadString(const char* name) const;
    void WriteBool(const char* name, bool value) { WriteSetting(QLatin1String(name), FormatBool(value)); }
    void WriteInt(const char* name, int value) { WriteSetting(QLatin1String(name), QString::number(value)); }
    void WriteFloat(const char* name, double value) { WriteSetting(QLatin1String(name), FormatFloat(value)); }
    void WriteString(const char* name, const QString& text) { WriteSetting(QLatin1String(name), text); }

    /// Writes one value of the given kind under any key: 0 keeps the kind already stored, 1 string,
    /// 2 expandable string, 3 integer, 4 binary (the bytes of the text). Raises TRegistryError with
    /// the system's message when the key cannot be opened, and the message for error 1013 when the
    /// kind is unknown or 0 names a value that does not exist.
    void WriteRegistryValue(TRegRoot root, const QString& keyPath, const QString& valueName,
                            const QVariant& value, int kind);

    static std::optional<bool> ParseBool(const QString& text);
    static std::optional<int> ParseInt(const QString& text);
    static std::optional<double> ParseFloat(const QString& text);
    static QString FormatBool(bool value);
    static QString FormatFloat(double value);

    /// Windows' text for error 1013, which callers have always been shown.
    static const char* const CannotWriteKeyText;

private:
    std::optional<QString> ReadStoredText(const QString& name) const;

    TRegistryHives& FHives;
};

} // namespace orv
