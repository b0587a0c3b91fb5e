/*
 * Turns JPEG files by TurboJPEG's lossless transform. SaveJpegTurned reads the source and learns
 * its EXIF orientation and progressive coding through the JPEG codec's header read. It joins that
 * orientation with the edits into one turn, has TransformJpeg do it, resets the metadata
 * orientation and replaces the target. Every step but the final write returns std::nullopt on
 * failure, so the caller encodes the picture anew.
 */
#include "imaging/codecs/jpeglossless.h"

#include "core/filereplace.h"
#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "imaging/codecs/jpegcodec.h"
#include "imaging/metadata/jpegmetadata.h"

#include <QBuffer>
#include <QFile>

#include <turbojpeg.h>

namespace orv {

namespace {

// TurboJPEG's operation for each EXIF orientation number, 1 to 8.
constexpr int TransformOps[8] = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180,     TJXOP_VFLIP,
                                 TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

// Owns a TurboJPEG transform handle, which is null when initialisation fails; copying is deleted
// so one handle is never destroyed twice.
class TTransformer {
public:
    TTransformer() : FHandle(tjInitTransform()) {}
    ~TTransformer()
    {
        if (FHandle)
            tjDestroy(FHandle);
    }
    TTransformer(const TTransformer&) = delete;
    TTransformer& operator=(const TTransformer&) = delete;

    tjhandle Handle() const { return FHandle; }
    QString Error() const { return QString::fromLocal8Bit(tjGetErrorStr2(FHandle)); }

private:
    tjhandle FHandle;
};

} // namespace

TImageStatus TransformJpeg(const QByteArray& jpeg, TOrientation turn, bool progressive, QByteArray& turned)
{
    TTransformer transformer;
    if (!transformer.Handle())
        return TImageStatus::Failed(QStringLiteral("The JPEG transform cannot start."));
    tjtransform transform = {};
    // The table is indexed by EXIF number minus one, so Exif() must be 1 to 8; orientation 6, for
    // example, picks index 5, TJXOP_ROT90.
    transform.op = TransformOps[turn.Exif() - 1];
    // TJXOPT_PERFECT makes the transform fail rather than trim partial edge blocks, and that
    // failure is what sends SaveJpegTurned's caller to re-encode.
    transform.options = TJXOPT_PERFECT | (progressive ? TJXOPT_PROGRESSIVE : 0);
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // A warning means damaged data, which a transform would pass on as if it were whole.
    const int result = tjTransform(transformer.Handle(), reinterpret_cast<const unsigned char*>(jpeg.constData()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &output, &outputSize, &transform,
                                   TJFLAG_STOPONWARNING);
    if (result != 0 || !output) {
        tjFree(output);
        return TImageStatus::Failed(QStringLiteral("The JPEG picture cannot be turned without loss: %1").arg(transformer.Error()));
    }
    // The bytes are copied out because tjTransform allocated the buffer and it must be released
    // with tjFree.
    turned = QByteArray(reinterpret_cast<const char*>(output), qsizetype(outputSize));
    tjFree(output);
    return TImageStatus::Ok();
}

std::optional<TImageStatus> SaveJpegTurned(const QString& source, TOrientation edits, const QString& target)
{
    const TJpegCodec codec;
    if (!codec.Extensions().contains(ExtractFileExtLower(target)))
        return std::nullopt;
    QByteArray original;
    {
        QFile file;
        if (!OpenFileForReading(file, source))
            return std::nullopt;
        original = file.readAll();
    }
    TIOParams params;
    {
        QBuffer buffer(&original);
        buffer.open(QIODevice::ReadOnly);
        if (!codec.ReadHeader(buffer, params))
            return std::nullopt;
    }
    const TOrientation turn = TOrientation::FromExif(params.Orientation).Then(edits);
    QByteArray turned;
    if (!TransformJpeg(original, turn, params.JpegProgressive, turned) || !MakeJpegMetadataUpright(turned))
        return std::nullopt;
    QString error;
    if (!ReplaceFileContents(target, turned, &error))
        return TImageStatus::Failed(QStringLiteral("Cannot write %1: %2").arg(target, error));
    return TImageStatus::Ok();
}

} // namespace orv
