// A saved animation is the animation that was opened: every frame, the logical screen, frame
// offsets, delays, disposal, transparency, loop count, comments and application blocks, read
// back from the file on disk with giflib itself.

#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/frameedit.h"
#include "imaging/imageio.h"
#include "imaging/saveimage.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <gif_lib.h>

using namespace orv;

namespace {

// The global colour table of the stored animation, in index order; index 3 (white) marks the first
// pixel of every row, so a shifted frame shows.
const QRgb Palette[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};

// One frame as the GIF states it: its rectangle on the logical screen, the giflib disposal code,
// the delay in hundredths of a second, and the transparent index or NO_TRANSPARENT_COLOR.
struct TStoredFrame {
    QRect Rect;
    int Disposal = DISPOSE_DO_NOT;
    int Delay = 0;
    int TransparentIndex = NO_TRANSPARENT_COLOR;
    int Fill = 0; ///< every pixel this index, but the first of each row, which is index 3
};

// What a GIF file states, as giflib reads it.
struct TStoredGif {
    QSize Screen;
    // Stays -1 when the file has no NETSCAPE2.0 block, so a lost loop count fails the comparison
    // with 3.
    int LoopCount = -1;
    QList<TStoredFrame> Frames;
    QList<QByteArray> Comments;
    QList<QByteArray> AppIds;
};

// giflib output callback: UserData is the QBuffer handed to EGifOpen, and the count returned is
// what giflib takes as written.
int WriteToBuffer(GifFileType* gif, const GifByteType* data, int size)
{
    return int(static_cast<QBuffer*>(gif->UserData)->write(reinterpret_cast<const char*>(data), size));
}

int ReadFromBuffer(GifFileType* gif, GifByteType* data, int size)
{
    return int(static_cast<QBuffer*>(gif->UserData)->read(reinterpret_cast<char*>(data), size));
}

// Writes one extension made of several sub-blocks: the leader with the extension code, then each
// block in order, then the trailer; giflib's return codes are not checked.
void PutBlocks(GifFileType* gif, int code, const QList<QByteArray>& blocks)
{
    EGifPutExtensionLeader(gif, code);
    for (const QByteArray& block : blocks)
        EGifPutExtensionBlock(gif, int(block.size()), block.constData());
    EGifPutExtensionTrailer(gif);
}

// An animation of a 20 x 10 screen that uses every disposal, offsets and transparency, loops
// three times and carries a comment and an application block of its own.
QByteArray StoredAnimation()
{
    // Frame 0 fills the whole 20 x 10 screen, so later frames are drawn over it; the others sit at
    // offsets, and each uses another disposal.
    const QList<TStoredFrame> frames = {
        {QRect(0, 0, 20, 10), DISPOSE_DO_NOT, 10, NO_TRANSPARENT_COLOR, 0},
        {QRect(3, 2, 6, 4), DISPOSE_BACKGROUND, 20, 2, 1},
        {QRect(12, 1, 5, 7), DISPOSE_PREVIOUS, 30, NO_TRANSPARENT_COLOR, 2},
        {QRect(1, 6, 4, 3), DISPOSE_DO_NOT, 40, 0, 1},
    };
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, WriteToBuffer, &error);
    GifColorType colours[4];
    for (int i = 0; i < 4; ++i)
        colours[i] = {GifByteType(qRed(Palette[i])), GifByteType(qGreen(Palette[i])), GifByteType(qBlue(Palette[i]))};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    // A 20 x 10 screen with colour resolution 8 and background index 0, with the four-colour map
    // as the global table.
    EGifPutScreenDesc(gif, 20, 10, 8, 0, map);
    // Sub-block 01 03 00 holds the loop count little-endian after the leading 1, which decodes as
    // 3 | 0 << 8 = 3.
    PutBlocks(gif, APPLICATION_EXT_FUNC_CODE, {"NETSCAPE2.0", QByteArray("\x01\x03\x00", 3)});
    PutBlocks(gif, COMMENT_EXT_FUNC_CODE, {"made by the test"});
    PutBlocks(gif, APPLICATION_EXT_FUNC_CODE, {"ORVTESTS1.0", "some data", "more"});
    for (const TStoredFrame& frame : frames) {
        // The fields are disposal, user input flag, delay and transparent index;
        // EGifGCBToExtension packs them into the four bytes of a graphics control extension.
        const GraphicsControlBlock control{frame.Disposal, false, frame.Delay, frame.TransparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        const QRect& r = frame.Rect;
        // Not interlaced and with no local colour map, so every frame uses the global palette.
        EGifPutImageDesc(gif, r.x(), r.y(), r.width(), r.height(), false, nullptr);
        for (int y = 0; y < r.height(); ++y) {
            // For the frame at (3, 2) of 6 x 4 with Fill 1, each of its 4 rows is 3, 1, 1, 1, 1,
            // 1.
            QByteArray row(r.width(), char(frame.Fill));
            row[0] = 3;
            EGifPutLine(gif, reinterpret_cast<GifPixelType*>(row.data()), r.width());
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// Reads a GIF from disk through giflib; when the file cannot be opened or decoded it returns an
// empty TStoredGif, with no frames and LoopCount -1.
TStoredGif ReadStored(const QString& path)
{
    QFile file;
    TStoredGif stored;
    if (!OpenFileForReading(file, path))
        return stored;
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    int error = 0;
    GifFileType* gif = DGifOpen(&buffer, ReadFromBuffer, &error);
    // DGifSlurp reads every image with the extension blocks before it, so the blocks written ahead
    // of frame 0 arrive with that frame.
    if (!gif || DGifSlurp(gif) != GIF_OK)
        return stored;
    stored.Screen = QSize(gif->SWidth, gif->SHeight);
    // Sorts extension blocks: comments by their text, a NETSCAPE2.0 block by the loop count in the
    // sub-block after it, and other application blocks by their identifier.
    const auto readBlocks = [&](const ExtensionBlock* blocks, int count) {
        for (int i = 0; i < count; ++i) {
            const ExtensionBlock& block = blocks[i];
            const QByteArray data(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
            if (block.Function == COMMENT_EXT_FUNC_CODE)
                stored.Comments.append(data);
            else if (block.Function == APPLICATION_EXT_FUNC_CODE && data == "NETSCAPE2.0" && i + 1 < count)
                stored.LoopCount = blocks[i + 1].Bytes[1] | blocks[i + 1].Bytes[2] << 8;
            else if (block.Function == APPLICATION_EXT_FUNC_CODE)
                stored.AppIds.append(data);
        }
    };
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        readBlocks(image.ExtensionBlocks, image.ExtensionBlockCount);
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        // Fill stays 0 here, because pixels are compared after reloading with LoadFrames.
        stored.Frames.append({QRect(d.Left, d.Top, d.Width, d.Height), control.DisposalMode, control.DelayTime,
                              control.TransparentColor, 0});
    }
    // giflib keeps blocks that follow the last image at file level.
    readBlocks(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    DGifCloseFile(gif, &error);
    return stored;
}

// In Qt's y-down coordinates a rotation of 90 degrees is a quarter turn clockwise, which the
// rectangle check below relies on.
QImage Turned(const QImage& image)
{
    return image.transformed(QTransform().rotate(90));
}

// Frames may load as indexed or 32-bit pictures; converting both sides lets QCOMPARE compare
// colours and alpha alone.
QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Writes a hand-made GIF once, loads its four frames and saves them back in several ways; each
// test reads the source and the saved file with the same giflib reader and compares what they
// state.
class TestAnimationSave : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    QString FSource;
    // The frames of FSource as LoadFrames reads them; tests copy them before changing anything.
    TFrameList FFrames;

    // A name that is not valid UTF-8, as a Linux file may have.
    QString Path(const char* name) const { return DecodeFileName(EncodeFileName(FFolder.path()) + '/' + name); }

    TImageStatus Save(const QString& path, const TFrameList& frames) const
    {
        // The first frame is passed as the picture and the whole list as the animation, with
        // FSource as the file the frames came from.
        return SaveImageAs(path, frames.first(), &frames, false, 80, false, {}, FSource);
    }

private slots:
    void initTestCase()
    {
        // The bytes e9 ff make a name that is not valid UTF-8.
        FSource = Path("anim\xe9\xff.gif");
        QVERIFY(ReplaceFileContents(FSource, StoredAnimation()));
        QVERIFY(LoadFrames(FSource, FFrames));
        QCOMPARE(FFrames.size(), 4);
    }

    // Removing by encoded bytes reaches files whose names do not decode.
    void cleanupTestCase() { RemoveTreeByBytes(EncodeFileName(FFolder.path())); }

    void ASavedAnimationIsTheOneOpened()
    {
        const QString saved = Path("copy\xff.gif");
        const TImageStatus status = Save(saved, FFrames);
        QVERIFY2(status, qPrintable(status.ErrorText()));
        const TStoredGif before = ReadStored(FSource), after = ReadStored(saved);
        QCOMPARE(after.Screen, before.Screen);
        QCOMPARE(after.LoopCount, 3);
        QCOMPARE(after.Frames.size(), before.Frames.size());
        for (int i = 0; i < before.Frames.size(); ++i) {
            QCOMPARE(after.Frames[i].Rect, before.Frames[i].Rect);
            QCOMPARE(after.Frames[i].Disposal, before.Frames[i].Disposal);
            QCOMPARE(after.Frames[i].Delay, before.Frames[i].Delay);
            // Only whether a frame has a transparent index is compared, not which index it is.
            QCOMPARE(after.Frames[i].TransparentIndex != NO_TRANSPARENT_COLOR,
                     before.Frames[i].TransparentIndex != NO_TRANSPARENT_COLOR);
        }
        // The comment "made by the test" and the identifier ORVTESTS1.0 must survive the save.
        QCOMPARE(after.Comments, before.Comments);
        QCOMPARE(after.AppIds, before.AppIds);
        TFrameList reloaded;
        QVERIFY(LoadFrames(saved, reloaded));
        QCOMPARE(reloaded.size(), FFrames.size());
        for (int i = 0; i < FFrames.size(); ++i)
            QCOMPARE(Argb(reloaded[i].Image), Argb(FFrames[i].Image));
    }

    void ATurnedAnimationTurnsEveryFrame()
    {
        // Each of the four frames is rotated on its own; the saved file must place them on a 10 x
        // 20 screen.
        const TFrameList turned = ApplyToEveryFrame(FFrames, Turned);
        const QString saved = Path("turned.gif");
        QVERIFY(Save(saved, turned));
        const TStoredGif before = ReadStored(FSource), after = ReadStored(saved);
        QCOMPARE(after.Screen, before.Screen.transposed());
        QCOMPARE(after.LoopCount, 3);
        QCOMPARE(after.Frames.size(), before.Frames.size());
        for (int i = 0; i < before.Frames.size(); ++i) {
            // Frame 1 at (3, 2) of 6 x 4 on a screen 10 high has bottom 5, so it moves to x = 10 -
            // 5 - 1 = 4, y = 3, and becomes 4 x 6.
            const QRect was = before.Frames[i].Rect;
            // A quarter turn clockwise puts (x, y) of a screen h high at (h - 1 - y, x).
            QCOMPARE(after.Frames[i].Rect, QRect(before.Screen.height() - was.bottom() - 1, was.left(), was.height(), was.width()));
            QCOMPARE(after.Frames[i].Disposal, before.Frames[i].Disposal);
            QCOMPARE(after.Frames[i].Delay, before.Frames[i].Delay);
        }
        TFrameList reloaded;
        QVERIFY(LoadFrames(saved, reloaded));
        QCOMPARE(reloaded.size(), FFrames.size());
        for (int i = 0; i < FFrames.size(); ++i)
            QCOMPARE(Argb(reloaded[i].Image), Argb(Turned(FFrames[i].Image)));
    }

    // Pictures that the stored rectangles and disposals cannot show (a frame edited alone) are
    // still shown exactly: the rectangles grow and frames are cleared as needed.
    void FramesEditedApartAreShownAsEdited()
    {
        TFrameList edited = FFrames;
        // Converted first, so the pixel set next keeps alpha 0 whatever format the frame loaded
        // in.
        edited[1].Image = Argb(edited[1].Image);
        edited[1].Image.setPixel(19, 9, 0); // made transparent where frame 0 showed red
        edited[2].Image = Argb(edited[2].Image);
        // A lone blue pixel in frame 2 that the source file does not have.
        edited[2].Image.setPixel(0, 0, qRgb(0, 0, 255));
        const QString saved = Path("edited.gif");
        QVERIFY(Save(saved, edited));
        TFrameList reloaded;
        QVERIFY(LoadFrames(saved, reloaded));
        QCOMPARE(reloaded.size(), edited.size());
        // Every reloaded frame must equal its edited picture, including the transparent hole in
        // frame 1.
        for (int i = 0; i < edited.size(); ++i)
            QCOMPARE(Argb(reloaded[i].Image), Argb(edited[i].Image));
    }
};

QTEST_GUILESS_MAIN(TestAnimationSave)
#include "tst_animationsave.moc"
