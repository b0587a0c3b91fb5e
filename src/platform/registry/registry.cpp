/*
 * Gives one root of the registry a key-at-a-time interface over the THiveFile that the shared
 * TRegistryHives holds for it. Reads take a fresh copy of the hive data through Read() and look
 * the key or value up in it. Writes hand Modify() a lambda that changes the data and returns
 * whether anything changed, and a failure's text lands in FLastError. OpenKey must succeed before
 * the value calls act: it sets FOpen and FCurrentPath, which Resolve, the readers and the writers
 * use, and DeleteKey clears them when the open key goes.
 */
#include "platform/registry/registry.h"

#include "platform/registry/registryerror.h"

namespace orv {

TRegistry::TRegistry(TRegistryHives& hives, TRegRoot root) : FHives(hives), FRoot(root) {}

QString TRegistry::Resolve(const QString& path) const
{
    // With no key open even a relative path starts at the root. With "Software\Orvella" open,
    // "Settings" becomes "Software\Orvella\Settings" before NormalPath is applied.
    if (path.startsWith(QLatin1Char('\\')) || !FOpen)
        return THiveData::NormalPath(path);
    return THiveData::NormalPath(FCurrentPath + QLatin1Char('\\') + path);
}

bool TRegistry::OpenKey(const QString& path, bool canCreate)
{
    const QString resolved = Resolve(path);
    if (resolved.isEmpty())
        return false;
    bool exists = Hive().Read().HasKey(resolved);
    if (!exists && canCreate) {
        exists = Hive().Modify(
            [&](THiveData& data) {
                // Checked again inside the change because another process may have made the key
                // after the Read above; then nothing is added and the lambda returns false.
                if (data.HasKey(resolved))
                    return false;
                data.EnsureKey(resolved);
                return true;
            },
            &FLastError);
        // A failed creation is noted with the shared hives as well as kept in FLastError.
        if (!exists)
            FHives.NoteWriteFailure(FLastError);
    }
    if (!exists)
        return false;
    FOpen = true;
    FCurrentPath = resolved;
    return true;
}

void TRegistry::CloseKey()
{
    FOpen = false;
    FCurrentPath.clear();
}

bool TRegistry::KeyExists(const QString& path) const
{
    return Hive().Read().HasKey(Resolve(path));
}

bool TRegistry::ValueExists(const QString& name) const
{
    return ReadValue(name).has_value();
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    const std::optional<TRegValue> value = ReadValue(name);
    return value ? value->Type : TRegDataType::rdUnknown;
}

std::optional<TRegValue> TRegistry::ReadValue(const QString& name) const
{
    if (!FOpen)
        return std::nullopt;
    // FindValue points into this local copy, so the value is copied out before the copy goes away.
    const THiveData data = Hive().Read();
    const TRegValue* value = data.FindValue(FCurrentPath, name);
    return value ? std::optional<TRegValue>(*value) : std::nullopt;
}

std::optional<QString> TRegistry::ReadString(const QString& name) const
{
    const std::optional<TRegValue> value = ReadValue(name);
    return value && value->IsText() ? std::optional<QString>(value->Text) : std::nullopt;
}

std::optional<qint32> TRegistry::ReadInteger(const QString& name) const
{
    const std::optional<TRegValue> value = ReadValue(name);
    return value && value->Type == TRegDataType::rdInteger ? std::optional<qint32>(value->Integer) : std::nullopt;
}

std::optional<QByteArray> TRegistry::ReadBinaryData(const QString& name) const
{
    const std::optional<TRegValue> value = ReadValue(name);
    return value && value->Type == TRegDataType::rdBinary ? std::optional<QByteArray>(value->Bytes) : std::nullopt;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (!FOpen)
        return names;
    const THiveData data = Hive().Read();
    if (const TRegKeyData* key = data.FindKey(FCurrentPath))
        for (const TRegNamedValue& value : key->Values)
            names << value.Name;
    return names;
}

QStringList TRegistry::GetKeyNames() const
{
    return FOpen ? Hive().Read().SubkeyNames(FCurrentPath) : QStringList();
}

void TRegistry::WriteValue(const QString& name, const TRegValue& value)
{
    if (!FOpen)
        throw TRegistryError(QStringLiteral("No registry key is open."));
    // Bad names are refused before the hive is touched, with the same exception a failed write
    // raises.
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        throw TRegistryError(QStringLiteral("Invalid registry value name."));
    const bool written = Hive().Modify(
        [&](THiveData& data) {
            data.SetValue(FCurrentPath, name, value);
            return true;
        },
        &FLastError);
    if (!written) {
        FHives.NoteWriteFailure(FLastError);
        throw TRegistryError(FLastError);
    }
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (!FOpen)
        return false;
    bool existed = false;
    const bool written = Hive().Modify(
        [&](THiveData& data) {
            // The lambda reports a change only when a value was removed. The result is true only
            // when the write went through and the value existed.
            existed = data.DeleteValue(FCurrentPath, name);
            return existed;
        },
        &FLastError);
    return written && existed;
}

bool TRegistry::DeleteKey(const QString& path)
{
    const QString resolved = Resolve(path);
    bool existed = false;
    const bool written = Hive().Modify(
        [&](THiveData& data) {
            existed = data.DeleteKeyTree(resolved);
            return existed;
        },
        &FLastError);
    // Closes the open key when it was the deleted key or lay below it, compared without case. The
    // added backslash keeps a deleted "Soft" from closing an open "Software".
    if (written && existed && FOpen
        && (FCurrentPath.compare(resolved, Qt::CaseInsensitive) == 0
            || FCurrentPath.startsWith(resolved + QLatin1Char('\\'), Qt::CaseInsensitive)))
        CloseKey();
    return written && existed;
}

} // namespace orv
