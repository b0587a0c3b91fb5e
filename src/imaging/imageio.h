#pragma once

#include "imaging/codecregistry.h"

class QIODevice;

namespace orv {

// Loading and saving by extension through the standard codec table.

/// Loads one frame of a file with the codec of its extension, or of its content when the
/// extension lies.
TImageStatus LoadPicture(const QString& path, int frameIndex, TPicture& picture, const TProgress& progress = {});
TImageStatus LoadPicture(QIODevice& in, const QString& extHint, int frameIndex, TPicture& picture,
                         const TProgress& progress = {});

/// The header parameters (dimensions, frame count, ...) without decoding pixels.
TImageStatus ReadPictureHeader(const QString& path, TIOParams& params);

/// Every frame (page) of a file in order, read in one go where the format allows; frames that
/// fail to read are left out.
TImageStatus LoadFrames(const QString& path, TFrameList& frames, const TProgress& progress = {});

/// A cheaper decode for previews whose sides are at least minSide where the picture is that big.
TImageStatus LoadReducedPicture(const QString& path, int minSide, TPicture& picture);

/// A stand-in decode for a view of size view (see TImageCodec::ReadScreenSize); picture.Image
/// stays empty when the full picture is to be read instead.
TImageStatus LoadScreenSizePicture(const QString& path, QSize view, TPicture& picture);

/// Saves one picture in the format of the path's extension, with the picture's parameters. The
/// file is replaced only when the whole picture was written.
TImageStatus SavePicture(const QString& path, const TPicture& picture, const TProgress& progress = {});
/// Saves every frame into one file (GIF frames, TIFF pages), reporting progress per frame.
TImageStatus SaveFrames(const QString& path, const TFrameList& frames, const TProgress& progress = {});
/// The one write of a save: the codec of the path's extension writes the whole file
/// (TImageCodec::WriteFile()), which then replaces the old one in a single step and gets the
/// codec's touch-up.
TImageStatus SaveFile(const QString& path, const TSaveJob& job, const TProgress& progress = {});

/// Replaces the IPTC data of a picture file in place, with the codec of its content.
TImageStatus WritePictureIptc(const QString& path, const QList<TIptcItem>& items);

} // namespace orv
