/*
 * Reads and writes the program's preferences as string values under the settings key, opening a
 * fresh TRegistry for every call. Typed readers fetch the stored text, parse it with the static
 * Parse functions and fall back to a default when parsing fails. The name-based readers take that
 * default from the settings index. Writers format with FormatBool and FormatFloat, so text written
 * on one locale parses back on the same locale. WriteRegistryValue is separate: it writes any key
 * and raises instead of returning false.
 */
#include "core/settingsstore.h"

#include "core/settingsschema.h"
#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QLocale>

#include <cerrno>
#include <cstring>

namespace orv {

const char* const TSettingsStore::CannotWriteKeyText = "The configuration registry key could not be written.";

namespace {

// In release builds an unlisted name gets an empty Text entry, so ReadBool yields false, ReadInt
// 0, ReadFloat 0 and ReadString an empty string when nothing is stored.
const TSettingInfo& ListedSetting(const char* name)
{
    const TSettingInfo* info = FindSettingInfo(QLatin1String(name));
    Q_ASSERT_X(info, "TSettingsStore", name); // every name a window reads is in the index
    static const TSettingInfo unlisted{"", TSettingKind::Text, "", TSettingOwner::HandOff, ""};
    return info ? *info : unlisted;
}

// Reals use the system locale with group separators omitted, so a value like 1234.5 is written
// without a thousands separator.
QLocale UserLocale()
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

TSettingsStore::TSettingsStore(TRegistryHives& hives) : FHives(hives) {}

// Keeps "key cannot be opened" and "value absent" apart from a stored empty string; only
// ReadSettingString relies on that difference.
std::optional<QString> TSettingsStore::ReadStoredText(const QString& name) const
{
    TRegistry registry(FHives, TRegRoot::CurrentUser);
    if (!registry.OpenKey(QLatin1String(SettingsKeyPath), true))
        return std::nullopt;
    return registry.ReadString(name);
}

QString TSettingsStore::ReadSetting(const QString& name) const
{
    // Absence collapses to empty text, which every Parse function rejects, so the typed readers
    // then return their default.
    return ReadStoredText(name).value_or(QString());
}

bool TSettingsStore::ReadSettingBool(const QString& name, bool defaultValue) const
{
    return ParseBool(ReadSetting(name)).value_or(defaultValue);
}

int TSettingsStore::ReadSettingInt(const QString& name, int defaultValue) const
{
    return ParseInt(ReadSetting(name)).value_or(defaultValue);
}

double TSettingsStore::ReadSettingFloat(const QString& name, double defaultValue) const
{
    return ParseFloat(ReadSetting(name)).value_or(defaultValue);
}

QString TSettingsStore::ReadSettingString(const QString& name, const QString& defaultValue) const
{
    return ReadStoredText(name).value_or(defaultValue);
}

bool TSettingsStore::WriteSetting(const QString& name, const QString& text)
{
    TRegistry registry(FHives, TRegRoot::CurrentUser);
    if (!registry.OpenKey(QLatin1String(SettingsKeyPath), true))
        return false; // noted by the registry
    try {
        registry.WriteString(name, text);
    } catch (const TRegistryError&) {
        return false; // noted by the registry
    }
    return true;
}

bool TSettingsStore::ReadBool(const char* name) const
{
    const TSettingInfo& info = ListedSetting(name);
    // Example: StopAtStart has the default "True", so true is returned when nothing is stored or
    // the stored text parses neither as a word nor as an integer.
    return ReadSettingBool(QLatin1String(name), ParseBool(QLatin1String(info.Default)).value_or(false));
}

int TSettingsStore::ReadInt(const char* name) const
{
    const TSettingInfo& info = ListedSetting(name);
    return ReadSettingInt(QLatin1String(name), ParseInt(QLatin1String(info.Default)).value_or(0));
}

double TSettingsStore::ReadFloat(const char* name) const
{
    const TSettingInfo& info = ListedSetting(name);
    return ReadSettingFloat(QLatin1String(name), QString::fromLatin1(info.Default).toDouble());
}

QString TSettingsStore::ReadString(const char* name) const
{
    const TSettingInfo& info = ListedSetting(name);
    return ReadSettingString(QLatin1String(name), QString::fromUtf8(info.Default));
}

void TSettingsStore::WriteRegistryValue(TRegRoot root, const QString& keyPath, const QString& valueName,
                                        const QVariant& value, int kind)
{
    TRegistry registry(FHives, root); // closes the key on every path, also when raising
    if (!registry.OpenKey(keyPath, true))
        throw TRegistryError(registry.LastErrorText().isEmpty() ? QString::fromLocal8Bit(std::strerror(EINVAL))
                                                                : registry.LastErrorText());
    // Kind 0 takes whatever type is already stored; kinds 1 to 4 are used directly as TRegDataType
    // values.
    const TRegDataType type = kind == 0 ? registry.GetDataType(valueName) : TRegDataType(kind);
    // Any kind outside 0 to 4 is routed to rdUnknown and so reaches the throw at the end.
    switch (kind == 0 || (kind >= 1 && kind <= 4) ? type : TRegDataType::rdUnknown) {
    case TRegDataType::rdString:
        registry.WriteString(valueName, value.toString());
        return;
    case TRegDataType::rdExpandString:
        registry.WriteExpandString(valueName, value.toString());
        return;
    case TRegDataType::rdInteger: {
        bool ok = false;
        const int number = value.toInt(&ok);
        // Text such as "12a" fails the conversion and is reported quoted in the error.
        if (!ok)
            throw TRegistryError(QStringLiteral("\"%1\" is not a valid integer value.").arg(value.toString()));
        registry.WriteInteger(valueName, number);
        return;
    }
    case TRegDataType::rdBinary:
        registry.WriteBinaryData(valueName, value.toString().toUtf8());
        return;
    case TRegDataType::rdUnknown:
        break;
    }
    // Also reached by any data type that the switch does not list.
    throw TRegistryError(QLatin1String(CannotWriteKeyText));
}

std::optional<bool> TSettingsStore::ParseBool(const QString& text)
{
    // Also accepts integers: "0" gives false, "-1" gives true, and "yes" gives nullopt.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<int> number = ParseInt(text))
        return *number != 0;
    return std::nullopt;
}

std::optional<int> TSettingsStore::ParseInt(const QString& text)
{
    bool ok = false;
    // Base 10 only, so "0x10" fails, and so does a number that is out of int range.
    const int number = text.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

std::optional<double> TSettingsStore::ParseFloat(const QString& text)
{
    bool ok = false;
    const double number = UserLocale().toDouble(text, &ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

QString TSettingsStore::FormatBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString TSettingsStore::FormatFloat(double value)
{
    // Shortest round-tripping form, so 0.1 is written as "0.1", not as a long run of digits.
    return UserLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace orv
