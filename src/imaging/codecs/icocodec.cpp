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

// Each entry of the file as a file of its own (the directory of that entry alone, its data behind
// it); nothing when the directory itself is damaged.
QList<QByteArray> SplitEntries(const QByteArray& file, TImageStatus& status, const QString& format)
{
    TByteReader reader(file);
    reader.Skip(4);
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
        if (size == 0 || offset > quint64(file.size()) || size > quint64(file.size()) - offset)
            continue;
        TByteWriter single;
        single.Bytes(QByteArrayView(file).first(4));
        single.U16(1);
        single.Bytes(entry.first(12));
        single.U32(DirectorySize + EntrySize);
        single.Bytes(QByteArrayView(file).sliced(offset, size));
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
