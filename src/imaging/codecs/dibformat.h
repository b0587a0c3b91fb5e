#pragma once

#include "imaging/imagestatus.h"

#include <QByteArray>
#include <QImage>

namespace orv {

// Device-independent bitmaps: the BMP file format and the DIBs that metafiles embed.

/// The layout that a BMP file's headers declare.
struct TBmpLayout {
    int Width = 0;
    int Height = 0;        ///< rows, whichever way they are stored
    int BitsPerPixel = 0;
    bool HasAlpha = false; ///< 32-bit with an alpha mask
};

/// Checks a whole BMP file before Qt decodes it: sane dimensions, and pixel data that the file
/// really holds (offset + stride x height for plain bitmaps, a complete stream that stays
/// inside the picture for RLE4/RLE8). Qt's reader would show a truncated file's missing rows as
/// garbage and call it a success. A DIB without the "BM" file header counts as a BMP file whose
/// pixels follow the colour table.
TImageStatus CheckBmpFile(QByteArrayView file, TBmpLayout& layout);

/// The layout from the headers alone (the first bytes of the file), without the pixel checks.
TImageStatus ReadBmpLayout(QByteArrayView head, TBmpLayout& layout);

/// A file that CheckBmpFile() accepts, rewritten where Qt's reader would refuse it: the headers
/// of 16, 52, 56 and 64 bytes become the 40-byte one, top-down rows are turned bottom-up and a
/// bare DIB gets its file header. Files that Qt reads as they are stay as they are.
TImageStatus NormaliseBmpFile(const QByteArray& file, QByteArray& normal, TBmpLayout& layout);

/// Decodes a BMP file that CheckBmpFile() accepts.
TImageStatus DecodeBmpFile(const QByteArray& file, QImage& image);

/// A BMP file around a DIB's header (with its colour table) and its pixel bits.
QByteArray BmpFileFromDib(QByteArrayView header, QByteArrayView bits);

/// A DIB of a picture as 24-bit bottom-up BI_RGB: the BITMAPINFOHEADER and the bits.
struct TDib {
    QByteArray Header;
    QByteArray Bits;
};
TDib EncodeDib(const QImage& image);

} // namespace orv
