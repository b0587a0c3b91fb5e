#include "imaging/codecs/jpegdcscan.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orv {

namespace {

constexpr int MaxCodeLength = 16;
// Beyond what any valid file reaches; damaged data must not overflow the sums.
constexpr int MaxPredictor = 1 << 16;

TImageStatus Incomplete()
{
    return TImageStatus::Failed(QStringLiteral("The JPEG picture is incomplete."));
}

TImageStatus Unreadable(const QString& reason)
{
    return TImageStatus::Failed(QStringLiteral("The JPEG picture cannot be read: %1").arg(reason));
}

// A canonical Huffman table, decoded one bit at a time: a DC scan has one code a block.
class THuffmanTable {
public:
    bool Build(const JHUFF_TBL& table)
    {
        int code = 0;
        int index = 0;
        for (int length = 1; length <= MaxCodeLength; ++length) {
            const int count = table.bits[length];
            FFirstCode[length] = code;
            FFirstIndex[length] = index;
            code += count;
            index += count;
            FLastCode[length] = count ? code - 1 : -1;
            if (code > (1 << length) || index > 256)
                return false;
            code <<= 1;
        }
        std::copy(std::begin(table.huffval), std::end(table.huffval), FValues.begin());
        return true;
    }

    template <typename TBits>
    int Decode(TBits& bits) const
    {
        int code = 0;
        for (int length = 1; length <= MaxCodeLength; ++length) {
            code = (code << 1) | bits.Get(1);
            if (code <= FLastCode[length])
                return FValues[size_t(FFirstIndex[length] + code - FFirstCode[length])];
        }
        return 0; // no such code: libjpeg reads a zero too
    }

private:
    std::array<int, MaxCodeLength + 1> FFirstCode{};
    std::array<int, MaxCodeLength + 1> FFirstIndex{};
    std::array<int, MaxCodeLength + 1> FLastCode{};
    std::array<UINT8, 256> FValues{};
};

// The entropy-coded bytes of the scan: stuffed zeros removed, zeros once a marker is reached.
class TBitReader {
public:
    TBitReader(jpeg_source_mgr& source, const std::function<bool()>& refill) : FSource(source), FRefill(refill) {}

    int Get(int count)
    {
        while (FCount < count) {
            FBuffer = (FBuffer << 8) | DataByte();
            FCount += 8;
        }
        FCount -= count;
        return int((FBuffer >> FCount) & ((1u << count) - 1));
    }

    // Drops the bits left before a restart marker and reads up to it; false when the data ends
    // at another marker instead.
    bool Restart()
    {
        FCount = 0;
        while (!FMarker && !FEnded)
            DataByte();
        const bool restart = FMarker >= JPEG_RST0 && FMarker <= JPEG_RST0 + 7;
        if (restart)
            FMarker = 0;
        return restart;
    }

    bool Ended() const { return FEnded; }

private:
    bool NextByte(int& byte)
    {
        if (FSource.bytes_in_buffer == 0 && (FEnded || !FRefill() || FSource.bytes_in_buffer == 0)) {
            FEnded = true;
            return false;
        }
        byte = *FSource.next_input_byte++;
        --FSource.bytes_in_buffer;
        return true;
    }

    int DataByte()
    {
        int byte = 0;
        if (FMarker || !NextByte(byte))
            return 0;
        if (byte != 0xFF)
            return byte;
        int next = 0xFF;
        while (next == 0xFF)
            if (!NextByte(next))
                return 0;
        if (next == 0)
            return 0xFF;
        FMarker = next;
        return 0;
    }

    jpeg_source_mgr& FSource;
    const std::function<bool()>& FRefill;
    quint64 FBuffer = 0;
    int FCount = 0;
    int FMarker = 0;
    bool FEnded = false;
};

int Extend(int bits, int size)
{
    return size && bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits;
}

// One component's DC samples, one byte a block, over the blocks of every MCU of the scan.
struct TPlane {
    int Index = 0;
    THuffmanTable Table;
    int Quant = 0;
    int H = 1;
    int V = 1;
    int Width = 0;
    std::vector<uchar> Samples;
    int Predictor = 0;
};

uchar Clamp(qint64 value)
{
    return uchar(std::clamp<qint64>(value, 0, 255));
}

} // namespace

bool TJpegDcScan::Applies(const jpeg_decompress_struct& info)
{
    const bool colour = info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB);
    const bool grey = info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE;
    if (!info.progressive_mode || info.arith_code || info.data_precision != 8 || !(colour || grey)
        || info.comps_in_scan != info.num_components || info.Ss != 0 || info.Se != 0 || info.Ah != 0 || info.Al >= 8)
        return false;
    // libjpeg makes up a missing Huffman table; that case is left to it.
    for (int c = 0; c < info.comps_in_scan; ++c) {
        const jpeg_component_info& component = *info.cur_comp_info[c];
        if (component.dc_tbl_no < 0 || component.dc_tbl_no >= NUM_HUFF_TBLS || !info.dc_huff_tbl_ptrs[component.dc_tbl_no]
            || component.quant_tbl_no < 0 || component.quant_tbl_no >= NUM_QUANT_TBLS || !info.quant_tbl_ptrs[component.quant_tbl_no])
            return false;
    }
    return true;
}

TImageStatus TJpegDcScan::Decode(jpeg_decompress_struct& info, const std::function<bool()>& refill, QImage& image)
{
    const int components = info.comps_in_scan;
    // One component alone is coded block by block; several go MCU by MCU.
    const int maxH = components == 1 ? 1 : info.max_h_samp_factor;
    const int maxV = components == 1 ? 1 : info.max_v_samp_factor;
    const int mcuColumns = components == 1 ? int(info.cur_comp_info[0]->width_in_blocks)
                                           : int((info.image_width + 8 * maxH - 1) / (8 * maxH));
    const int mcuRows = components == 1 ? int(info.cur_comp_info[0]->height_in_blocks)
                                        : int((info.image_height + 8 * maxV - 1) / (8 * maxV));
    std::vector<TPlane> planes(static_cast<size_t>(components));
    for (int c = 0; c < components; ++c) {
        const jpeg_component_info& component = *info.cur_comp_info[c];
        TPlane& plane = planes[size_t(c)];
        if (!plane.Table.Build(*info.dc_huff_tbl_ptrs[component.dc_tbl_no]))
            return Unreadable(QStringLiteral("a Huffman table is damaged."));
        plane.Index = component.component_index;
        plane.Quant = info.quant_tbl_ptrs[component.quant_tbl_no]->quantval[0];
        if (components > 1) {
            plane.H = component.h_samp_factor;
            plane.V = component.v_samp_factor;
        }
        plane.Width = mcuColumns * plane.H;
        plane.Samples.assign(size_t(plane.Width) * mcuRows * plane.V, 0);
    }

    TBitReader bits(*info.src, refill);
    const unsigned restartInterval = info.restart_interval;
    unsigned untilRestart = restartInterval;
    for (int mcuY = 0; mcuY < mcuRows; ++mcuY) {
        for (int mcuX = 0; mcuX < mcuColumns; ++mcuX) {
            if (restartInterval && untilRestart-- == 0) {
                // After a marker other than a restart the rest reads as zeros, as in libjpeg.
                if (bits.Restart())
                    for (TPlane& plane : planes)
                        plane.Predictor = 0;
                untilRestart = restartInterval - 1;
            }
            for (TPlane& plane : planes)
                for (int v = 0; v < plane.V; ++v)
                    for (int h = 0; h < plane.H; ++h) {
                        const int size = plane.Table.Decode(bits);
                        if (size > 0)
                            plane.Predictor = std::clamp(plane.Predictor + Extend(bits.Get(std::min(size, 16)), std::min(size, 16)),
                                                         -MaxPredictor, MaxPredictor);
                        // The 1x1 inverse DCT: the block's mean, centred on 128.
                        const qint64 dc = qint64(plane.Predictor) * (1 << info.Al) * plane.Quant;
                        plane.Samples[size_t(mcuY * plane.V + v) * plane.Width + mcuX * plane.H + h] = Clamp(((dc + 4) >> 3) + 128);
                    }
        }
        if (bits.Ended())
            return Incomplete();
    }

    // The scan may list the components in any order; the colour conversion takes the frame's.
    std::sort(planes.begin(), planes.end(), [](const TPlane& a, const TPlane& b) { return a.Index < b.Index; });
    const int width = int((info.image_width + 7) / 8);
    const int height = int((info.image_height + 7) / 8);
    image = QImage(width, height, components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    if (image.isNull())
        return TImageStatus::Failed(QStringLiteral("There is not enough memory to open the JPEG picture."));
    const bool ycc = info.jpeg_color_space == JCS_YCbCr;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        if (components == 1) {
            std::copy_n(planes[0].Samples.data() + size_t(y) * planes[0].Width, width, line);
            continue;
        }
        // Each component's sample for this output pixel: smaller components are repeated.
        std::array<const uchar*, 3> rows{};
        for (int c = 0; c < 3; ++c)
            rows[size_t(c)] = planes[size_t(c)].Samples.data() + size_t(y * planes[size_t(c)].V / maxV) * planes[size_t(c)].Width;
        auto* out = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < width; ++x) {
            const int a = rows[0][x * planes[0].H / maxH];
            const int b = rows[1][x * planes[1].H / maxH];
            const int c = rows[2][x * planes[2].H / maxH];
            if (!ycc) {
                out[x] = qRgb(a, b, c);
                continue;
            }
            // JFIF's YCbCr in 16-bit fixed point.
            const int cb = b - 128, cr = c - 128;
            out[x] = qRgb(Clamp(a + ((91881 * cr + 32768) >> 16)),
                          Clamp(a - ((22554 * cb + 46802 * cr - 32768) >> 16)),
                          Clamp(a + ((116130 * cb + 32768) >> 16)));
        }
    }
    return TImageStatus::Ok();
}

} // namespace orv
