#include "imaging/codecs/icocodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/bytewriter.h"
#include "imaging/codecs/codecstatus.h"

#include <QBuffer>

namespace orv {

namespace {

constexpr int DirectorySize = 6;
constexpr int EntrySize = 16;
// A file of more entries than this is taken as damaged.
constexpr int MaxEntries = 1024;

bool StartsWithBytes(const QByteArray& head, const char* bytes, int size)
{
    return head.size() >= size && std::equal(bytes, bytes + size, head.constData());
}

// Qt takes an entry's size from the directory and needs the AND mask whole. The bitmap's own
// header wins over the directory (width, height, and for icons the bit count), and a mask that
// the file lacks in part is taken as opaque, as other readers take it. PNG entries stay as they are.
void NormaliseBitmap(QByteArray& entry, QByteArray& bitmap, bool isIcon)
{
    TByteReader header(bitmap);
    const quint32 headerSize = header.U32();
    const qint32 width = header.I32();
    const qint32 height = header.I32() / 2;
    header.Skip(2);
    const int bits = header.U16();
    const quint32 compression = header.U32();
    header.Skip(12);
    const quint32 coloursUsed = header.U32();
    if (!header.Ok() || headerSize < 40 || headerSize > 4096 || width <= 0 || width > 256 || height <= 0
        || height > 256 || compression != 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return;
    entry[0] = char(width == 256 ? 0 : width);
    entry[1] = char(height == 256 ? 0 : height);
    if (isIcon) {
        entry[4] = 1;
        entry[5] = 0;
        entry[6] = char(bits);
        entry[7] = 0;
    }
    const qint64 colours = bits > 8 ? 0 : coloursUsed != 0 ? coloursUsed : 1 << bits;
    const qint64 colourRows = qint64((width * bits + 31) / 32) * 4 * height;
    const qint64 maskRows = qint64((width + 31) / 32) * 4 * height;
    const qint64 pixelsEnd = headerSize + colours * 4 + colourRows;
    if (bitmap.size() >= pixelsEnd && bitmap.size() < pixelsEnd + maskRows)
        bitmap.append(QByteArray(pixelsEnd + maskRows - bitmap.size(), '\0'));
}

// Each entry of the file as a file of its own (the directory of that entry alone, its data behind
// it); nothing when the directory itself is damaged.
QList<QByteArray> SplitEntries(const QByteArray& file, TImageStatus& status, const QString& format)
{
    TByteReader reader(file);
    reader.Skip(2);
    const bool isIcon = reader.U16() == 1;
    const int count = reader.U16();
    if (!reader.Ok() || count == 0 || count > MaxEntries) {
        status = CorruptPicture(format, QStringLiteral("its list of pictures is damaged"));
        return {};
    }
    QList<QByteArray> entries;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView entry = reader.Bytes(EntrySize);
        if (!reader.Ok())
            break;
        TByteReader fields(entry, 8);
        const quint32 size = fields.U32();
        const quint32 offset = fields.U32();
        if (size == 0 || offset >= quint64(file.size()))
            continue;
        // A size stated past the end is taken up to the end, as other readers take it.
        QByteArray data = file.sliced(offset, std::min<qint64>(size, file.size() - offset));
        QByteArray fixedEntry = entry.first(8).toByteArray();
        NormaliseBitmap(fixedEntry, data, isIcon);
        TByteWriter single;
        single.Bytes(QByteArrayView(file).first(4));
        single.U16(1);
        single.Bytes(fixedEntry);
        single.U32(quint32(data.size()));
        single.U32(DirectorySize + EntrySize);
        single.Bytes(data);
        entries.append(single.Data());
    }
    if (entries.isEmpty())
        status = CorruptPicture(format, QStringLiteral("none of its pictures lies within the file"));
    return entries;
}

} // namespace

TIcoCodec::TIcoCodec(TKind kind)
    : TQtImageCodec(kind == TKind::Icon
                        ? TFormatInfo{QStringLiteral("ICO"), "ico", {".ico"}, {},
                                      [](const QByteArray& head) { return StartsWithBytes(head, "\0\0\1\0", 4); }}
                        : TFormatInfo{QStringLiteral("CUR"), "cur", {".cur"}, {},
                                      [](const QByteArray& head) { return StartsWithBytes(head, "\0\0\2\0", 4); }})
{
}

TImageStatus TIcoCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    // Which entries count is known only once they are decoded; icons are small.
    TPicture first;
    if (TImageStatus status = Read(in, 0, first, {}); !status)
        return status;
    params = first.Params;
    return TImageStatus::Ok();
}

TImageStatus TIcoCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    TImageStatus status = TImageStatus::Ok();
    const QList<QByteArray> entries = SplitEntries(PeekRest(in), status, Name());
    if (!status)
        return status;
    // Only the readable entries count, so frame i is the i-th of those.
    TImageStatus firstFailure = TImageStatus::Ok();
    int readable = 0;
    int count = 0;
    TPicture chosen;
    for (const QByteArray& entry : entries) {
        QByteArray bytes = entry;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TPicture decoded;
        const TImageStatus read = TQtImageCodec::Read(buffer, 0, decoded, {});
        if (!read) {
            if (firstFailure)
                firstFailure = read;
            continue;
        }
        if (readable++ == frameIndex)
            chosen = std::move(decoded);
        ++count;
    }
    if (count == 0)
        return firstFailure ? CorruptPicture(Name(), QStringLiteral("it holds no picture")) : firstFailure;
    if (chosen.Image.isNull())
        return NoSuchFrame(frameIndex);
    chosen.Params.ImageIndex = frameIndex;
    chosen.Params.ImageCount = count;
    picture = std::move(chosen);
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
