/*
 * Adapts the WMF and EMF players to the codec interface. Each read takes the rest of the input
 * with PeekRest and hands it to the player that FKind selects. It then turns the player's size or
 * bitmap into TIOParams with fixed values. Writing goes the other way: WriteEmfBitmap or
 * WriteWmfBitmap builds the whole file in memory, and one write call sends it out.
 */
#include "imaging/codecs/metafilecodec.h"

#include "imaging/codecs/bytereader.h"
#include "imaging/codecs/codecstatus.h"
#include "imaging/codecs/metafile/emfplayer.h"
#include "imaging/codecs/metafile/metafilewriter.h"
#include "imaging/codecs/metafile/wmfplayer.h"

#include <QIODevice>

namespace orv {

namespace {

// Only the size comes from the file. The other values describe the played bitmap, which has no
// alpha and whose size the WMF player reckons at 96 dpi.
void FillParams(const QString& name, QSize size, TIOParams& params)
{
    params.Format = name;
    params.Width = size.width();
    params.Height = size.height();
    params.BitsPerPixel = 24;
    params.HasAlpha = false;
    params.ImageCount = 1;
    params.DpiX = params.DpiY = 96;
}

// Runs the operation on the player of the codec's kind.
template <typename Operation>
TImageStatus WithPlayer(TMetafileCodec::TKind kind, QByteArrayView file, Operation operation)
{
    // Any kind other than Emf falls through to the WMF player. The player lives only for this
    // call, so operation must not keep a reference to it.
    if (kind == TMetafileCodec::TKind::Emf) {
        TEmfPlayer player(file);
        return operation(player);
    }
    TWmfPlayer player(file);
    return operation(player);
}

} // namespace

QString TMetafileCodec::Name() const
{
    return FKind == TKind::Emf ? QStringLiteral("EMF") : QStringLiteral("WMF");
}

QStringList TMetafileCodec::Extensions() const
{
    return {FKind == TKind::Emf ? QStringLiteral(".emf") : QStringLiteral(".wmf")};
}

bool TMetafileCodec::Sniff(const QByteArray& head) const
{
    return FKind == TKind::Emf ? TEmfPlayer::Sniff(head) : TWmfPlayer::Sniff(head);
}

TImageStatus TMetafileCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    const QByteArray file = PeekRest(in);
    QSize size;
    if (TImageStatus status = WithPlayer(FKind, file, [&](auto& player) { return player.ReadHeader(size); }); !status)
        return status;
    FillParams(Name(), size, params);
    return TImageStatus::Ok();
}

TImageStatus TMetafileCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    // A metafile gives one picture, so frame 0 is the only valid index.
    if (frameIndex != 0)
        return NoSuchFrame(frameIndex);
    const QByteArray file = PeekRest(in);
    QImage image;
    if (TImageStatus status = WithPlayer(FKind, file, [&](auto& player) { return player.Play(image, progress); }); !status)
        return status;
    // The parameters are filled from the played image's size, so Read does not depend on an
    // earlier ReadHeader call.
    FillParams(Name(), image.size(), picture.Params);
    picture.Image = std::move(image);
    progress.Step(100);
    return TImageStatus::Ok();
}

TImageStatus TMetafileCodec::Write(QIODevice& out, const QString&, const TPicture& picture, const TProgress& progress) const
{
    if (picture.Image.isNull())
        return NothingToSave();
    QByteArray file;
    if (FKind == TKind::Emf)
        file = WriteEmfBitmap(picture.Image);
    else if (TImageStatus status = WriteWmfBitmap(picture.Image, file); !status)
        return status;
    // A short write counts as failure, with the device's error text.
    if (out.write(file) != file.size())
        return TImageStatus::Failed(QStringLiteral("The %1 picture cannot be written: %2").arg(Name(), out.errorString()));
    progress.Step(100);
    return TImageStatus::Ok();
}

} // namespace orv
