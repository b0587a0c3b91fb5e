#pragma once

#include "imaging/imagestatus.h"

#include <QImage>

#include <cstdio>
#include <functional>
#include <jpeglib.h>

namespace orv {

/// The picture at 1/8 scale straight from the first scan of a progressive JPEG, when that scan
/// holds the DC coefficients of every component. libjpeg would first allocate and clear the
/// coefficients of the whole picture (six bytes a pixel for 4:4:4); this keeps one byte a block.
/// Gives what libjpeg gives at scale 1/8 without fancy upsampling.
class TJpegDcScan {
public:
    /// Whether the scan whose header jpeg_read_header() stopped at is such a scan, in a format
    /// that Decode() handles (8-bit greyscale, YCbCr or RGB, Huffman coded).
    static bool Applies(const jpeg_decompress_struct& info);
    /// Decodes the scan from info.src; refill loads the source's next bytes and returns false at
    /// the end of the file. Damaged data decodes as libjpeg does (the rest reads as zeros); a file
    /// that ends inside the scan is an error.
    static TImageStatus Decode(jpeg_decompress_struct& info, const std::function<bool()>& refill, QImage& image);
};

} // namespace orv
