#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace orv {

/// The registry roots that Orvella keeps.
enum class TRegRoot { CurrentUser, ClassesRoot };

/// Value kinds, numbered as the settings store's WriteRegistryValue takes them.
enum class TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

/// One typed registry value. Text kinds use Text, rdInteger uses Integer, rdBinary uses Bytes.
struct TRegValue {
    TRegDataType Type = TRegDataType::rdUnknown;
    QString Text;
    qint32 Integer = 0;
    QByteArray Bytes;

    static TRegValue String(const QString& text) { return {TRegDataType::rdString, text, 0, {}}; }
    static TRegValue ExpandString(const QString& text) { return {TRegDataType::rdExpandString, text, 0, {}}; }
    static TRegValue Int(qint32 value) { return {TRegDataType::rdInteger, {}, value, {}}; }
    static TRegValue Binary(const QByteArray& bytes) { return {TRegDataType::rdBinary, {}, 0, bytes}; }

    bool IsText() const { return Type == TRegDataType::rdString || Type == TRegDataType::rdExpandString; }
    bool operator==(const TRegValue&) const = default;
};

/// The export-format name of a root ("HKEY_CURRENT_USER").
QString RootName(TRegRoot root);

} // namespace orv
