/*
 * Entry points for loading and saving pictures, by path or by device. Reads choose a codec from
 * the standard registry by extension and first bytes, then hand the open device to one codec
 * method. Saves choose a codec by the path's extension, encode into memory, and replace the file
 * only when encoding and writing both succeed. The codec may then touch up the saved file.
 */
#include "imaging/imageio.h"

#include "core/filereplace.h"
#include "core/filetypes.h"
#include "core/nativefilename.h"

#include <QFile>
#include <QBuffer>

namespace orv {

namespace {

QString NotSupportedText(const QString& name)
{
    return QStringLiteral("%1 is not in a supported image format.").arg(name);
}

// The codec of the extension unless the content plainly belongs to another format: a match by
// plausibility alone (no signature) does not count against the extension.
const TImageCodec* ChooseReader(QIODevice& in, const QString& extHint)
{
    const TCodecRegistry& registry = TCodecRegistry::Standard();
    // peek does not consume the bytes, so the codec still reads from the start.
    const QByteArray head = in.peek(64);
    // The extension comes first: if its codec also recognises the bytes, it wins even if another
    // codec would too.
    const TImageCodec* byExtension = registry.ForExtension(ExtractFileExtLower(extHint));
    if (byExtension && byExtension->Sniff(head))
        return byExtension;
    const TImageCodec* byContent = registry.ForContent(head);
    // A codec found by content overrides the extension only if it has a signature, or if no codec
    // matches the extension. A .jpg holding bytes whose signature another codec recognises goes to
    // that codec.
    if (byContent && (byContent->HasSignature() || !byExtension))
        return byContent;
    // Null when neither the extension nor the content names a codec.
    return byExtension;
}

TImageStatus OpenForReading(QFile& file, const QString& path)
{
    QString error;
    if (!OpenFileForReading(file, path, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot open %1: %2").arg(path, error));
    return TImageStatus::Ok();
}

// Opens the file and hands it to the codec that reads it.
template <typename ReadFn>
TImageStatus WithReader(const QString& path, ReadFn read)
{
    QFile file;
    if (TImageStatus opened = OpenForReading(file, path); !opened)
        return opened;
    const TImageCodec* codec = ChooseReader(file, path);
    if (!codec)
        return TImageStatus::Failed(NotSupportedText(path));
    // The file stays open while read runs and closes when the QFile leaves scope.
    return read(*codec, file);
}

// Encodes into memory, then puts the bytes in place of the file in one go. A buffered file on a
// full disk can look written until it is flushed or synced; ReplaceFileContents checks both, so
// a failure never replaces the old file.
template <typename WriteFn>
TImageStatus WriteReplacing(const QString& path, WriteFn write)
{
    QByteArray encoded;
    {
        // The buffer lives in its own scope, so it is closed before encoded is used.
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        if (const TImageStatus status = write(buffer); !status)
            return status;
    }
    QString error;
    bool created = false;
    if (!ReplaceFileContents(path, encoded, &error, &created))
        return TImageStatus::Failed((created ? QStringLiteral("Cannot write %1: %2") : QStringLiteral("Cannot create %1: %2"))
                                        .arg(path, error));
    return TImageStatus::Ok();
}

TImageStatus CannotSaveAs(const QString& ext)
{
    return TImageStatus::Failed(QStringLiteral("Pictures cannot be saved as %1 files.").arg(ext));
}

} // namespace

TImageStatus LoadPicture(QIODevice& in, const QString& extHint, int frameIndex, TPicture& picture,
                         const TProgress& progress)
{
    const TImageCodec* codec = ChooseReader(in, extHint);
    if (!codec)
        return TImageStatus::Failed(NotSupportedText(extHint));
    return codec->Read(in, frameIndex, picture, progress);
}

TImageStatus LoadPicture(const QString& path, int frameIndex, TPicture& picture, const TProgress& progress)
{
    QFile file;
    if (TImageStatus opened = OpenForReading(file, path); !opened)
        return opened;
    // path serves as the extension hint; ChooseReader extracts the extension from it.
    return LoadPicture(file, path, frameIndex, picture, progress);
}

TImageStatus ReadPictureHeader(const QString& path, TIOParams& params)
{
    return WithReader(path, [&](const TImageCodec& codec, QIODevice& in) { return codec.ReadHeader(in, params); });
}

TImageStatus LoadReducedPicture(const QString& path, int minSide, TPicture& picture)
{
    return WithReader(path, [&](const TImageCodec& codec, QIODevice& in) {
        return codec.ReadReduced(in, minSide, picture);
    });
}

TImageStatus LoadScreenSizePicture(const QString& path, QSize view, TPicture& picture)
{
    return WithReader(path, [&](const TImageCodec& codec, QIODevice& in) {
        return codec.ReadScreenSize(in, view, picture);
    });
}

TImageStatus LoadFrames(const QString& path, TFrameList& frames, const TProgress& progress)
{
    return WithReader(path, [&](const TImageCodec& codec, QIODevice& in) { return codec.ReadFrames(in, frames, progress); });
}

TImageStatus SavePicture(const QString& path, const TPicture& picture, const TProgress& progress)
{
    // A single picture, with no frames and no file to take metadata from.
    return SaveFile(path, TSaveJob{picture, {}, {}}, progress);
}

TImageStatus SaveFrames(const QString& path, const TFrameList& frames, const TProgress& progress)
{
    const QString ext = ExtractFileExtLower(path);
    const TImageCodec* codec = TCodecRegistry::Standard().ForWriting(ext);
    // Checked here because WriteFile would otherwise quietly write only the first frame.
    if (!codec || !codec->CanWriteFrames())
        return TImageStatus::Failed(QStringLiteral("%1 files cannot hold several frames.").arg(ext));
    // The first frame serves as the picture. An empty list gives an empty TPicture, which
    // WriteFile then writes, since Frames is empty too.
    return SaveFile(path, TSaveJob{frames.isEmpty() ? TPicture() : frames.first(), frames, {}}, progress);
}

TImageStatus SaveFile(const QString& path, const TSaveJob& job, const TProgress& progress)
{
    const QString ext = ExtractFileExtLower(path);
    const TImageCodec* codec = TCodecRegistry::Standard().ForWriting(ext);
    if (!codec)
        return CannotSaveAs(ext);
    const TImageStatus saved = WriteReplacing(path, [&](QIODevice& out) { return codec->WriteFile(out, ext, job, progress); });
    // AfterSave runs only once the file has been replaced, and its outcome is not reported.
    if (saved)
        codec->AfterSave(path, job);
    return saved;
}

TImageStatus WritePictureIptc(const QString& path, const QList<TIptcItem>& items)
{
    // The codec is chosen by the file's extension and contents, as for reading. The device is
    // unused, and the codec writes by path while the file is still open for reading.
    return WithReader(path, [&](const TImageCodec& codec, QIODevice&) { return codec.WriteIptc(path, items); });
}

} // namespace orv
