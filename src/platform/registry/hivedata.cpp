/*
 * Keeps one registry root in a map from case-folded path to key data, and each key keeps the
 * spelling it was first created with. Every lookup normalises and folds the path first, so
 * "\Software\X\" and "software\x" reach the same entry. Value names are matched case-insensitively
 * by a linear scan of the key's values.
 */
#include "platform/registry/hivedata.h"

namespace orv {

QString THiveData::NormalPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool THiveData::HasKey(const QString& path) const
{
    return FindKey(path) != nullptr;
}

const TRegKeyData* THiveData::FindKey(const QString& path) const
{
    const auto it = FKeys.constFind(Fold(NormalPath(path)));
    return it == FKeys.cend() ? nullptr : &it.value();
}

TRegKeyData& THiveData::EnsureKey(const QString& path)
{
    // Every missing ancestor is created too: for "A\B" the loop visits "A" and then "A\B", and
    // stores a prefix in the spelling given here only when it is new.
    const QStringList parts = NormalPath(path).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QString prefix;
    TRegKeyData* key = nullptr;
    for (const QString& part : parts) {
        prefix = prefix.isEmpty() ? part : prefix + QLatin1Char('\\') + part;
        const QString folded = Fold(prefix);
        auto it = FKeys.find(folded);
        if (it == FKeys.end())
            it = FKeys.insert(folded, TRegKeyData{prefix, {}});
        key = &it.value();
    }
    if (!key) // the root itself holds no values in our hives
        return FKeys[QString()];
    return *key;
}

bool THiveData::DeleteKeyTree(const QString& path)
{
    const QString folded = Fold(NormalPath(path));
    // The root (an empty path) is never removed as a tree.
    if (folded.isEmpty() || !FKeys.contains(folded))
        return false;
    // The trailing backslash keeps "ab" from counting as a child of "a".
    const QString childPrefix = folded + QLatin1Char('\\');
    for (auto it = FKeys.begin(); it != FKeys.end();) {
        if (it.key() == folded || it.key().startsWith(childPrefix))
            it = FKeys.erase(it);
        else
            ++it;
    }
    return true;
}

QStringList THiveData::SubkeyNames(const QString& path) const
{
    const QString folded = Fold(NormalPath(path));
    const QString childPrefix = folded.isEmpty() ? QString() : folded + QLatin1Char('\\');
    QStringList names;
    for (auto it = FKeys.cbegin(); it != FKeys.cend(); ++it) {
        // A key is a direct child when nothing after the prefix holds another backslash. For the
        // root the empty prefix matches every key, so "a" is listed and "a\b" is not.
        if (it.key().isEmpty() || !it.key().startsWith(childPrefix) || it.key() == folded)
            continue;
        if (!it.key().mid(childPrefix.size()).contains(QLatin1Char('\\')))
            names << it.value().Path.section(QLatin1Char('\\'), -1);
    }
    return names;
}

const TRegValue* THiveData::FindValue(const QString& path, const QString& name) const
{
    const TRegKeyData* key = FindKey(path);
    if (!key)
        return nullptr;
    for (const TRegNamedValue& value : key->Values)
        if (value.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &value.Value;
    return nullptr;
}

void THiveData::SetValue(const QString& path, const QString& name, const TRegValue& value)
{
    TRegKeyData& key = EnsureKey(path);
    for (TRegNamedValue& existing : key.Values) {
        if (existing.Name.compare(name, Qt::CaseInsensitive) == 0) {
            existing.Value = value;
            return;
        }
    }
    // A new name is appended, so values keep the order they were written in.
    key.Values.append({name, value});
}

bool THiveData::DeleteValue(const QString& path, const QString& name)
{
    auto it = FKeys.find(Fold(NormalPath(path)));
    if (it == FKeys.end())
        return false;
    return it->Values.removeIf([&](const TRegNamedValue& v) {
        return v.Name.compare(name, Qt::CaseInsensitive) == 0;
    }) > 0;
}

} // namespace orv
