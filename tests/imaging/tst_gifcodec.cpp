/*
 * Tests the GIF codec with files written by giflib, by hand, or by the codec itself. `EncodeGif`
 * writes exact frame rectangles, disposals and rows through giflib. `RawGif` and `RawFrame`
 * assemble bytes that no encoder would write, to reach damaged or odd frame tables.
 * `TRewrittenFile` serves one file until it is read to the end, and another after a seek back to
 * its start, so the tests see how the reader handles a file whose frames change between the head
 * scan and the pixel read. The tests cover disposal compositing, interlacing, clipping, size and
 * count limits, damage recovery, and `SetGifEndlessLoop`.
 */
#include "imaging/codecs/gifcodec.h"
#include "imaging/imageio.h"

#include "framefixtures.h"

#include <QtTest>
#include <QBuffer>

#include <gif_lib.h>

using namespace orv;

namespace {

// The exact block that `SetGifEndlessLoop` must leave right after the header and colour table.
const QByteArray LoopBlock("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

// Red, blue, green, white: the palette of the hand-made files below.
const QRgb Palette[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};

// One frame as giflib will write it. `Rows` must hold `Rect.width() * Rect.height()` palette
// indexes, in pass order when `Interlaced` is set.
struct TRawFrame {
    QRect Rect;
    int Disposal = DISPOSE_DO_NOT;
    int TransparentIndex = NO_TRANSPARENT_COLOR;
    QByteArray Rows; ///< palette indexes, row after row in the order written
    bool Interlaced = false;
};

int AppendToBuffer(GifFileType* gif, const GifByteType* data, int size)
{
    // giflib's output callback: `UserData` holds the `QBuffer` given to `EGifOpen`. Returning the
    // bytes written tells giflib how much went through.
    return int(static_cast<QBuffer*>(gif->UserData)->write(reinterpret_cast<const char*>(data), size));
}

// A GIF with exactly the frame rectangles, disposals and rows given, written with giflib itself.
QByteArray EncodeGif(QSize screen, const QList<TRawFrame>& frames)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, AppendToBuffer, &error);
    // A 4-entry global table built from `Palette`, so index i of every frame shows `Palette[i]`.
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = {GifByteType(qRed(Palette[i])), GifByteType(qGreen(Palette[i])), GifByteType(qBlue(Palette[i]))};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    // Version 89a is needed for the graphics control extensions written below.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, map);
    for (const TRawFrame& frame : frames) {
        // Each frame gets its disposal, no user-input flag, a delay of 5 and its transparent
        // index, written just before its descriptor.
        const GraphicsControlBlock control{frame.Disposal, false, 5, frame.TransparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        const QRect& r = frame.Rect;
        // A null colour map means no local table, so frames use the global palette.
        EGifPutImageDesc(gif, r.x(), r.y(), r.width(), r.height(), frame.Interlaced, nullptr);
        // A copy is taken because `EGifPutLine` takes a non-const pointer.
        QByteArray rows = frame.Rows;
        // Row y begins at byte `y * width`; an interlaced frame's rows are written in the order
        // `Rows` gives them.
        for (int y = 0; y < r.height(); ++y)
            EGifPutLine(gif, reinterpret_cast<GifPixelType*>(rows.data()) + y * r.width(), r.width());
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// A red screen of 4 x 4, a blue 2 x 2 frame in the middle disposed of as given, and a green pixel
// at the top left.
QByteArray LayeredGif(int disposal, int transparentIndex = NO_TRANSPARENT_COLOR)
{
    // Index 0 (red) fills the screen, index 1 (blue) covers (1,1)–(2,2), and index 2 (green) sets
    // (0,0). The blue frame's disposal decides what the green frame is drawn over.
    TRawFrame red{QRect(0, 0, 4, 4), DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, QByteArray(16, 0)};
    TRawFrame blue{QRect(1, 1, 2, 2), disposal, transparentIndex, QByteArray(4, 1)};
    TRawFrame green{QRect(0, 0, 1, 1), DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, QByteArray(1, 2)};
    return EncodeGif(QSize(4, 4), {red, blue, green});
}

QByteArray Le16(int value)
{
    // Little-endian: 300 gives the bytes 0x2c then 0x01.
    return QByteArray(1, char(value & 0xff)) + QByteArray(1, char((value >> 8) & 0xff));
}

// A one-pixel frame as bytes: descriptor and the LZW data of a single index 0.
QByteArray RawFrame(int left, int top, int width, int height, const QByteArray& lzw = QByteArray("\x02\x02\x44\x01\x00", 5))
{
    // An image separator, position and size as 16-bit values, then a zero flags byte: no local
    // table and not interlaced.
    return QByteArray(1, ',') + Le16(left) + Le16(top) + Le16(width) + Le16(height) + QByteArray(1, '\0') + lzw;
}

// A GIF assembled byte by byte, for frame tables no encoder would write.
QByteArray RawGif(int width, int height, const QByteArray& records, bool colourTable = true)
{
    QByteArray gif = "GIF89a" + Le16(width) + Le16(height);
    // 0x80 sets the global table flag with a size field of 0, meaning two entries, which the six
    // bytes below supply. The two bytes after it are the background index and aspect ratio.
    gif += char(colourTable ? 0x80 : 0x00);
    gif += QByteArray(2, '\0');
    if (colourTable)
        gif += QByteArray("\0\0\0\xff\xff\xff", 6);
    // The trailer byte ends the file after the records.
    return gif + records + ';';
}

qsizetype ColourTableEnd(const QByteArray& gif)
{
    const uchar packed = uchar(gif.at(10));
    // Byte 10 holds the global table flag (bit 7) and size field (low 3 bits), with 3 × 2^(n+1)
    // table bytes after the 13-byte header. For `RawGif`, 0x80 gives 13 + 6 = 19; a size field of
    // 1 gives 13 + 12 = 25.
    return 13 + ((packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 7) + 1)) : 0);
}

TImageStatus LoadGif(const QByteArray& bytes, int frameIndex, TPicture& picture)
{
    // Goes through the generic loading path with a `.gif` name, not through `TGifCodec` directly.
    return LoadFromBytes(bytes, QStringLiteral("picture.gif"), frameIndex, picture);
}

QByteArray WriteFramesToBytes(const TFrameList& frames)
{
    return WrittenBytes([&](QIODevice& out) { return TGifCodec().WriteFrames(out, ".gif", frames, {}).IsOk(); });
}

// A file that is rewritten while it is read: it serves first until a read reaches its end, and
// second from the next seek to its start on, as a file replaced between two walks would.
class TRewrittenFile : public QIODevice {
public:
    TRewrittenFile(QByteArray first, QByteArray second) : FBytes(std::move(first)), FSecond(std::move(second))
    {
        // Unbuffered, so every read reaches `readData` and `FReadToEnd` reflects what the reader
        // has really consumed.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return FBytes.size(); }
    bool seek(qint64 pos) override
    {
        // The swap happens only on a seek to 0 after a read has reached the end. Seeks elsewhere,
        // or before the end was reached, keep serving the first bytes.
        if (pos == 0 && FReadToEnd)
            FBytes = FSecond;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Clamped at 0, so a position past the end of shorter replaced bytes reads nothing instead
        // of copying out of range.
        const qint64 count = std::max<qint64>(0, std::min(maxSize, FBytes.size() - pos()));
        std::memcpy(data, FBytes.constData() + pos(), size_t(count));
        FReadToEnd = FReadToEnd || pos() + count >= FBytes.size();
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray FBytes;
    QByteArray FSecond;
    bool FReadToEnd = false;
};

// A 4 x 4 screen with one blue frame at rect, padded with a comment so that the reader's first
// look at the head does not reach the end.
QByteArray OneBlueFrame(const QRect& rect)
{
    QByteArray gif = EncodeGif(QSize(4, 4), {TRawFrame{rect, DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR,
                                                       QByteArray(rect.width() * rect.height(), 1)}});
    // The 64-byte comment block sits after the colour table, pushing the frame further into the
    // file.
    gif.insert(ColourTableEnd(gif), "\x21\xfe\x40" + QByteArray(64, 'c') + QByteArray(1, '\0'));
    return gif;
}

} // namespace

class TestGifCodec : public QObject {
    Q_OBJECT

private slots:
    void AnimationRoundTripKeepsFramesDelaysAndTransparency()
    {
        const TFrameList frames = ThreeFrames();
        const QByteArray gif = WriteFramesToBytes(frames);
        QVERIFY(!gif.isEmpty());

        TIOParams header;
        QVERIFY(ReadHeaderFromBytes(TGifCodec(), gif, header));
        // The header scan alone must already report all three frames and the 21 x 13 screen.
        QCOMPARE(header.ImageCount, 3);
        QCOMPARE(QSize(header.Width, header.Height), QSize(21, 13));

        for (int i = 0; i < 3; ++i) {
            TPicture loaded;
            const TImageStatus status = LoadGif(gif, i, loaded);
            QVERIFY2(status, qPrintable(status.ErrorText()));
            // The smaller last frame sits at the top left of the screen, transparent around it.
            QImage expected(21, 13, QImage::Format_ARGB32);
            expected.fill(Qt::transparent);
            const QImage frame = Argb(frames[i].Image);
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    expected.setPixel(x, y, frame.pixel(x, y));
            QCOMPARE(Argb(loaded.Image), expected);
            QCOMPARE(loaded.Params.ImageIndex, i);
            QCOMPARE(loaded.Params.ImageCount, 3);
            QCOMPARE(loaded.Params.FrameDelay, frames[i].Params.FrameDelay);
            // Only the second frame is expected to carry a transparent index, while every frame
            // after the first is expected to report alpha.
            QCOMPARE(loaded.Params.GifTransparent, i == 1);
            QCOMPARE(loaded.Params.HasAlpha, i > 0);
        }
    }

    void ManyColoursAreReducedToAClosePalette()
    {
        const QImage photo = GradientPicture(QSize(64, 64));
        TGifCodec codec;
        const QByteArray gif = WrittenBytes([&](QIODevice& out) { return codec.Write(out, ".gif", {photo, {}}, {}).IsOk(); });
        TPicture loaded;
        QVERIFY(LoadGif(gif, 0, loaded));
        QSet<QRgb> colours;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                colours.insert(loaded.Image.pixel(x, y));
        // At most 256 distinct colours, and a mean channel error under 6, show that the reduced
        // palette stays close to the photo.
        QVERIFY(colours.size() <= 256);
        const double error = MeanChannelError(loaded.Image, photo);
        QVERIFY2(error < 6, qPrintable(QString::number(error)));
    }

    void FramesAreCompositedWithTheirDisposal_data()
    {
        QTest::addColumn<int>("disposal");
        QTest::addColumn<int>("transparentIndex");
        QTest::addColumn<QRgb>("middleOfLastFrame");
        QTest::newRow("left in place") << DISPOSE_DO_NOT << NO_TRANSPARENT_COLOR << Palette[1];
        QTest::newRow("unspecified is left in place") << DISPOSAL_UNSPECIFIED << NO_TRANSPARENT_COLOR << Palette[1];
        // Background disposal leaves `QRgb(0)`, transparent black, where the blue frame was.
        QTest::newRow("cleared to the background") << DISPOSE_BACKGROUND << NO_TRANSPARENT_COLOR << QRgb(0);
        QTest::newRow("restored to what was under it") << DISPOSE_PREVIOUS << NO_TRANSPARENT_COLOR << Palette[0];
        // With index 1 transparent, every pixel of the blue frame is transparent, so red shows
        // through even without disposal.
        QTest::newRow("transparent pixels show the frame below") << DISPOSE_DO_NOT << 1 << Palette[0];
    }

    void FramesAreCompositedWithTheirDisposal()
    {
        QFETCH(int, disposal);
        QFETCH(int, transparentIndex);
        QFETCH(QRgb, middleOfLastFrame);
        const QByteArray gif = LayeredGif(disposal, transparentIndex);

        TPicture last;
        QVERIFY(LoadGif(gif, 2, last));
        // The middle depends on the blue frame's disposal, while the green corner and the
        // untouched red corner must be the same in every row.
        QCOMPARE(last.Image.pixel(1, 1), middleOfLastFrame);
        QCOMPARE(last.Image.pixel(0, 0), Palette[2]);
        QCOMPARE(last.Image.pixel(3, 3), Palette[0]);
        TPicture second;
        QVERIFY(LoadGif(gif, 1, second));
        // The blue frame itself shows blue unless all its pixels are transparent.
        QCOMPARE(second.Image.pixel(1, 1), transparentIndex == 1 ? Palette[0] : Palette[1]);
    }

    void AllFramesInOnePassMatchFrameByFrame_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::newRow("written animation") << WriteFramesToBytes(ThreeFrames());
        QTest::newRow("restored to the previous frame") << LayeredGif(DISPOSE_PREVIOUS);
        QTest::newRow("cleared to the background") << LayeredGif(DISPOSE_BACKGROUND);
    }

    void AllFramesInOnePassMatchFrameByFrame()
    {
        QFETCH(QByteArray, gif);
        QBuffer buffer(&gif);
        buffer.open(QIODevice::ReadOnly);
        TFrameList frames;
        QVERIFY(TGifCodec().ReadAllFrames(buffer, frames));
        QCOMPARE(frames.size(), 3);
        for (int i = 0; i < 3; ++i) {
            TPicture single;
            QVERIFY(LoadGif(gif, i, single));
            QCOMPARE(frames[i].Image, single.Image);
            QCOMPARE(frames[i].Params.ImageIndex, i);
            QCOMPARE(frames[i].Params.FrameDelay, single.Params.FrameDelay);
            QCOMPARE(frames[i].Params.HasAlpha, single.Params.HasAlpha);
        }
    }

    void AllFramesAtOnceStayWithinTheSizeLimit()
    {
        // Each frame alone is within the limit, both together are not.
        QByteArray gif = RawGif(65535, 4096, RawFrame(0, 0, 1, 1) + RawFrame(0, 0, 1, 1));
        QBuffer buffer(&gif);
        buffer.open(QIODevice::ReadOnly);
        TFrameList frames;
        const TImageStatus status = TGifCodec().ReadAllFrames(buffer, frames);
        QVERIFY(!status);
        QVERIFY(status.ErrorText().contains("too large"));
        // A refused read must leave no partial frames behind.
        QVERIFY(frames.isEmpty());
    }

    void InterlacedRowsLandInTheirPlace()
    {
        const int height = 10;
        QByteArray rows;
        for (int pass : {0, 1, 2, 3}) {
            // The four interlace passes start at rows 0, 4, 2 and 1 with steps 8, 8, 4 and 2. For
            // 10 rows they write 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Each row is filled with index y %
            // 4, so a misplaced row shows the wrong colour.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int y = start[pass]; y < height; y += step[pass])
                rows += QByteArray(3, char(y % 4));
        }
        TRawFrame frame{QRect(0, 0, 3, height), DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, rows, true};
        TPicture loaded;
        QVERIFY(LoadGif(EncodeGif(QSize(3, height), {frame}), 0, loaded));
        for (int y = 0; y < height; ++y)
            QCOMPARE(loaded.Image.pixel(1, y), Palette[y % 4]);
    }

    void AZeroScreenTakesTheSizeOfItsFrames()
    {
        QByteArray gif = WriteFramesToBytes({TPicture{FewColourPicture(QSize(7, 5), 1), {}}});
        // Bytes 6 to 9 hold the screen width and height; zeroing them makes the loader take the 7
        // x 5 size from the frame.
        gif.replace(6, 4, QByteArray(4, '\0'));
        TPicture loaded;
        QVERIFY(LoadGif(gif, 0, loaded));
        QCOMPARE(loaded.Image.size(), QSize(7, 5));
    }

    void FramesOutsideTheScreenAreClippedWhereDrawn_data()
    {
        QTest::addColumn<QByteArray>("firstRead");
        QTest::addColumn<QByteArray>("drawn");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("blue");
        const QByteArray inside = OneBlueFrame(QRect(0, 0, 4, 4));
        const QByteArray partly = OneBlueFrame(QRect(2, 2, 4, 4));
        const QByteArray wholly = OneBlueFrame(QRect(6, 6, 2, 2));
        // When the frame is already outside the screen on the first read, the canvas grows to
        // cover it. 2 + 4 gives 6 x 6, and 6 + 2 gives 8 x 8.
        QTest::newRow("partly outside the screen") << partly << partly << QSize(6, 6) << QRect(2, 2, 4, 4);
        QTest::newRow("wholly outside the screen") << wholly << wholly << QSize(8, 8) << QRect(6, 6, 2, 2);
        // When the frame moves out only in the bytes read for drawing, the canvas keeps the 4 x 4
        // from the first read. The frame is clipped to it: partly out leaves 2 x 2, wholly out
        // leaves nothing, and a 300 x 300 frame is cut to the screen.
        QTest::newRow("moved partly out while read") << inside << partly << QSize(4, 4) << QRect(2, 2, 2, 2);
        QTest::newRow("moved wholly out while read") << inside << OneBlueFrame(QRect(1000, 1000, 4, 4))
                                                     << QSize(4, 4) << QRect();
        QTest::newRow("grown while read") << inside << OneBlueFrame(QRect(0, 0, 300, 300)) << QSize(4, 4)
                                          << QRect(0, 0, 4, 4);
    }

    void FramesOutsideTheScreenAreClippedWhereDrawn()
    {
        QFETCH(QByteArray, firstRead);
        QFETCH(QByteArray, drawn);
        QFETCH(QSize, size);
        QFETCH(QRect, blue);
        QImage expected(size, QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        for (int y = blue.top(); y <= blue.bottom(); ++y)
            for (int x = blue.left(); x <= blue.right(); ++x)
                expected.setPixel(x, y, Palette[1]);

        TRewrittenFile file(firstRead, drawn);
        TPicture loaded;
        const TImageStatus status = LoadPicture(file, QStringLiteral("picture.gif"), 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(Argb(loaded.Image), expected);

        // A fresh file for the second reader, because the first has already swapped to its second
        // bytes.
        TRewrittenFile again(firstRead, drawn);
        TFrameList frames;
        QVERIFY(TGifCodec().ReadAllFrames(again, frames));
        QCOMPARE(frames.size(), 1);
        QCOMPARE(Argb(frames[0].Image), expected);
    }

    void AFileThatLosesItsFramesWhileReadIsRefused()
    {
        // Two frames when first read, but only one when read again: asking for frame 1 must fail
        // and leave no picture.
        const QByteArray twoFrames = WriteFramesToBytes(ThreeFrames().mid(0, 2));
        TRewrittenFile file(twoFrames, OneBlueFrame(QRect(0, 0, 4, 4)));
        TPicture loaded;
        QVERIFY(!LoadPicture(file, QStringLiteral("picture.gif"), 1, loaded));
        QVERIFY(loaded.Image.isNull());
    }

    void AnAnimationCutShortKeepsItsWholeFrames()
    {
        const QByteArray gif = WriteFramesToBytes(ThreeFrames().mid(0, 2));
        // Dropping the last 10 bytes breaks the second frame, so only the first is counted and
        // frame 1 cannot load.
        const QByteArray cut = gif.left(gif.size() - 10);
        TPicture loaded;
        QVERIFY(LoadGif(cut, 0, loaded));
        QCOMPARE(loaded.Params.ImageCount, 1);
        QVERIFY(!LoadGif(cut, 1, loaded));
    }

    void AFrameWithoutAnyColourTableIsShownInGreys_data()
    {
        QTest::addColumn<QByteArray>("indexes");
        QTest::addColumn<QList<QRgb>>("expected");
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        QTest::newRow("two indexes: black and white") << QByteArray::fromHex("00010100") << QList<QRgb>{black, white, white, black};
        QTest::newRow("four indexes: four greys")
            << QByteArray::fromHex("00010203") << QList<QRgb>{black, qRgb(85, 85, 85), qRgb(170, 170, 170), white};
    }

    void AFrameWithoutAnyColourTableIsShownInGreys()
    {
        QFETCH(QByteArray, indexes);
        QFETCH(QList<QRgb>, expected);
        // Written with a table by giflib, which insists on one, then the table taken out.
        QByteArray gif = EncodeGif(QSize(4, 1), {TRawFrame{QRect(0, 0, 4, 1), DISPOSE_DO_NOT, NO_TRANSPARENT_COLOR, indexes}});
        const qsizetype tableEnd = ColourTableEnd(gif);
        // Clearing bit 7 of byte 10 drops the global table flag, and the table bytes from 13 up to
        // its end are removed with it.
        gif[10] = char(uchar(gif[10]) & 0x7f);
        gif.remove(13, tableEnd - 13);
        TPicture loaded;
        const TImageStatus status = LoadGif(gif, 0, loaded);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(loaded.Image.size(), QSize(4, 1));
        for (int x = 0; x < 4; ++x)
            QCOMPARE(loaded.Image.pixel(x, 0), expected[x]);
    }

    void DamageAfterTheFirstFrameKeepsTheFramesBeforeIt_data()
    {
        QTest::addColumn<QByteArray>("gif");
        QTest::addColumn<int>("intactFrames");
        const QByteArray frame = RawFrame(0, 0, 1, 1);
        QTest::newRow("damaged pixels in the last frame")
            << RawGif(1, 1, frame + frame + RawFrame(0, 0, 1, 1, QByteArray("\x02\x02\xff\xff\x00", 5))) << 2;
        QTest::newRow("a frame of no pixels after the first") << RawGif(1, 1, frame + RawFrame(0, 0, 0, 0) + frame) << 1;
        QTest::newRow("a frame far off the screen after the first") << RawGif(1, 1, frame + RawFrame(65000, 65000, 1, 1)) << 1;
        QTest::newRow("garbage after the first frame") << RawGif(1, 1, frame + QByteArray("\x55\x55\x55")) << 1;
    }

    void DamageAfterTheFirstFrameKeepsTheFramesBeforeIt()
    {
        QFETCH(QByteArray, gif);
        QFETCH(int, intactFrames);
        TPicture first;
        const TImageStatus status = LoadGif(gif, 0, first);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        QCOMPARE(first.Image.size(), QSize(1, 1));
        QCOMPARE(first.Image.pixel(0, 0), qRgb(0, 0, 0));

        QBuffer buffer(&gif);
        buffer.open(QIODevice::ReadOnly);
        TFrameList frames;
        QVERIFY(TGifCodec().ReadAllFrames(buffer, frames));
        QCOMPARE(frames.size(), intactFrames);
        // The frame count reported in the params must shrink to the intact frames, not the number
        // the table seemed to hold.
        QCOMPARE(frames.last().Params.ImageCount, intactFrames);
        TPicture beyond;
        QVERIFY(!LoadGif(gif, intactFrames, beyond));
    }

    void BadInputIsRefusedWithAMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray written = WriteFramesToBytes({TPicture{FewColourPicture(QSize(40, 30), 2), {}}});
        QByteArray manyFrames;
        // 10001 one-pixel frames, a table long enough that the loader must refuse the file even
        // for frame 0.
        for (int i = 0; i < 10001; ++i)
            manyFrames += RawFrame(0, 0, 1, 1);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("header only") << QByteArray("GIF89a");
        // Half of a written file cuts the first frame's pixel data short.
        QTest::newRow("truncated inside the first frame") << written.left(written.size() / 2);
        QTest::newRow("garbage record in the frame table") << RawGif(1, 1, QByteArray("\x55\x55\x55"));
        QTest::newRow("no frame at all") << RawGif(1, 1, QByteArray());
        QTest::newRow("absurd logical screen") << RawGif(65535, 65535, RawFrame(0, 0, 1, 1));
        QTest::newRow("frame far outside the screen") << RawGif(10, 10, RawFrame(65000, 65000, 1, 1));
        QTest::newRow("frame of zero size") << RawGif(10, 10, RawFrame(0, 0, 0, 0));
        QTest::newRow("damaged pixel data") << RawGif(1, 1, RawFrame(0, 0, 1, 1, QByteArray("\x02\x02\xff\xff\x00", 5)));
        QTest::newRow("endless frame table") << RawGif(1, 1, manyFrames);
    }

    void BadInputIsRefusedWithAMessage()
    {
        QFETCH(QByteArray, bytes);
        TPicture loaded;
        const TImageStatus status = LoadGif(bytes, 0, loaded);
        QVERIFY(!status);
        QVERIFY(!status.ErrorText().isEmpty());
        QVERIFY(loaded.Image.isNull());
    }

    void TheLoopBlockFollowsTheHeaderExactlyOnce_data()
    {
        QTest::addColumn<QByteArray>("gif");
        const QByteArray plain = WriteFramesToBytes(ThreeFrames());
        const qsizetype tableEnd = ColourTableEnd(plain);
        QByteArray old87a = plain;
        old87a.replace(3, 3, "87a");
        QByteArray loopsFiveTimes = plain;
        // An existing block that differs from `LoopBlock` in one byte, to be replaced instead of
        // duplicated.
        loopsFiveTimes.insert(tableEnd, QByteArray("\x21\xff\x0bNETSCAPE2.0\x03\x01\x05\x00\x00", 19));
        QByteArray behindAComment = plain;
        // A comment block sits between the header and the loop block, so the loop block must be
        // moved up to follow the colour table.
        behindAComment.insert(tableEnd, QByteArray("\x21\xfe\x03" "abc\x00", 7) + LoopBlock);
        QTest::newRow("no loop block yet") << plain;
        QTest::newRow("version 87a") << old87a;
        QTest::newRow("loop block already there") << loopsFiveTimes;
        QTest::newRow("loop block behind a comment") << behindAComment;
    }

    void TheLoopBlockFollowsTheHeaderExactlyOnce()
    {
        QFETCH(QByteArray, gif);
        QVERIFY(SetGifEndlessLoop(gif));
        // A version 87a file must come back marked 89a.
        QVERIFY(gif.startsWith("GIF89a"));
        QCOMPARE(gif.mid(ColourTableEnd(gif), LoopBlock.size()), LoopBlock);
        QCOMPARE(gif.count("NETSCAPE2.0"), 1);
        const QByteArray once = gif;
        // A second call must change nothing, so repeated rewrites never stack loop blocks.
        QVERIFY(SetGifEndlessLoop(gif));
        QCOMPARE(gif, once);
        TPicture loaded;
        // The rewrite must leave all three frames loadable.
        QVERIFY(LoadGif(gif, 2, loaded));
        QCOMPARE(loaded.Params.ImageCount, 3);
    }

    void LoopRewriteLeavesOtherFilesAlone()
    {
        QByteArray notGif("\x89PNG\r\n\x1a\n and more", 18);
        const QByteArray before = notGif;
        // A file that is not a GIF must be refused and left byte for byte as it was.
        QVERIFY(!SetGifEndlessLoop(notGif));
        QCOMPARE(notGif, before);
    }
};

QTEST_GUILESS_MAIN(TestGifCodec)
#include "tst_gifcodec.moc"
