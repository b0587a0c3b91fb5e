// The reduced JPEG read that thumbnails take: at 1/8 a progressive file is decoded from its first
// (DC) scan by our own scan decoder instead of libjpeg.

#include "fuzzload.h"

#include "imaging/imagecodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orv::FuzzLoad(data, size, ".jpg");
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const orv::TImageCodec* codec = orv::TCodecRegistry::Standard().ForExtension(QStringLiteral(".jpg"));
    orv::TPicture picture;
    // A side of one pixel asks for the smallest scale, 1/8.
    codec->ReadReduced(buffer, 1, picture);
    return 0;
}
