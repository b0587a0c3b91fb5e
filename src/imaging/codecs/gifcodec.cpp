/*
 * Reads and writes GIF files through giflib, with a QIODevice as source or sink through read and
 * write callbacks. Reading makes two passes over the device. ReadLayout walks every record and
 * skips the pixel data to collect the frame table, the canvas size and the extensions. The device
 * is then sought back, and Composite walks again, decoding frames onto one ARGB32 canvas and
 * disposing of each frame as it asks before the next is drawn. WalkFrames is the record loop that
 * both passes share, and its visitor must consume each frame's pixel data. Writing quantizes each
 * planned frame to a palette; SetGifEndlessLoop edits an encoded file in memory.
 */
#include "imaging/codecs/gifcodec.h"

#include "imaging/codecs/codecstatus.h"
#include "imaging/codecs/colorquantizer.h"
#include "imaging/codecs/frameloop.h"
#include "imaging/codecs/gifframeplan.h"
#include "imaging/imagelimits.h"

#include <QIODevice>
#include <QRect>

#include <gif_lib.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace orv {

namespace {

// The close status is dropped because a deleter has no way to report it.
struct TGifReaderCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using TGifReader = std::unique_ptr<GifFileType, TGifReaderCloser>;

struct TGifWriterCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};
using TGifWriter = std::unique_ptr<GifFileType, TGifWriterCloser>;

struct TColorMapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using TColorMap = std::unique_ptr<ColorMapObject, TColorMapDeleter>;

// QIODevice::read() returns -1 on error; both that and end of data become 0 bytes for giflib.
int ReadFromDevice(GifFileType* gif, GifByteType* buffer, int size)
{
    const qint64 got = static_cast<QIODevice*>(gif->UserData)->read(reinterpret_cast<char*>(buffer), size);
    return got > 0 ? int(got) : 0;
}

int WriteToDevice(GifFileType* gif, const GifByteType* data, int size)
{
    const qint64 written = static_cast<QIODevice*>(gif->UserData)->write(reinterpret_cast<const char*>(data), size);
    return written > 0 ? int(written) : 0;
}

// GifErrorString() yields null for codes it does not know, so the number is shown instead.
QString GifLibText(int code)
{
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("error %1").arg(code);
}

TImageStatus ReadFailure(int code)
{
    return TImageStatus::Failed(QStringLiteral("The GIF file cannot be read: %1").arg(GifLibText(code)));
}

TImageStatus ReadFailure(const QString& reason)
{
    return TImageStatus::Failed(QStringLiteral("The GIF file cannot be read: %1").arg(reason));
}

TImageStatus WriteFailure(int code)
{
    return TImageStatus::Failed(QStringLiteral("The GIF file cannot be written: %1").arg(GifLibText(code)));
}

// One frame as its image descriptor and graphic control extension state it.
struct TGifFrame {
    // Position and size on the canvas, as the image descriptor gives them.
    QRect Rect;
    // The graphic control delay, in hundredths of a second.
    int Delay = 0;
    int Disposal = DISPOSAL_UNSPECIFIED;
    // NO_TRANSPARENT_COLOR when no graphic control extension named an index.
    int TransparentIndex = NO_TRANSPARENT_COLOR;
    // The RGB that the transparent index maps to in the frame's colour table, kept for the
    // caller's parameters.
    QRgb TransparentColor = 0;
    // Bits per entry of the frame's colour table, or 8 when there is no table.
    int ColorBits = 8;
    QList<QByteArray> Comments;       // the extensions before the frame
    QList<QByteArray> AppExtensions;
};

// What the file states besides its frames.
struct TGifFileInfo {
    QSize Screen;
    // -1 when the file has no NETSCAPE2.0 or ANIMEXTS1.0 block.
    int LoopCount = -1;
    QList<QByteArray> TrailingComments; // the extensions after the last frame
    QList<QByteArray> TrailingAppExtensions;
};

struct TGifLayout {
    QSize Canvas;
    QList<TGifFrame> Frames;
    TGifFileInfo Info;
};

// Called with each frame's pixel data still unread; it must consume that data and returns false
// on a giflib error.
using TFrameVisitor = std::function<bool(GifFileType&, const TGifFrame&)>;

// A frame's local colour table takes precedence over the global one; both may be absent.
const ColorMapObject* FrameColorMap(const GifFileType& gif)
{
    return gif.Image.ColorMap ? gif.Image.ColorMap : gif.SColorMap;
}

QRgb MapColor(const ColorMapObject& map, int index)
{
    // Out-of-range indexes, including NO_TRANSPARENT_COLOR (-1), give black.
    if (index < 0 || index >= map.ColorCount)
        return qRgb(0, 0, 0);
    const GifColorType& color = map.Colors[index];
    return qRgb(color.Red, color.Green, color.Blue);
}

// An extension's code and data sub-blocks; false on a giflib error.
bool ReadExtension(GifFileType& gif, int& code, QList<QByteArray>& blocks)
{
    GifByteType* block = nullptr;
    if (DGifGetExtension(&gif, &code, &block) == GIF_ERROR)
        return false;
    while (block) {
        // Each sub-block starts with its length byte, which is left out of the copy; giflib ends
        // the chain with a null block.
        blocks.append(QByteArray(reinterpret_cast<const char*>(block + 1), block[0]));
        if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

// Both identifiers carry a loop count in the same layout.
bool IsLoopBlock(const QList<QByteArray>& blocks)
{
    return !blocks.isEmpty() && (blocks[0] == "NETSCAPE2.0" || blocks[0] == "ANIMEXTS1.0");
}

// Sub-blocks as the file stores them, each behind its length.
QByteArray ChainOf(const QList<QByteArray>& blocks)
{
    QByteArray chain;
    for (const QByteArray& block : blocks)
        chain += char(block.size()) + block;
    return chain;
}

QList<QByteArray> BlocksOf(const QByteArray& chain)
{
    QList<QByteArray> blocks;
    // Stops at a zero length byte or at the end of the chain; mid() shortens a block that runs
    // past the end.
    for (qsizetype at = 0; at < chain.size() && chain[at] != 0;) {
        const int length = uchar(chain[at]);
        blocks.append(chain.mid(at + 1, length));
        at += 1 + length;
    }
    return blocks;
}

// Walks the records up to the trailer, or through frame lastFrame when that is not negative. A
// file that breaks off after at least one whole frame counts as ending there: partly downloaded
// or damaged animations still show what arrived intact.
TImageStatus WalkFrames(QIODevice& in, int lastFrame, TGifFileInfo& info,
                        const TFrameVisitor& visit)
{
    int error = 0;
    TGifReader gif(DGifOpen(&in, ReadFromDevice, &error));
    if (!gif)
        return ReadFailure(error);
    info = TGifFileInfo();
    info.Screen = QSize(gif->SWidth, gif->SHeight);
    // A graphic control extension applies only to the next image; the state is reset after each
    // frame.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    QList<QByteArray> comments, appExtensions;
    int frameCount = 0;
    // Once at least one frame has been visited, an error ends the walk as a success.
    const auto broken = [&] {
        return frameCount > 0 ? TImageStatus::Ok() : ReadFailure(gif->Error);
    };
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR)
            return broken();
        if (record == TERMINATE_RECORD_TYPE) {
            // Extensions after the last frame belong to no frame, so they go to the file info.
            info.TrailingComments = comments;
            info.TrailingAppExtensions = appExtensions;
            return TImageStatus::Ok();
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            QList<QByteArray> blocks;
            if (!ReadExtension(*gif, code, blocks))
                return broken();
            // Only a block of at least 4 bytes is decoded; a shorter one leaves the previous
            // state.
            if (code == GRAPHICS_EXT_FUNC_CODE && !blocks.isEmpty() && blocks[0].size() >= 4)
                DGifExtensionToGCB(4, reinterpret_cast<const GifByteType*>(blocks[0].constData()), &control);
            else if (code == COMMENT_EXT_FUNC_CODE)
                comments.append(blocks.join());
            else if (code == APPLICATION_EXT_FUNC_CODE && IsLoopBlock(blocks))
                info.LoopCount = blocks.size() > 1 && blocks[1].size() >= 3 && blocks[1][0] == 1
                                     ? uchar(blocks[1][1]) | uchar(blocks[1][2]) << 8
                                     : 0;
            else if (code == APPLICATION_EXT_FUNC_CODE && !blocks.isEmpty())
                appExtensions.append(ChainOf(blocks));
            continue;
        }
        // Any other record type ends the walk as damage.
        if (record != IMAGE_DESC_RECORD_TYPE)
            return broken();
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            return broken();
        if (frameCount >= MaxFrameCount)
            return ReadFailure(QStringLiteral("it holds more than %1 frames.").arg(MaxFrameCount));
        const GifImageDesc& desc = gif->Image;
        // A frame with no pixels after earlier frames ends the animation quietly; as the first
        // frame it fails.
        if (desc.Width <= 0 || desc.Height <= 0) {
            if (frameCount > 0)
                return TImageStatus::Ok();
            return ReadFailure(QStringLiteral("frame %1 has no pixels.").arg(frameCount + 1));
        }
        const ColorMapObject* map = FrameColorMap(*gif);
        TGifFrame frame;
        frame.Rect = QRect(desc.Left, desc.Top, desc.Width, desc.Height);
        frame.Delay = control.DelayTime;
        frame.Disposal = control.DisposalMode;
        frame.TransparentIndex = control.TransparentColor;
        // Falls back to black when the index is outside the table or there is no transparency.
        frame.TransparentColor = map ? MapColor(*map, control.TransparentColor) : 0;
        frame.ColorBits = map ? map->BitsPerPixel : 8;
        // The extensions read since the previous frame go to this frame, and the lists start empty
        // again.
        frame.Comments = std::exchange(comments, {});
        frame.AppExtensions = std::exchange(appExtensions, {});
        control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        if (!visit(*gif, frame))
            return broken();
        // This compares the index of the frame just visited with lastFrame. A lastFrame of -1
        // never matches, so the walk runs to the trailer.
        if (++frameCount - 1 == lastFrame)
            return TImageStatus::Ok();
    }
}

// Reads the LZW code blocks without decoding them, until giflib hands back the null block.
bool SkipPixels(GifFileType& gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(&gif, &codeSize, &block) == GIF_ERROR)
        return false;
    while (block)
        if (DGifGetCodeNext(&gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// The frame table, without decoding pixels. The canvas is the logical screen grown to hold every
// frame, which also serves files that state a screen of 0 x 0.
bool DrawFrame(GifFileType& gif, const TGifFrame& frame, const QRect& visible, QImage& canvas);

// Whether frame last of the file at start decodes (see DrawFrame()).
bool FrameDecodes(QIODevice& in, qint64 start, int last)
{
    // Walks the file again from start; earlier frames are skipped and only frame last is decoded.
    // The empty visible rectangle means no row is drawn, so the null image is never touched.
    if (!in.seek(start))
        return false;
    TGifFileInfo info;
    QImage nowhere;
    int index = 0;
    bool decoded = false;
    WalkFrames(in, last, info, [&](GifFileType& gif, const TGifFrame& frame) {
        if (index++ < last)
            return SkipPixels(gif);
        decoded = DrawFrame(gif, frame, QRect(), nowhere);
        return decoded;
    });
    return decoded;
}

TImageStatus ReadLayout(QIODevice& in, TGifLayout& layout)
{
    const qint64 start = in.pos();
    bool cutShort = false;
    const TImageStatus walked = WalkFrames(in, -1, layout.Info, [&](GifFileType& gif, const TGifFrame& frame) {
        // Running out of data is tolerated and the frame kept for now; any other giflib error ends
        // the walk.
        if (!SkipPixels(gif)) {
            if (gif.Error != D_GIF_ERR_READ_FAILED)
                return false;
            cutShort = true;
        }
        layout.Frames.append(frame);
        return true;
    });
    if (!walked)
        return walked;
    // Data that breaks off may still hold the frame's pixels: only a decode tells.
    if (cutShort && !FrameDecodes(in, start, int(layout.Frames.size()) - 1))
        layout.Frames.removeLast();
    if (layout.Frames.isEmpty())
        return ReadFailure(QStringLiteral("it holds no picture."));
    // The trailing extensions join the last frame, so a rewritten file places them before it.
    layout.Frames.last().Comments += layout.Info.TrailingComments;
    layout.Frames.last().AppExtensions += layout.Info.TrailingAppExtensions;
    const QSize screen = layout.Info.Screen;
    qint64 width = screen.width(), height = screen.height();
    for (qsizetype i = 0; i < layout.Frames.size(); ++i) {
        const QRect& rect = layout.Frames[i].Rect;
        // Sums in qint64 so that an offset plus a width cannot overflow int.
        const qint64 grownWidth = std::max<qint64>(width, qint64(rect.x()) + rect.width());
        const qint64 grownHeight = std::max<qint64>(height, qint64(rect.y()) + rect.height());
        if (TImageStatus sane = CheckPictureDimensions(grownWidth, grownHeight); !sane) {
            // The first frame must fit; a later one that breaks the size limit cuts the animation
            // there.
            if (i == 0)
                return sane;
            // A frame far off the screen is damage: the animation ends before it.
            layout.Frames.resize(i);
            break;
        }
        width = grownWidth;
        height = grownHeight;
    }
    layout.Canvas = QSize(int(width), int(height));
    return TImageStatus::Ok();
}

// Interlaced frames store rows in four passes. For 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7,
// 9.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve(height);
    if (!interlaced) {
        for (int row = 0; row < height; ++row)
            rows.push_back(row);
        return rows;
    }
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < height; row += steps[pass])
            rows.push_back(row);
    return rows;
}

// The colours of a frame without any colour table (neither its own nor the file's): greys from
// black to white over the smallest bit depth that holds its highest index, so two indexes are
// black and white.
std::vector<QRgb> DefaultColors(int highestIndex)
{
    // Doubles until the highest index fits. For index 5 the levels become 8, and index 5 is 5 *
    // 255 / 7 = 182. Index 0 gives 2 levels, black and white.
    int levels = 2;
    while (levels <= highestIndex)
        levels *= 2;
    // Indexes above the levels stay white.
    std::vector<QRgb> colors(256, qRgb(255, 255, 255));
    for (int i = 0; i < levels; ++i)
        colors[i] = qRgb(i * 255 / (levels - 1), i * 255 / (levels - 1), i * 255 / (levels - 1));
    return colors;
}

// Draws the frame's rows that fall inside visible, a part of the canvas; every row is decoded,
// drawn or not, so the pixel data is consumed.
bool DrawFrame(GifFileType& gif, const TGifFrame& frame, const QRect& visible, QImage& canvas)
{
    const ColorMapObject* map = FrameColorMap(gif);
    // With no colour table every entry stays 0 until the defaults are chosen after all rows.
    std::vector<QRgb> colors(256);
    for (int i = 0; map && i < 256; ++i)
        colors[i] = MapColor(*map, i);
    // Without a colour table the colours depend on every index: the visible ones wait here.
    std::vector<GifPixelType> waiting(map ? 0 : size_t(std::max(0, visible.width())) * std::max(0, visible.height()));
    int highestIndex = 0;
    const int width = frame.Rect.width();
    std::vector<GifPixelType> line(width);
    const std::vector<int> rows = RowOrder(frame.Rect.height(), gif.Image.Interlace);
    for (int row : rows) {
        // Data unreadable in the last row (of several), as when a file ends right after its
        // pixels, keeps the frame with that row as far as it decoded.
        if (DGifGetLine(&gif, line.data(), width) == GIF_ERROR && (row != rows.back() || rows.size() < 2))
            return false;
        const int y = frame.Rect.y() + row;
        // Rows outside visible are still read above, so that the decoder keeps its place in the
        // data.
        if (y < visible.top() || y > visible.bottom())
            continue;
        // Offsets the row to visible's left edge; Composite passes a rectangle that lies inside
        // the frame's.
        const GifPixelType* visibleLine = line.data() + (visible.left() - frame.Rect.x());
        if (!map) {
            std::copy_n(visibleLine, visible.width(), waiting.begin() + qsizetype(y - visible.top()) * visible.width());
            for (int x = 0; x < visible.width(); ++x)
                if (visibleLine[x] != frame.TransparentIndex)
                    highestIndex = std::max<int>(highestIndex, visibleLine[x]);
            continue;
        }
        QRgb* out = reinterpret_cast<QRgb*>(canvas.scanLine(y)) + visible.left();
        for (int x = 0; x < visible.width(); ++x)
            if (visibleLine[x] != frame.TransparentIndex)
                out[x] = colors[visibleLine[x]];
    }
    // The greys depend on the highest index of all visible rows, so they are applied only after
    // every row is read.
    if (!map && !waiting.empty()) {
        colors = DefaultColors(highestIndex);
        for (int y = 0; y < visible.height(); ++y) {
            const GifPixelType* indexes = waiting.data() + qsizetype(y) * visible.width();
            QRgb* out = reinterpret_cast<QRgb*>(canvas.scanLine(visible.top() + y)) + visible.left();
            for (int x = 0; x < visible.width(); ++x)
                if (indexes[x] != frame.TransparentIndex)
                    out[x] = colors[indexes[x]];
        }
    }
    return true;
}

void CopyRect(const QImage& from, const QRect& fromRect, QImage& to, const QPoint& toPoint)
{
    for (int row = 0; row < fromRect.height(); ++row)
        std::copy_n(reinterpret_cast<const QRgb*>(from.constScanLine(fromRect.y() + row)) + fromRect.x(),
                    fromRect.width(), reinterpret_cast<QRgb*>(to.scanLine(toPoint.y() + row)) + toPoint.x());
}

void ClearRect(QImage& canvas, const QRect& rect)
{
    for (int row = rect.top(); row <= rect.bottom(); ++row)
        std::fill_n(reinterpret_cast<QRgb*>(canvas.scanLine(row)) + rect.x(), rect.width(), QRgb(0));
}

// Frames 0 to last drawn in turn, each earlier one disposed of as it asks before the next;
// drawn(i, canvas) sees the canvas as frame i leaves it.
TImageStatus Composite(QIODevice& in, const TGifLayout& layout, int last, const TProgress& progress,
                       const std::function<void(int, const QImage&)>& drawn)
{
    // ARGB32, so that areas left uncovered or cleared by disposal stay transparent.
    QImage canvas(layout.Canvas, QImage::Format_ARGB32);
    if (canvas.isNull())
        return ReadFailure(QStringLiteral("there is not enough memory for a picture of %1 x %2 pixels.")
                               .arg(layout.Canvas.width()).arg(layout.Canvas.height()));
    canvas.fill(Qt::transparent);
    // The canvas under the previous frame, kept only when that frame asked to be restored.
    QImage underPrevious;
    QRect previousRect;
    int previousDisposal = DISPOSAL_UNSPECIFIED;
    int index = 0;
    bool aborted = false;
    TGifFileInfo info;
    // A frame whose pixels are damaged ends the animation; the frames before it are kept.
    const TImageStatus walked = WalkFrames(in, last, info, [&](GifFileType& gif, const TGifFrame& frame) {
        // The file may have changed since the layout was read: this walk's rectangles are the
        // ones drawn, so each is clipped to the canvas here and nothing of the layout is trusted.
        const QRect rect = frame.Rect & canvas.rect();
        if (index > 0) {
            // Disposal of the previous frame happens just before the next frame is drawn, so
            // drawn() always sees the canvas with the frame still on it.
            if (previousDisposal == DISPOSE_BACKGROUND)
                ClearRect(canvas, previousRect);
            else if (previousDisposal == DISPOSE_PREVIOUS && !underPrevious.isNull())
                CopyRect(underPrevious, underPrevious.rect(), canvas, previousRect.topLeft());
        }
        // copy() of an empty rectangle would copy the whole canvas.
        underPrevious = frame.Disposal == DISPOSE_PREVIOUS && index < last && !rect.isEmpty() ? canvas.copy(rect) : QImage();
        previousRect = rect;
        previousDisposal = frame.Disposal;
        if (progress.IsAborted()) {
            aborted = true;
            // After an abort, the remaining frames up to last are skipped rather than drawn, and
            // the walk ends normally.
            return SkipPixels(gif);
        }
        // A frame beyond the layout's table ends the walk as damage; since earlier frames exist,
        // the walk still succeeds.
        if (index >= layout.Frames.size() || !DrawFrame(gif, frame, rect, canvas))
            return false;
        drawn(index++, canvas);
        return true;
    });
    if (aborted)
        return TImageStatus::Failed(QStringLiteral("Reading the picture was aborted."));
    return walked;
}

bool HasTransparentPixels(const QImage& canvas)
{
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        // Any alpha below 255 counts, including pixels never covered by a frame.
        if (std::any_of(line, line + canvas.width(), [](QRgb pixel) { return qAlpha(pixel) < 255; }))
            return true;
    }
    return false;
}

void FillParams(const TGifLayout& layout, int frameIndex, TIOParams& params)
{
    const TGifFrame& frame = layout.Frames.at(frameIndex);
    params.Format = QStringLiteral("GIF");
    params.Width = layout.Canvas.width();
    params.Height = layout.Canvas.height();
    params.BitsPerPixel = frame.ColorBits;
    params.ImageIndex = frameIndex;
    params.ImageCount = int(layout.Frames.size());
    params.FrameDelay = frame.Delay;
    params.GifTransparent = frame.TransparentIndex != NO_TRANSPARENT_COLOR;
    // The colour is reported only when the frame has a transparent index.
    params.GifTransparentColor = params.GifTransparent ? frame.TransparentColor : 0;
    params.GifLoopCount = layout.Info.LoopCount;
    params.GifDisposal = frame.Disposal;
    params.GifFrameRect = frame.Rect;
    params.GifComments = frame.Comments;
    params.GifAppExtensions = frame.AppExtensions;
}

// The picture of one frame; it shares the canvas's pixels until the canvas is drawn on again.
TPicture FramePicture(const TGifLayout& layout, int frameIndex, const QImage& canvas)
{
    TPicture picture;
    FillParams(layout, frameIndex, picture.Params);
    picture.Params.HasAlpha = HasTransparentPixels(canvas);
    // An opaque canvas becomes RGB32; a copy of the canvas with alpha shares its pixels until the
    // next draw.
    picture.Image = picture.Params.HasAlpha ? canvas : canvas.convertToFormat(QImage::Format_RGB32);
    return picture;
}

// The frame table of a file whose reading starts at start, with the device back there.
TImageStatus ReadLayoutAndRewind(QIODevice& in, qint64 start, TGifLayout& layout)
{
    if (TImageStatus status = ReadLayout(in, layout); !status)
        return status;
    // A seek that fails is reported with the device's error text.
    return in.seek(start) ? TImageStatus::Ok() : ReadFailure(in.errorString());
}

// A frame reduced to its palette, with the palette as giflib stores it.
struct TIndexedFrame {
    QImage Indexes;
    TColorMap Map;
    int TransparentIndex = NO_TRANSPARENT_COLOR;
};

// A frame that had a transparent colour keeps one, used or not.
TIndexedFrame ToIndexed(const QImage& image, bool keepTransparent = false)
{
    TIndexedFrame indexed;
    // Uses up to 256 colours; the quantizer gives any transparent pixels an entry with alpha 0.
    indexed.Indexes = QuantizeToPalette(image);
    QList<QRgb> table = indexed.Indexes.colorTable();
    // Adds an unused transparent entry when asked, unless the table is full or already has one.
    if (keepTransparent && table.size() < 256
        && std::none_of(table.begin(), table.end(), [](QRgb colour) { return qAlpha(colour) == 0; }))
        table.append(0u);
    // Pads the table with black to a power of two: for example, 5 entries become 8.
    std::vector<GifColorType> colors(size_t(1) << GifBitSize(int(table.size())), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i) {
        const QRgb colour = table[i];
        colors[i] = GifColorType{GifByteType(qRed(colour)), GifByteType(qGreen(colour)), GifByteType(qBlue(colour))};
        // The entry with alpha 0 becomes the frame's transparent index.
        if (qAlpha(colour) == 0)
            indexed.TransparentIndex = i;
    }
    // GifMakeMapObject() may return null; callers check Map before using it.
    indexed.Map.reset(GifMakeMapObject(int(colors.size()), colors.data()));
    return indexed;
}

bool PutExtension(GifFileType& gif, int code, const QList<QByteArray>& blocks)
{
    if (EGifPutExtensionLeader(&gif, code) == GIF_ERROR)
        return false;
    for (const QByteArray& block : blocks)
        if (!block.isEmpty()
            && EGifPutExtensionBlock(&gif, int(block.size()), reinterpret_cast<const GifByteType*>(block.constData()))
                   == GIF_ERROR)
            return false;
    return EGifPutExtensionTrailer(&gif) != GIF_ERROR;
}

bool PutLoopCount(GifFileType& gif, int loopCount)
{
    // The same layout that WalkFrames() reads: id 1, then a little-endian count.
    const char data[] = {1, char(loopCount & 0xff), char((loopCount >> 8) & 0xff)};
    return PutExtension(gif, APPLICATION_EXT_FUNC_CODE, {QByteArray("NETSCAPE2.0"), QByteArray(data, 3)});
}

// What the file carried before the frame, written back in front of it.
bool PutCarriedExtensions(GifFileType& gif, const TIOParams& params)
{
    for (const QByteArray& comment : params.GifComments) {
        QList<QByteArray> blocks;
        // Comments are cut into sub-blocks of at most 255 bytes, the most one length byte can
        // state.
        for (qsizetype at = 0; at < comment.size(); at += 255)
            blocks.append(comment.mid(at, 255));
        if (!PutExtension(gif, COMMENT_EXT_FUNC_CODE, blocks))
            return false;
    }
    for (const QByteArray& chain : params.GifAppExtensions)
        if (!PutExtension(gif, APPLICATION_EXT_FUNC_CODE, BlocksOf(chain)))
            return false;
    return true;
}

TImageStatus WriteGif(QIODevice& out, const TFrameList& frames, const TProgress& progress)
{
    for (const TPicture& frame : frames)
        if (frame.Image.isNull())
            return TImageStatus::Failed(QStringLiteral("There is no picture to write."));
    // The screen and the plan's rectangles, pixels and disposals come from the frames together.
    const QSize screen = GifScreenOf(frames);
    if (TImageStatus sane = CheckPictureDimensions(screen.width(), screen.height()); !sane)
        return sane;
    const QList<TGifPlannedFrame> plan = PlanGifFrames(frames, screen);
    // The first frame is quantized before the file is opened because its colour table becomes the
    // global one.
    TIndexedFrame first = ToIndexed(plan.first().Pixels, frames.first().Params.GifTransparent);
    if (first.Indexes.isNull() || !first.Map)
        return WriteFailure(E_GIF_ERR_NOT_ENOUGH_MEM);

    int error = 0;
    TGifWriter gif(EGifOpen(&out, WriteToDevice, &error));
    if (!gif)
        return WriteFailure(error);
    // Version 89a is needed for the graphic control, comment and application extensions.
    EGifSetGifVersion(gif.get(), true);
    // Colour resolution 8, background index 0.
    if (EGifPutScreenDesc(gif.get(), screen.width(), screen.height(), 8, 0, first.Map.get()) == GIF_ERROR)
        return WriteFailure(gif->Error);
    const int loopCount = frames.first().Params.GifLoopCount;
    // The loop extension goes only into animations, with a count clamped to 16 bits.
    if (frames.size() > 1 && loopCount >= 0 && !PutLoopCount(*gif, std::min(loopCount, 0xffff)))
        return WriteFailure(gif->Error);
    TImageStatus status = WriteEachFrame(frames, progress, [&](int i, const TPicture& frame) {
        const TGifPlannedFrame& planned = plan.at(i);
        // Frame 0 reuses the colour table written in the screen descriptor, so its descriptor
        // below gets no local table.
        TIndexedFrame indexed = i == 0 ? std::move(first) : ToIndexed(planned.Pixels, frame.Params.GifTransparent);
        if (indexed.Indexes.isNull() || !indexed.Map)
            return WriteFailure(E_GIF_ERR_NOT_ENOUGH_MEM);
        // No user input flag; the delay is clamped to the 16 bits of the field.
        const GraphicsControlBlock control{planned.Disposal, false, std::clamp(frame.Params.FrameDelay, 0, 0xffff),
                                           indexed.TransparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        const QRect& rect = planned.Rect;
        if (!PutCarriedExtensions(*gif, frame.Params)
            || EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR
            || EGifPutImageDesc(gif.get(), rect.x(), rect.y(), rect.width(), rect.height(), false,
                                i == 0 ? nullptr : indexed.Map.get()) == GIF_ERROR)
            return WriteFailure(gif->Error);
        // giflib masks the line in place, so it gets a copy.
        std::vector<GifPixelType> line(rect.width());
        // Each row is copied into line first, so giflib changes the copy and not the image.
        for (int y = 0; y < rect.height(); ++y) {
            std::copy_n(indexed.Indexes.constScanLine(y), rect.width(), line.begin());
            if (EGifPutLine(gif.get(), line.data(), rect.width()) == GIF_ERROR)
                return WriteFailure(gif->Error);
        }
        return TImageStatus::Ok();
    });
    int closeError = 0;
    // release() stops the deleter from closing a second time; a close error replaces only a
    // success.
    if (EGifCloseFile(gif.release(), &closeError) == GIF_ERROR && status)
        status = WriteFailure(closeError);
    return status;
}

} // namespace

bool TGifCodec::Sniff(const QByteArray& head) const
{
    // Both signatures that GIF files start with.
    return head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

TImageStatus TGifCodec::ReadHeader(QIODevice& in, TIOParams& params) const
{
    const qint64 start = in.pos();
    TGifLayout layout;
    const TImageStatus status = ReadLayout(in, layout);
    // The device is sought back whether or not the layout was read.
    in.seek(start);
    if (!status)
        return status;
    FillParams(layout, 0, params);
    const TGifFrame& first = layout.Frames.first();
    // A first frame that leaves part of the canvas uncovered also leaves transparent pixels.
    params.HasAlpha = params.GifTransparent || first.Rect != QRect(QPoint(0, 0), layout.Canvas);
    return TImageStatus::Ok();
}

TImageStatus TGifCodec::Read(QIODevice& in, int frameIndex, TPicture& picture, const TProgress& progress) const
{
    TGifLayout layout;
    if (TImageStatus status = ReadLayoutAndRewind(in, in.pos(), layout); !status)
        return status;
    if (frameIndex < 0 || frameIndex >= layout.Frames.size())
        return NoSuchFrame(frameIndex);
    TPicture result;
    // Frames up to frameIndex are composited, since disposal depends on them; only the requested
    // frame is kept.
    const TImageStatus status = Composite(in, layout, frameIndex, progress, [&](int index, const QImage& canvas) {
        if (index == frameIndex)
            result = FramePicture(layout, index, canvas);
    });
    if (!status)
        return status;
    // The frame's pixels are damaged, or a file rewritten since its layout was read ends before it.
    if (result.Image.isNull())
        return ReadFailure(QStringLiteral("picture number %1 is damaged.").arg(frameIndex + 1));
    picture = std::move(result);
    progress.Step(100);
    return TImageStatus::Ok();
}

TImageStatus TGifCodec::ReadAllFrames(QIODevice& in, TFrameList& frames, const TProgress& progress) const
{
    TGifLayout layout;
    if (TImageStatus status = ReadLayoutAndRewind(in, in.pos(), layout); !status)
        return status;
    const qint64 framePixels = qint64(layout.Canvas.width()) * layout.Canvas.height();
    // Every frame is a full canvas held at once, so their total must stay within the pixel limit.
    if (framePixels * layout.Frames.size() > MaxPicturePixels)
        return ReadFailure(QStringLiteral("its %1 frames of %2 x %3 pixels are too large to hold at once.")
                               .arg(layout.Frames.size()).arg(layout.Canvas.width()).arg(layout.Canvas.height()));
    TFrameList result;
    const double step = 100.0 / double(layout.Frames.size());
    const TImageStatus status =
        Composite(in, layout, int(layout.Frames.size()) - 1, progress, [&](int index, const QImage& canvas) {
            result.append(FramePicture(layout, index, canvas));
            progress.Step(int(index * step));
        });
    if (!status)
        return status;
    if (result.isEmpty())
        return ReadFailure(QStringLiteral("it holds no picture."));
    // Compositing can end before the layout's last frame, so the count comes from the frames
    // decoded.
    for (TPicture& frame : result)
        frame.Params.ImageCount = int(result.size());
    frames = std::move(result);
    return TImageStatus::Ok();
}

TImageStatus TGifCodec::Write(QIODevice& out, const QString&, const TPicture& picture, const TProgress& progress) const
{
    // WriteGif() gets an empty progress; FinishSingleWrite() reports 100 percent and checks for an
    // abort.
    return FinishSingleWrite(WriteGif(out, TFrameList{picture}, {}), progress);
}

TImageStatus TGifCodec::WriteFrames(QIODevice& out, const QString&, const TFrameList& frames,
                                    const TProgress& progress) const
{
    if (frames.isEmpty())
        return TImageStatus::Failed(QStringLiteral("There is no picture to write."));
    return WriteGif(out, frames, progress);
}

bool SetGifEndlessLoop(QByteArray& gif)
{
    // 6 signature bytes plus the 7-byte logical screen descriptor.
    constexpr qsizetype headerSize = 13;
    if (gif.size() < headerSize || !TGifCodec().Sniff(gif))
        return false;
    const uchar packed = uchar(gif.at(10));
    // With the high bit of the packed byte set, the global table holds 3 * 2^(n + 1) bytes. For
    // packed 0x87 that is 3 * 256 = 768, ending at 781.
    const qsizetype tableEnd = headerSize + ((packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 7) + 1)) : 0);
    if (tableEnd > gif.size())
        return false;
    // The loop block is an extension, which version 89a requires.
    gif.replace(3, 3, "89a");

    const auto isLoopBlock = [&](qsizetype at) {
        const QByteArrayView id = QByteArrayView(gif).sliced(at + 3, std::min<qsizetype>(11, gif.size() - at - 3));
        // 0x21 introducer, label 0xff, block size 11, then the identifier.
        return uchar(gif.at(at + 1)) == 0xff && gif.at(at + 2) == 11 && (id == "NETSCAPE2.0" || id == "ANIMEXTS1.0");
    };
    qsizetype at = tableEnd;
    // Only the extensions right after the global table are scanned; the first record that is not
    // an extension ends the scan.
    while (at + 3 <= gif.size() && uchar(gif.at(at)) == 0x21) {
        const qsizetype start = at;
        // at + 2 is the first sub-block's length byte; each jump passes one sub-block.
        qsizetype next = at + 2;
        while (next < gif.size() && gif.at(next) != 0)
            next += 1 + uchar(gif.at(next));
        if (next >= gif.size())
            break; // a damaged block: what follows is left as it is
        ++next;
        if (isLoopBlock(start)) {
            gif.remove(start, next - start);
            // The scan resumes where the removed block began, which now holds the next record.
            next = start;
        }
        at = next;
    }
    // A NETSCAPE2.0 block with loop count 0, 19 bytes in all.
    static const QByteArray loopBlock("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    // The new block goes first after the global table, in place of any loop blocks removed.
    gif.insert(tableEnd, loopBlock);
    return true;
}

} // namespace orv
