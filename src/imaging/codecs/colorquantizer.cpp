/*
 * Reduces a picture to an 8-bit indexed image whose colour table has at most maxColors entries.
 * QuantizeToPalette converts to ARGB32 and counts pixels under half alpha, which reserves one
 * table slot. When the distinct opaque colours fit, each keeps its exact value, indexed in order
 * of first appearance. Otherwise a histogram of 32 x 32 x 32 bins feeds MedianCut, which splits
 * boxes of bins into a palette of average colours. Diffuse then maps every pixel through
 * InverseMap's nearest-entry table with Floyd-Steinberg error diffusion. When a transparent entry
 * exists it is the last one in the table.
 */
#include "imaging/codecs/colorquantizer.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace orv {

namespace {

// The median cut works on a histogram of 5 bits a channel; each bin keeps the sums of the exact
// colours that fell in it, so palette entries are true averages.
constexpr int BinBits = 5;
// 32 bins per channel, each covering 8 neighbouring channel values.
constexpr int BinSide = 1 << BinBits;
// 32768 bins, indexed red-major by BinIndex().
constexpr int BinCount = BinSide * BinSide * BinSide;

// Count is the number of pixels in the bin; Sum holds their exact red, green and blue totals, so
// Sum / Count is their mean colour.
struct TBin {
    quint64 Count = 0;
    std::array<quint64, 3> Sum{};
};

// Lo and Hi are inclusive bin coordinates per axis (red, green, blue); Count is the number of
// pixels in the bins between them.
struct TBox {
    std::array<int, 3> Lo{};
    std::array<int, 3> Hi{};
    quint64 Count = 0;
};

// Alpha 0 to 127 is transparent, 128 to 255 is opaque.
bool IsTransparent(QRgb pixel)
{
    return qAlpha(pixel) < 128;
}

// Keeps the top 5 bits of each channel: red 200, green 100, blue 7 give 25, 12 and 0, so 25 << 10
// | 12 << 5 | 0 = 25984.
int BinIndex(int red, int green, int blue)
{
    constexpr int shift = 8 - BinBits;
    return ((red >> shift) << (2 * BinBits)) | ((green >> shift) << BinBits) | (blue >> shift);
}

// The same layout as the other overload, for coordinates already in 0..31.
int BinIndex(const std::array<int, 3>& at)
{
    return (at[0] << (2 * BinBits)) | (at[1] << BinBits) | at[2];
}

// Red is the outer loop and blue the inner one; a box with Hi below Lo on any axis visits nothing.
template <typename Fn>
void ForEachBinIn(const TBox& box, Fn fn)
{
    std::array<int, 3> at{};
    for (at[0] = box.Lo[0]; at[0] <= box.Hi[0]; ++at[0])
        for (at[1] = box.Lo[1]; at[1] <= box.Hi[1]; ++at[1])
            for (at[2] = box.Lo[2]; at[2] <= box.Hi[2]; ++at[2])
                fn(at, BinIndex(at));
}

// Shrinks a box to the bins that hold pixels and counts them.
void Tighten(TBox& box, const std::vector<TBin>& bins)
{
    TBox tight;
    // Bounds start inverted so the first occupied bin sets them; a box with no pixels ends with Lo
    // 32, Hi -1 and Count 0, which ForEachBinIn() then skips entirely.
    tight.Lo = {BinSide, BinSide, BinSide};
    tight.Hi = {-1, -1, -1};
    ForEachBinIn(box, [&](const std::array<int, 3>& at, int index) {
        if (bins[index].Count == 0)
            return;
        tight.Count += bins[index].Count;
        for (int axis = 0; axis < 3; ++axis) {
            tight.Lo[axis] = std::min(tight.Lo[axis], at[axis]);
            tight.Hi[axis] = std::max(tight.Hi[axis], at[axis]);
        }
    });
    box = tight;
}

// Compares spreads in bins; ties keep the earlier axis, so red wins over green and green over
// blue.
int LongestAxis(const TBox& box)
{
    int axis = 0;
    for (int candidate = 1; candidate < 3; ++candidate)
        if (box.Hi[candidate] - box.Lo[candidate] > box.Hi[axis] - box.Lo[axis])
            axis = candidate;
    return axis;
}

// Splits at the population median of the longest axis; false when the box is a single bin.
bool Split(TBox& box, TBox& other, const std::vector<TBin>& bins)
{
    const int axis = LongestAxis(box);
    // When the longest axis is one bin wide, every axis is, so the box is a single bin.
    if (box.Hi[axis] == box.Lo[axis])
        return false;
    // Pixel count of each plane across the split axis, indexed by bin coordinate.
    std::vector<quint64> slices(BinSide, 0);
    ForEachBinIn(box, [&](const std::array<int, 3>& at, int index) { slices[at[axis]] += bins[index].Count; });
    quint64 below = 0;
    int cut = box.Lo[axis];
    // The cut never passes Hi - 1, so both halves keep at least one plane. Because the box was
    // tightened, planes Lo and Hi hold pixels, so neither half is empty. Example: Lo 3, Hi 6,
    // planes 10, 0, 1, 9 (Count 20): after plane 3, below is 10 and 10 * 2 >= 20, so the cut is 3.
    for (; cut < box.Hi[axis] - 1; ++cut) {
        below += slices[cut];
        if (below * 2 >= box.Count)
            break;
    }
    other = box;
    box.Hi[axis] = cut;
    other.Lo[axis] = cut + 1;
    Tighten(box, bins);
    Tighten(other, bins);
    return true;
}

// Returns at most colors entries, fewer when every box is already a single bin.
std::vector<QRgb> MedianCut(const std::vector<TBin>& bins, int colors)
{
    TBox all;
    all.Lo = {0, 0, 0};
    all.Hi = {BinSide - 1, BinSide - 1, BinSide - 1};
    Tighten(all, bins);
    std::vector<TBox> boxes{all};
    while (int(boxes.size()) < colors) {
        // Split where the most pixels meet the widest spread of colour.
        auto widest = boxes.end();
        quint64 bestScore = 0;
        for (auto it = boxes.begin(); it != boxes.end(); ++it) {
            const int axis = LongestAxis(*it);
            // Pixel count times spread in bins. For example, 1000 pixels over 4 bins (4000) is
            // split before 3000 pixels over 1 bin (3000). A single-bin box scores 0 and is never
            // chosen.
            const quint64 score = it->Count * quint64(it->Hi[axis] - it->Lo[axis]);
            if (score > bestScore) {
                bestScore = score;
                widest = it;
            }
        }
        // No box scored above 0, so every box is a single bin or empty.
        if (widest == boxes.end())
            break;
        TBox other;
        if (!Split(*widest, other, bins))
            break;
        boxes.push_back(other);
    }
    std::vector<QRgb> palette;
    for (const TBox& box : boxes) {
        std::array<quint64, 3> sum{};
        ForEachBinIn(box, [&](const std::array<int, 3>&, int index) {
            for (int channel = 0; channel < 3; ++channel)
                sum[channel] += bins[index].Sum[channel];
        });
        // An empty box adds no entry; each channel mean truncates toward zero.
        if (box.Count > 0)
            palette.push_back(qRgb(int(sum[0] / box.Count), int(sum[1] / box.Count), int(sum[2] / box.Count)));
    }
    return palette;
}

int Distance(QRgb a, int red, int green, int blue)
{
    const int dr = qRed(a) - red, dg = qGreen(a) - green, db = qBlue(a) - blue;
    // Squared distance; at most 3 * 255 * 255 = 195075, which fits an int.
    return dr * dr + dg * dg + db * db;
}

// The nearest palette entry for the centre of every histogram bin.
std::vector<uchar> InverseMap(const std::vector<QRgb>& palette)
{
    // 4, the middle of a bin's 8 values: bin 25 is tested at 25 * 8 + 4 = 204.
    constexpr int half = 1 << (7 - BinBits);
    std::vector<uchar> map(BinCount);
    std::array<int, 3> at{};
    for (at[0] = 0; at[0] < BinSide; ++at[0])
        for (at[1] = 0; at[1] < BinSide; ++at[1])
            for (at[2] = 0; at[2] < BinSide; ++at[2]) {
                const int red = (at[0] << (8 - BinBits)) + half;
                const int green = (at[1] << (8 - BinBits)) + half;
                const int blue = (at[2] << (8 - BinBits)) + half;
                // Ties keep the lower palette index; an empty palette leaves every bin at 0.
                int best = 0;
                for (int i = 1; i < int(palette.size()); ++i)
                    if (Distance(palette[i], red, green, blue) < Distance(palette[best], red, green, blue))
                        best = i;
                map[BinIndex(at)] = uchar(best);
            }
    return map;
}

// Floyd-Steinberg onto the palette; transparent pixels take the transparent entry and pass no error on.
void Diffuse(const QImage& source, const std::vector<QRgb>& palette, int transparentIndex, QImage& target)
{
    // Colours are looked up by bin, so each pixel costs one table read instead of a search over
    // the palette.
    const std::vector<uchar> nearest = InverseMap(palette);
    const int width = source.width();
    // Errors are kept times 16 and shifted by one: slot x + 1 belongs to pixel x. The extra slot
    // at each end takes the neighbours of the first and last pixels without bounds checks.
    std::vector<std::array<int, 3>> errors(width + 2), nextErrors(width + 2);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = target.scanLine(y);
        // nextErrors starts each row empty; the swap at the row's end makes it the current row's
        // carried errors.
        std::fill(nextErrors.begin(), nextErrors.end(), std::array<int, 3>{});
        for (int x = 0; x < width; ++x) {
            // A transparent pixel drops the error carried to it and passes none on.
            if (IsTransparent(in[x])) {
                out[x] = uchar(transparentIndex);
                continue;
            }
            const std::array<int, 3>& carried = errors[x + 1];
            // Dividing by 16 truncates toward zero; the clamp keeps the channel in 0..255 for
            // BinIndex().
            const int red = std::clamp(qRed(in[x]) + carried[0] / 16, 0, 255);
            const int green = std::clamp(qGreen(in[x]) + carried[1] / 16, 0, 255);
            const int blue = std::clamp(qBlue(in[x]) + carried[2] / 16, 0, 255);
            const uchar index = nearest[BinIndex(red, green, blue)];
            out[x] = index;
            // Measured from the clamped colour, so error lost to clamping is not carried.
            const std::array<int, 3> error{red - qRed(palette[index]), green - qGreen(palette[index]),
                                           blue - qBlue(palette[index])};
            for (int channel = 0; channel < 3; ++channel) {
                // Weights of 7, 3, 5 and 1 sixteenths go to the right neighbour, then below-left,
                // below and below-right. errors[x + 2] is pixel x + 1, and nextErrors[x] is pixel
                // x - 1 of the next row.
                errors[x + 2][channel] += error[channel] * 7;
                nextErrors[x][channel] += error[channel] * 3;
                nextErrors[x + 1][channel] += error[channel] * 5;
                nextErrors[x + 2][channel] += error[channel];
            }
        }
        std::swap(errors, nextErrors);
    }
}

} // namespace

QImage QuantizeToPalette(const QImage& image, int maxColors)
{
    // At least 2 and at most 256 entries, the most an 8-bit index holds.
    maxColors = std::clamp(maxColors, 2, 256);
    // ARGB32 lets every scanline be read as QRgb values.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width(), height = source.height();

    bool hasTransparent = false;
    for (int y = 0; y < height && !hasTransparent; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        hasTransparent = std::any_of(line, line + width, IsTransparent);
    }
    // The transparent pixels share one entry, taken from the budget.
    const int opaqueColors = maxColors - (hasTransparent ? 1 : 0);

    // Few enough colours: keep each one exactly.
    QHash<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < height && fits; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < width && fits; ++x) {
            if (IsTransparent(line[x]))
                continue;
            // Alpha is forced to 255, so pixels with the same RGB but different opaque alpha share
            // one entry.
            const QRgb opaque = line[x] | 0xff000000u;
            if (!exact.contains(opaque)) {
                // The colour past the budget still goes in, but fits turns false and both loops
                // stop. With maxColors 4 and transparency, opaqueColors is 3, so a fourth distinct
                // colour fails 3 < 3.
                fits = exact.size() < opaqueColors;
                exact.insert(opaque, int(exact.size()));
            }
        }
    }

    QImage target(width, height, QImage::Format_Indexed8);
    // Returns the null image when the target cannot be allocated, which includes a picture with no
    // pixels.
    if (target.isNull())
        return target;
    QList<QRgb> table;
    if (fits) {
        // Each colour's index in the hash is its position in the table.
        table.resize(exact.size());
        for (auto it = exact.cbegin(); it != exact.cend(); ++it)
            table[it.value()] = it.key();
        // The transparent entry goes right after the exact colours.
        const int transparentIndex = int(table.size());
        for (int y = 0; y < height; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            uchar* out = target.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(IsTransparent(in[x]) ? transparentIndex : exact.value(in[x] | 0xff000000u));
        }
    } else {
        std::vector<TBin> bins(BinCount);
        for (int y = 0; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (IsTransparent(line[x]))
                    continue;
                TBin& bin = bins[BinIndex(qRed(line[x]), qGreen(line[x]), qBlue(line[x]))];
                ++bin.Count;
                bin.Sum[0] += qRed(line[x]);
                bin.Sum[1] += qGreen(line[x]);
                bin.Sum[2] += qBlue(line[x]);
            }
        }
        // Transparent pixels are left out of the histogram, so they do not pull palette colours
        // toward them.
        const std::vector<QRgb> palette = MedianCut(bins, opaqueColors);
        // The transparent index follows the palette, matching the entry appended below.
        Diffuse(source, palette, int(palette.size()), target);
        table = QList<QRgb>(palette.begin(), palette.end());
    }
    // Also runs when no colour was collected, so the colour table is never empty.
    if (hasTransparent || table.isEmpty())
        table.append(qRgba(0, 0, 0, 0));
    target.setColorTable(table);
    return target;
}

} // namespace orv
