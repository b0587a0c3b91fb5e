/*
 * Converts a hive to and from .reg-style text: a header line, then a bracketed line for each key
 * with its values below it, then a closing end line. Serialize writes UTF-8 and writes each value
 * as a quoted string, a dword or a comma-separated hex list. Parse decodes UTF-8 or UTF-16LE,
 * joins wrapped hex lines, and replays key lines, key deletions and value lines into a THiveData.
 * Parse rejects the whole file at the first line it cannot read, with a reason naming the line,
 * and also when the end line is missing, which is how a truncated file is caught.
 */
#include "platform/registry/hiveformat.h"

#include <QStringDecoder>

namespace orv {

const char* const THiveFormat::Header = "Windows Registry Editor Version 5.00";
const char* const THiveFormat::EndLine = "; end of Orvella hive";

namespace {

QString Quoted(const QString& text)
{
    QString escaped = text;
    // Backslashes are doubled before quotes are escaped; the reverse order would also double the
    // backslash just added before each quote.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// Line breaks cannot stand inside a quoted string of this format, and a lone surrogate (a file
// name byte that is not UTF-8) would not survive the file's UTF-8; hex(1) is the same kind.
bool NeedsHexForm(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Any control character, including tab and line breaks, forces the hex form.
        if (c.unicode() < 0x20)
            return true;
        // A well-formed surrogate pair is stepped over as one character; any other surrogate
        // forces hex.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QByteArray Utf16Bytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        // Each UTF-16 unit is written low byte first, and two zero bytes end the string: "A" gives
        // 41,00,00,00.
        bytes.append(char(c.unicode() & 0xff));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

QString HexList(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        // Each byte prints as two lowercase hex digits, with commas between and no line wrapping:
        // 01,ff.
        out += QString::asprintf("%02x", quint8(bytes[i]));
    }
    return out;
}

QString DataText(const TRegValue& value)
{
    switch (value.Type) {
    case TRegDataType::rdString:
        return NeedsHexForm(value.Text) ? QLatin1String("hex(1):") + HexList(Utf16Bytes(value.Text))
                                                : Quoted(value.Text);
    case TRegDataType::rdExpandString:
        // Expandable strings always use hex(2), so their type survives a round trip.
        return QLatin1String("hex(2):") + HexList(Utf16Bytes(value.Text));
    case TRegDataType::rdInteger:
        // A negative integer prints as its two's-complement bits: -1 gives dword:ffffffff.
        return QString::asprintf("dword:%08x", quint32(value.Integer));
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
        break;
    }
    // Binary and unknown values both come out as plain hex:, so an unknown value reads back as
    // binary.
    return QLatin1String("hex:") + HexList(value.Bytes);
}

// ---- reading ----

void SetReason(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
}

struct TLineParser {
    QStringView Rest;

    // A quoted string with \\ and \" escapes; leaves Rest after the closing quote.
    std::optional<QString> QuotedText()
    {
        if (!Rest.startsWith(QLatin1Char('"')))
            return std::nullopt;
        QString text;
        for (qsizetype i = 1; i < Rest.size(); ++i) {
            const QChar c = Rest[i];
            // A backslash makes the next character literal. A backslash in the very last position
            // is kept as text, and the string then has no closing quote.
            if (c == QLatin1Char('\\') && i + 1 < Rest.size()) {
                text += Rest[++i];
            } else if (c == QLatin1Char('"')) {
                Rest = Rest.mid(i + 1);
                return text;
            } else {
                text += c;
            }
        }
        return std::nullopt;
    }
};

std::optional<QByteArray> ParseHexList(QStringView text)
{
    QByteArray bytes;
    // Spaces and tabs are ignored, and an empty list such as "hex:" gives zero bytes.
    const QString compact = text.toString().remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    if (compact.isEmpty())
        return bytes;
    for (const QString& part : compact.split(QLatin1Char(','))) {
        bool ok = false;
        const uint byte = part.toUInt(&ok, 16);
        // Each item must be one or two hex digits; an empty item, as in "01,,02", does not convert
        // and rejects the list.
        if (!ok || part.size() > 2 || byte > 0xff)
            return std::nullopt;
        bytes.append(char(byte));
    }
    return bytes;
}

QString TextFromUtf16(const QByteArray& bytes)
{
    QString text;
    // Bytes pair up little-endian, and an odd final byte is dropped.
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(ushort(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    // Only the terminator goes: a value may end in zero characters of its own.
    if (text.endsWith(QChar(0)))
        text.chop(1);
    return text;
}

std::optional<TRegValue> ParseData(QStringView data)
{
    if (data.startsWith(QLatin1Char('"'))) {
        TLineParser parser{data};
        const std::optional<QString> text = parser.QuotedText();
        if (!text || !parser.Rest.trimmed().isEmpty())
            return std::nullopt;
        return TRegValue::String(*text);
    }
    if (data.startsWith(QLatin1String("dword:"))) {
        const QStringView digits = data.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        // At most eight hex digits are accepted, so the number fits 32 bits, and dword:ffffffff
        // reads back as -1.
        if (!ok || digits.size() > 8)
            return std::nullopt;
        return TRegValue::Int(qint32(number));
    }
    // kind starts at 3 for plain hex:; the switch below treats it as binary, like every kind other
    // than 1, 2 and 4.
    int kind = 3;
    QStringView list;
    if (data.startsWith(QLatin1String("hex:"))) {
        list = data.mid(4);
    } else if (data.startsWith(QLatin1String("hex(")) && data.indexOf(QLatin1String("):")) > 4) {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        bool ok = false;
        kind = data.mid(4, close - 4).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        list = data.mid(close + 2);
    } else {
        return std::nullopt;
    }
    const std::optional<QByteArray> bytes = ParseHexList(list);
    if (!bytes)
        return std::nullopt;
    switch (kind) {
    case 1:
        return TRegValue::String(TextFromUtf16(*bytes));
    case 2:
        return TRegValue::ExpandString(TextFromUtf16(*bytes));
    case 4:
        if (bytes->size() != 4)
            return std::nullopt;
        // The four bytes are little-endian, so 78,56,34,12 gives 0x12345678; the top byte is
        // widened to unsigned before the shift by 24.
        return TRegValue::Int(qint32(quint8((*bytes)[0]) | quint8((*bytes)[1]) << 8 | quint8((*bytes)[2]) << 16
                                     | quint32(quint8((*bytes)[3])) << 24));
    default:
        return TRegValue::Binary(*bytes);
    }
}

std::optional<QString> DecodeText(const QByteArray& bytes)
{
    // A UTF-16LE byte order mark selects UTF-16LE; anything else must be UTF-8, with or without
    // its own mark.
    if (bytes.startsWith("\xff\xfe")) {
        auto decoder = QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes.mid(2));
        // The decoder lets a lone surrogate through, which no UTF-8 write could give back.
        if (decoder.hasError() || !text.isValidUtf16())
            return std::nullopt;
        return text;
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Joins hex lists that were wrapped with a trailing ",\" onto their first line.
QStringList LogicalLines(const QString& text)
{
    QStringList lines;
    QString pending;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A continuation is trimmed and appended to the pending text, which ends in its comma:
        // "hex:01,\" followed by "  02" gives "hex:01,02".
        if (!pending.isEmpty())
            line = pending + line.trimmed();
        const QString trimmed = line.trimmed();
        if (trimmed.endsWith(QLatin1String(",\\"))) {
            // chopped(1) drops only the backslash and keeps the comma before the next bytes.
            pending = trimmed.chopped(1);
            continue;
        }
        pending.clear();
        lines << line;
    }
    if (!pending.isEmpty())
        lines << pending; // a continuation that never ended: the value line fails to parse
    return lines;
}

} // namespace

QByteArray THiveFormat::Serialize(const THiveData& data, TRegRoot root)
{
    QString text = QLatin1String(Header) + QLatin1Char('\n');
    const QString rootName = RootName(root);
    for (const TRegKeyData& key : data.Keys()) {
        // The root's own entry (empty path) is not written, so every key line names a subkey.
        if (key.Path.isEmpty())
            continue;
        // A blank line comes before each key, and Keys() supplies parents before children.
        text += QLatin1String("\n[") + rootName + QLatin1Char('\\') + key.Path + QLatin1String("]\n");
        for (const TRegNamedValue& value : key.Values) {
            // An empty value name is the key's default value and is written as @.
            text += value.Name.isEmpty() ? QStringLiteral("@") : Quoted(value.Name);
            text += QLatin1Char('=') + DataText(value.Value) + QLatin1Char('\n');
        }
    }
    text += QLatin1Char('\n') + QLatin1String(EndLine) + QLatin1Char('\n');
    // The output is UTF-8 without a byte order mark, which DecodeText reads back through its UTF-8
    // branch.
    return text.toUtf8();
}

std::optional<THiveData> THiveFormat::Parse(const QByteArray& bytes, TRegRoot root, QString* reason)
{
    const std::optional<QString> text = DecodeText(bytes);
    if (!text) {
        SetReason(reason, QStringLiteral("the file is not valid text"));
        return std::nullopt;
    }
    const QString rootPrefix = RootName(root) + QLatin1Char('\\');
    THiveData data;
    bool headerSeen = false;
    bool endSeen = false;
    std::optional<QString> currentKey; // nullopt before any key, or inside a deleted key
    bool insideDeletedKey = false;
    // Counts logical lines, so after a wrapped hex list it is lower than the physical line number.
    int lineNumber = 0;
    for (const QString& rawLine : LogicalLines(*text)) {
        ++lineNumber;
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        const auto bad = [&](const char* why) {
            SetReason(reason, QStringLiteral("line %1: %2").arg(lineNumber).arg(QLatin1String(why)));
            return std::nullopt;
        };
        // Any non-empty line after the end line rejects the file.
        if (endSeen)
            return bad("text after the end line");
        // The header must be the first non-empty line.
        if (!headerSeen) {
            if (line != QLatin1String(Header))
                return bad("missing header");
            headerSeen = true;
            continue;
        }
        // The end line begins with ';', so it has to be matched before comment lines are skipped.
        if (line == QLatin1String(EndLine)) {
            endSeen = true;
            continue;
        }
        if (line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return bad("unclosed key line");
            QString path = line.mid(1, line.size() - 2);
            const bool deletion = path.startsWith(QLatin1Char('-'));
            if (deletion)
                path.remove(0, 1);
            // The root name is matched case-insensitively and must name this file's root.
            if (!path.startsWith(rootPrefix, Qt::CaseInsensitive))
                return bad("key of another root");
            path = THiveData::NormalPath(path.mid(rootPrefix.size()));
            if (path.isEmpty())
                return bad("empty key path");
            // Values after a deletion line are skipped until the next key line.
            insideDeletedKey = deletion;
            if (deletion) {
                data.DeleteKeyTree(path);
                currentKey.reset();
            } else {
                // A key line creates the key even when no values follow it.
                data.EnsureKey(path);
                currentKey = path;
            }
            continue;
        }
        if (insideDeletedKey)
            continue;
        if (!currentKey)
            return bad("value outside a key");
        TLineParser parser{QStringView(line)};
        QString name;
        if (parser.Rest.startsWith(QLatin1Char('@'))) {
            parser.Rest = parser.Rest.mid(1);
        } else {
            const std::optional<QString> quoted = parser.QuotedText();
            if (!quoted)
                return bad("malformed value name");
            name = *quoted;
        }
        parser.Rest = parser.Rest.trimmed();
        if (!parser.Rest.startsWith(QLatin1Char('=')))
            return bad("missing '='");
        const QStringView dataText = parser.Rest.mid(1).trimmed();
        // Data of "-" deletes the value instead of setting it; deleting a value that is absent is
        // not an error.
        if (dataText == QLatin1String("-")) {
            data.DeleteValue(*currentKey, name);
            continue;
        }
        const std::optional<TRegValue> value = ParseData(dataText);
        if (!value)
            return bad("malformed value data");
        // A repeated name overwrites the earlier value and keeps the first spelling.
        data.SetValue(*currentKey, name, *value);
    }
    // Reached only when every line was blank, as in a zero-length file.
    if (!headerSeen) {
        SetReason(reason, QStringLiteral("the file is empty"));
        return std::nullopt;
    }
    if (!endSeen) {
        SetReason(reason, QStringLiteral("the file ends before its end line"));
        return std::nullopt;
    }
    return data;
}

QString RootName(TRegRoot root)
{
    // Every root other than CurrentUser maps to HKEY_CLASSES_ROOT.
    return root == TRegRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER") : QStringLiteral("HKEY_CLASSES_ROOT");
}

} // namespace orv
