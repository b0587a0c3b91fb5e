#pragma once

#include <QImage>
#include <QList>

#include <vector>

namespace orv {

/// A picture kept losslessly compressed, as the undo lists keep the pictures they need: 32-bit
/// pictures are predicted per channel from their neighbours (the median edge detector) and the
/// residuals compressed with zstd in bands of rows, in parallel; other formats are compressed
/// as they are. Image() gives back exactly the picture given.
class TCompressedImage {
public:
    TCompressedImage() = default;
    explicit TCompressedImage(const QImage& image);

    QImage Image() const;
    bool IsNull() const { return FSize.isEmpty(); }
    QSize Size() const { return FSize; }
    /// The memory the compressed bands take.
    qsizetype CompressedBytes() const;

private:
    QImage::Format FFormat = QImage::Format_Invalid;
    QSize FSize;
    QList<QRgb> FColorTable;
    int FDotsPerMeterX = 0;
    int FDotsPerMeterY = 0;
    int FChannels = 0;   // predicted channels of a 32-bit picture; 0 when stored as it is
    int FBandRows = 0;
    std::vector<QByteArray> FBands;
};

} // namespace orv
