#include "imaging/transitions/transitionframe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace orv {

namespace {

// Every effect draws each row of the frame from rows of the two pictures with span copies or
// per-pixel arithmetic on 32-bit pixels; nothing is allocated while a frame is drawn.
struct TJob {
    const QImage& From;
    const QImage& To;
    QImage& Out;
    int W;
    int H;
    double P;

    const quint32* FromRow(int y) const { return reinterpret_cast<const quint32*>(From.constScanLine(y)); }
    const quint32* ToRow(int y) const { return reinterpret_cast<const quint32*>(To.constScanLine(y)); }
    quint32* OutRow(int y) const { return reinterpret_cast<quint32*>(Out.scanLine(y)); }
    /// progress as a whole number of 0 .. scale
    int Part(int scale) const { return int(std::lround(P * scale)); }
};

constexpr quint32 Black = 0xFF000000u;

/// a weighted by 256 - t plus b weighted by t, t in 0 .. 256; 0 and 256 give a and b exactly.
inline quint32 Mix(quint32 a, quint32 b, quint32 t)
{
    const quint32 s = 256 - t;
    const quint32 rb = (((a & 0x00FF00FFu) * s + (b & 0x00FF00FFu) * t) >> 8) & 0x00FF00FFu;
    const quint32 ag = (((a >> 8) & 0x00FF00FFu) * s + ((b >> 8) & 0x00FF00FFu) * t) & 0xFF00FF00u;
    return rb | ag;
}

/// The colours scaled by t / 256 towards black; alpha stays.
inline quint32 Dim(quint32 a, quint32 t)
{
    return (Mix(a, 0, 256 - t) & 0x00FFFFFFu) | (a & 0xFF000000u);
}

/// A row of Mix with one weight; four pixels at a time where SSE2 is there (same results).
void MixRow(quint32* out, const quint32* a, const quint32* b, quint32 t, int n)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightB = _mm_set1_epi16(short(t));
    const __m128i weightA = _mm_set1_epi16(short(256 - t));
    for (; x + 4 <= n; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), weightA),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), weightB)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), weightA),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), weightB)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < n; ++x)
        out[x] = Mix(a[x], b[x], t);
}

/// A row of Dim: the colours towards black, the alpha kept.
void DimRow(quint32* out, const quint32* a, quint32 t, int n)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i weight = _mm_set1_epi16(short(t));
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; x + 4 <= n; x += 4) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), weight), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), weight), 8);
        const __m128i dimmed = _mm_andnot_si128(alpha, _mm_packus_epi16(lo, hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(dimmed, _mm_and_si128(pa, alpha)));
    }
#endif
    for (; x < n; ++x)
        out[x] = Dim(a[x], t);
}

void CopySpan(quint32* out, const quint32* source, int x0, int x1)
{
    if (x1 > x0)
        std::memcpy(out + x0, source + x0, size_t(x1 - x0) * sizeof(quint32));
}

void CopyRow(const TJob& job, int y, bool to)
{
    std::memcpy(job.OutRow(y), to ? job.ToRow(y) : job.FromRow(y), size_t(job.W) * sizeof(quint32));
}

// --- blends ---

void Dissolve(const TJob& job)
{
    const quint32 t = quint32(job.Part(256));
    for (int y = 0; y < job.H; ++y)
        MixRow(job.OutRow(y), job.FromRow(y), job.ToRow(y), t, job.W);
}

/// Either picture dimmed: the old one fading out or the new one fading in.
void DimAll(const TJob& job, bool to, double light)
{
    const quint32 t = quint32(std::lround(std::clamp(light, 0.0, 1.0) * 256));
    for (int y = 0; y < job.H; ++y)
        DimRow(job.OutRow(y), to ? job.ToRow(y) : job.FromRow(y), t, job.W);
}

void FadeOut(const TJob& job) { DimAll(job, false, 1 - job.P); }
void FadeIn(const TJob& job) { DimAll(job, true, job.P); }
void FadeOutIn(const TJob& job)
{
    if (job.P < 0.5)
        DimAll(job, false, 1 - 2 * job.P);
    else
        DimAll(job, true, 2 * job.P - 1);
}

// --- wipes: the new picture uncovered behind an edge that crosses the view ---

/// Weight of the new picture at distance d from the side the edge starts at; band 0 is a hard edge.
inline quint32 WipeWeight(double edge, int band, int d)
{
    if (d < edge)
        return 256;
    if (band == 0 || d >= edge + band)
        return 0;
    return quint32(std::clamp(int((edge + band - d) * 256 / band + 0.5), 0, 256));
}

/// The band of a soft wipe: columns x0 .. x1 mixed with the weight a + b * x. The weights are
/// worked out once per block of columns and used for every row.
void MixBand(const TJob& job, int x0, int x1, float a, float b)
{
    constexpr int Block = 128;
    std::array<quint32, Block> weights;
    for (int block = x0; block < x1; block += Block) {
        const int n = std::min(Block, x1 - block);
        for (int i = 0; i < n; ++i)
            weights[size_t(i)] = quint32(std::clamp(int(a + b * float(block + i)), 0, 256));
        for (int y = 0; y < job.H; ++y) {
            const quint32* from = job.FromRow(y) + block;
            const quint32* to = job.ToRow(y) + block;
            quint32* out = job.OutRow(y) + block;
            for (int i = 0; i < n; ++i)
                out[i] = Mix(from[i], to[i], weights[size_t(i)]);
        }
    }
}

void HorizontalWipe(const TJob& job, bool fromLeft, bool soft)
{
    const int band = soft ? std::max(1, job.W / 6) : 0;
    const double edge = job.P * (job.W + band) - band;
    // Columns closer to the starting side than `hard` are new, those from `old` on still old.
    const int hard = std::clamp(int(std::ceil(edge)), 0, job.W);
    const int old = std::clamp(int(std::ceil(edge + band)), hard, job.W);
    for (int y = 0; y < job.H; ++y) {
        quint32* out = job.OutRow(y);
        if (fromLeft) {
            CopySpan(out, job.ToRow(y), 0, hard);
            CopySpan(out, job.FromRow(y), old, job.W);
        } else {
            CopySpan(out, job.ToRow(y), job.W - hard, job.W);
            CopySpan(out, job.FromRow(y), 0, job.W - old);
        }
    }
    if (old == hard)
        return;
    // In the band the new picture's weight falls linearly with the distance from the starting side.
    const float step = 256.0f / float(band);
    const float atStart = float(edge + band) * step + 0.5f; // the weight at distance 0
    if (fromLeft)
        MixBand(job, hard, old, atStart, -step);
    else // distance W - 1 - x
        MixBand(job, job.W - old, job.W - hard, atStart - float(job.W - 1) * step, step);
}

void VerticalWipe(const TJob& job, bool fromTop, bool soft)
{
    const int band = soft ? std::max(1, job.H / 6) : 0;
    const double edge = job.P * (job.H + band) - band;
    for (int y = 0; y < job.H; ++y) {
        const quint32 t = WipeWeight(edge, band, fromTop ? y : job.H - 1 - y);
        if (t == 0 || t == 256) {
            CopyRow(job, y, t == 256);
            continue;
        }
        MixRow(job.OutRow(y), job.FromRow(y), job.ToRow(y), t, job.W);
    }
}

/// The new picture shown inside a rectangle, the old one around it.
void RevealRect(const TJob& job, int x0, int y0, int x1, int y1)
{
    for (int y = 0; y < job.H; ++y) {
        if (y < y0 || y >= y1 || x1 <= x0) {
            CopyRow(job, y, false);
            continue;
        }
        quint32* out = job.OutRow(y);
        CopySpan(out, job.FromRow(y), 0, x0);
        CopySpan(out, job.ToRow(y), x0, x1);
        CopySpan(out, job.FromRow(y), x1, job.W);
    }
}

/// From a corner: right and bottom tell which one.
void FromCorner(const TJob& job, bool right, bool bottom)
{
    const int w = job.Part(job.W), h = job.Part(job.H);
    const int x0 = right ? job.W - w : 0, y0 = bottom ? job.H - h : 0;
    RevealRect(job, x0, y0, x0 + w, y0 + h);
}

void CenterBox(const TJob& job)
{
    const int w = job.Part(job.W), h = job.Part(job.H);
    const int x0 = (job.W - w) / 2, y0 = (job.H - h) / 2;
    RevealRect(job, x0, y0, x0 + w, y0 + h);
}

/// A circle opening from the centre until it covers the corners.
void CenterIris(const TJob& job)
{
    const double cx = job.W / 2.0, cy = job.H / 2.0;
    const double radius = job.P * std::hypot(cx, cy);
    for (int y = 0; y < job.H; ++y) {
        const double dy = y + 0.5 - cy;
        if (std::abs(dy) >= radius) {
            CopyRow(job, y, false);
            continue;
        }
        const double half = std::sqrt(radius * radius - dy * dy);
        const int x0 = std::clamp(int(std::lround(cx - half)), 0, job.W);
        const int x1 = std::clamp(int(std::lround(cx + half)), x0, job.W);
        quint32* out = job.OutRow(y);
        CopySpan(out, job.FromRow(y), 0, x0);
        CopySpan(out, job.ToRow(y), x0, x1);
        CopySpan(out, job.FromRow(y), x1, job.W);
    }
}

// --- moves: pictures shifted across the view ---

/// A picture drawn shifted by (dx, dy); the part of the row it does not cover is left as it is.
void DrawShifted(const TJob& job, const QImage& source, int dx, int dy, int y)
{
    const int sy = y - dy;
    if (sy < 0 || sy >= job.H)
        return;
    const int x0 = std::max(0, dx), x1 = std::min(job.W, job.W + dx);
    if (x1 > x0)
        std::memcpy(job.OutRow(y) + x0, reinterpret_cast<const quint32*>(source.constScanLine(sy)) + (x0 - dx),
                    size_t(x1 - x0) * sizeof(quint32));
}

/// The new picture slides in along (sx, sy) (each -1, 0 or 1, the direction of travel); with
/// push the old one is pushed out ahead of it, else the new one slides over it.
void Move(const TJob& job, int sx, int sy, bool push)
{
    const int travelX = job.Part(job.W) * sx, travelY = job.Part(job.H) * sy;
    const int newX = travelX - sx * job.W, newY = travelY - sy * job.H;
    const int oldX = push ? travelX : 0, oldY = push ? travelY : 0;
    // The two pictures tile the view exactly, so nothing is left to fill.
    for (int y = 0; y < job.H; ++y) {
        DrawShifted(job, job.From, oldX, oldY, y);
        DrawShifted(job, job.To, newX, newY, y);
    }
}

// --- random dissolves ---

inline quint32 Hash(quint32 x, quint32 y)
{
    quint32 h = x * 0x9E3779B1u + y * 0x85EBCA77u + 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h & 0xFFFFu;
}

constexpr int NoiseSide = 256;

/// A tile of noise made once for the run; each 256-pixel block reads it at its own offset, so
/// the tiles do not repeat visibly.
const std::array<quint16, NoiseSide * NoiseSide>& NoiseTile()
{
    static const auto tile = [] {
        std::array<quint16, NoiseSide * NoiseSide> made{};
        for (int i = 0; i < NoiseSide * NoiseSide; ++i)
            made[size_t(i)] = quint16(Hash(quint32(i % NoiseSide), quint32(i / NoiseSide)));
        return made;
    }();
    return tile;
}

/// out[i] = noise[i] < threshold ? b[i] : a[i] over n pixels, without a branch (the choice is
/// random, so a branch would be mispredicted half the time).
void SelectByNoise(quint32* out, const quint32* a, const quint32* b, const quint16* noise, quint32 threshold, int n)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const __m128i limit = _mm_set1_epi32(int(threshold));
    for (; i + 4 <= n; i += 4) {
        const __m128i values = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(noise + i)), zero);
        const __m128i takeNew = _mm_cmplt_epi32(values, limit);
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_and_si128(takeNew, pb), _mm_andnot_si128(takeNew, pa)));
    }
#endif
    for (; i < n; ++i) {
        const quint32 takeNew = 0u - quint32(noise[i] < threshold);
        out[i] = (b[i] & takeNew) | (a[i] & ~takeNew);
    }
}

void RandomPoints(const TJob& job)
{
    const quint32 threshold = quint32(job.Part(65536));
    const quint16* noise = NoiseTile().data();
    for (int y = 0; y < job.H; ++y) {
        const quint32* a = job.FromRow(y);
        const quint32* b = job.ToRow(y);
        quint32* out = job.OutRow(y);
        const quint16* noiseRow = noise + (y % NoiseSide) * NoiseSide;
        for (int block = 0; block < job.W; block += NoiseSide) {
            // The block reads the tile's row from its own offset on, wrapping round once.
            const int offset = int(Hash(quint32(block / NoiseSide), quint32(y / NoiseSide)) % NoiseSide);
            const int length = std::min(NoiseSide, job.W - block);
            const int first = std::min(length, NoiseSide - offset);
            SelectByNoise(out + block, a + block, b + block, noiseRow + offset, threshold, first);
            SelectByNoise(out + block + first, a + block + first, b + block + first, noiseRow, threshold,
                          length - first);
        }
    }
}

void RandomBoxes(const TJob& job)
{
    const int Box = std::max(4, std::min(job.W, job.H) / 16);
    const quint32 threshold = quint32(job.Part(65536));
    for (int y = 0; y < job.H; ++y) {
        const quint32* a = job.FromRow(y);
        const quint32* b = job.ToRow(y);
        quint32* out = job.OutRow(y);
        for (int x = 0; x < job.W; x += Box)
            CopySpan(out, Hash(quint32(x / Box), quint32(y / Box) + 7919u) < threshold ? b : a, x,
                     std::min(job.W, x + Box));
    }
}

// --- stretches and zooms: one picture scaled into a rectangle over the other ---

/// `source` scaled (nearest pixel) into the rectangle x0, y0, w, h; the rest shows `background`.
void ScaledOver(const TJob& job, const QImage& source, const QImage& background, int x0, int y0, int w, int h)
{
    const qint64 stepX = w > 0 ? (qint64(job.W) << 16) / w : 0;
    const int first = std::clamp(x0, 0, job.W), last = std::clamp(x0 + w, first, job.W);
    for (int y = 0; y < job.H; ++y) {
        quint32* out = job.OutRow(y);
        const quint32* back = reinterpret_cast<const quint32*>(background.constScanLine(y));
        if (y < y0 || y >= y0 + h || w <= 0) {
            CopySpan(out, back, 0, job.W);
            continue;
        }
        CopySpan(out, back, 0, first);
        CopySpan(out, back, last, job.W);
        const int sy = std::min(job.H - 1, int(qint64(y - y0) * job.H / h));
        const quint32* row = reinterpret_cast<const quint32*>(source.constScanLine(sy));
        qint64 sx = (first - x0) * stepX + stepX / 2;
        for (int x = first; x < last; ++x, sx += stepX)
            out[x] = row[std::min(job.W - 1, int(sx >> 16))];
    }
}

void CenterZoomIn(const TJob& job)
{
    const int w = job.Part(job.W), h = job.Part(job.H);
    ScaledOver(job, job.To, job.From, (job.W - w) / 2, (job.H - h) / 2, w, h);
}

void CenterZoomOut(const TJob& job)
{
    const int w = job.W - job.Part(job.W), h = job.H - job.Part(job.H);
    ScaledOver(job, job.From, job.To, (job.W - w) / 2, (job.H - h) / 2, w, h);
}

enum class TSide { Left, Right, Top, Bottom };

void StretchFrom(const TJob& job, TSide side)
{
    const int w = job.Part(job.W), h = job.Part(job.H);
    switch (side) {
    case TSide::Left:
        return ScaledOver(job, job.To, job.From, 0, 0, w, job.H);
    case TSide::Right:
        return ScaledOver(job, job.To, job.From, job.W - w, 0, w, job.H);
    case TSide::Top:
        return ScaledOver(job, job.To, job.From, 0, 0, job.W, h);
    case TSide::Bottom:
        return ScaledOver(job, job.To, job.From, 0, job.H - h, job.W, h);
    }
}

void ExpandFromMiddle(const TJob& job)
{
    const int w = job.Part(job.W);
    ScaledOver(job, job.To, job.From, (job.W - w) / 2, 0, w, job.H);
}

void ExpandFromCorner(const TJob& job)
{
    ScaledOver(job, job.To, job.From, 0, 0, job.Part(job.W), job.Part(job.H));
}

/// The new picture unrolls like a blind: behind the edge it lies flat, at the edge a shaded
/// roll shows its next columns mirrored.
void Unroll(const TJob& job, bool fromLeft)
{
    const int edge = job.Part(job.W);
    const int roll = std::min({std::max(1, job.W / 12), edge, job.W - edge});
    constexpr quint32 Shade = 180;
    for (int y = 0; y < job.H; ++y) {
        const quint32* a = job.FromRow(y);
        const quint32* b = job.ToRow(y);
        quint32* out = job.OutRow(y);
        if (fromLeft) {
            CopySpan(out, b, 0, edge);
            for (int i = 0; i < roll; ++i)
                out[edge + i] = Dim(b[edge - 1 - i], Shade);
            CopySpan(out, a, edge + roll, job.W);
        } else {
            CopySpan(out, b, job.W - edge, job.W);
            for (int i = 0; i < roll; ++i)
                out[job.W - edge - 1 - i] = Dim(b[job.W - edge + i], Shade);
            CopySpan(out, a, 0, job.W - edge - roll);
        }
    }
}

void Cut(const TJob& job)
{
    for (int y = 0; y < job.H; ++y)
        CopyRow(job, y, true);
}

struct TEffect {
    const char* Name;
    void (*Draw)(const TJob&);
};

// Indexed by effect number.
const std::array<TEffect, LastTransitionEffect + 1> Effects = {{
    {"None", Cut},
    {"Cross Dissolve", Dissolve},
    {"Fade Out", FadeOut},
    {"Fade In", FadeIn},
    {"Fade Out In", FadeOutIn},
    {"Left to Right #1", [](const TJob& j) { HorizontalWipe(j, true, false); }},
    {"Left to Right #2", [](const TJob& j) { HorizontalWipe(j, true, true); }},
    {"Right Left #1", [](const TJob& j) { HorizontalWipe(j, false, false); }},
    {"Right Left #2", [](const TJob& j) { HorizontalWipe(j, false, true); }},
    {"Up Down #1", [](const TJob& j) { VerticalWipe(j, true, false); }},
    {"Up Down #2", [](const TJob& j) { VerticalWipe(j, true, true); }},
    {"Down Up #1", [](const TJob& j) { VerticalWipe(j, false, false); }},
    {"Down Up #2", [](const TJob& j) { VerticalWipe(j, false, true); }},
    {"From Up Left", [](const TJob& j) { FromCorner(j, false, false); }},
    {"From Up Right", [](const TJob& j) { FromCorner(j, true, false); }},
    {"From Bottom Left", [](const TJob& j) { FromCorner(j, false, true); }},
    {"From Bottom Right", [](const TJob& j) { FromCorner(j, true, true); }},
    {"Move Left Right #1", [](const TJob& j) { Move(j, 1, 0, false); }},
    {"Move Left Right #2", [](const TJob& j) { Move(j, 1, 0, true); }},
    {"Move Right Left #1", [](const TJob& j) { Move(j, -1, 0, false); }},
    {"Move Right Left #2", [](const TJob& j) { Move(j, -1, 0, true); }},
    {"Move Up Down #1", [](const TJob& j) { Move(j, 0, 1, false); }},
    {"Move Up Down #2", [](const TJob& j) { Move(j, 0, 1, true); }},
    {"Move Down Up #1", [](const TJob& j) { Move(j, 0, -1, false); }},
    {"Move Down Up #2", [](const TJob& j) { Move(j, 0, -1, true); }},
    {"Random Points", RandomPoints},
    {"Random Boxes", RandomBoxes},
    {"Center #1", CenterBox},
    {"Center #2", CenterIris},
    {"Center Zoom #1", CenterZoomIn},
    {"Center Zoom #2", CenterZoomOut},
    {"Stretch From Left", [](const TJob& j) { StretchFrom(j, TSide::Left); }},
    {"Stretch From Right", [](const TJob& j) { StretchFrom(j, TSide::Right); }},
    {"Stretch From Top", [](const TJob& j) { StretchFrom(j, TSide::Top); }},
    {"Stretch From Bottom", [](const TJob& j) { StretchFrom(j, TSide::Bottom); }},
    {"Expand From Middle", ExpandFromMiddle},
    {"Unroll From Left", [](const TJob& j) { Unroll(j, true); }},
    {"Unroll From Right", [](const TJob& j) { Unroll(j, false); }},
    {"Expand From Corner", ExpandFromCorner},
}};

bool Is32Bit(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

/// `image` as a 32-bit picture in `format` and `size` (a copy only when it is not one already).
QImage Fitted(const QImage& image, QImage::Format format, QSize size)
{
    if (image.size() == size && image.format() == format)
        return image;
    QImage fitted(size, format);
    fitted.fill(Black);
    if (!image.isNull()) {
        const QImage converted = image.convertToFormat(format);
        const int w = std::min(size.width(), converted.width());
        for (int y = 0; y < std::min(size.height(), converted.height()); ++y)
            std::memcpy(fitted.scanLine(y), converted.constScanLine(y), size_t(w) * sizeof(quint32));
    }
    return fitted;
}

} // namespace

QString TransitionEffectName(int effect)
{
    if (effect < 0 || effect > LastTransitionEffect)
        return QString();
    return QString::fromLatin1(Effects[size_t(effect)].Name);
}

void RenderTransitionFrame(int effect, const QImage& from, const QImage& to, double progress, QImage& frame)
{
    const QImage::Format format =
        to.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage target = Is32Bit(to) ? to : Fitted(to, format, to.size());
    if (target.isNull()) {
        frame = QImage();
        return;
    }
    const QImage source = Fitted(from, target.format(), target.size());
    if (frame.size() != target.size() || frame.format() != target.format())
        frame = QImage(target.size(), target.format());
    if (!(progress > 0)) { // also NaN: nothing of the new picture yet
        std::memcpy(frame.bits(), source.constBits(), size_t(source.sizeInBytes()));
        return;
    }
    if (progress >= 1 || effect <= 0 || effect > LastTransitionEffect) {
        std::memcpy(frame.bits(), target.constBits(), size_t(target.sizeInBytes()));
        return;
    }
    const TJob job{source, target, frame, target.width(), target.height(), progress};
    Effects[size_t(effect)].Draw(job);
}

QImage TransitionFrame(int effect, const QImage& from, const QImage& to, double progress)
{
    QImage frame;
    RenderTransitionFrame(effect, from, to, progress, frame);
    return frame;
}

} // namespace orv
