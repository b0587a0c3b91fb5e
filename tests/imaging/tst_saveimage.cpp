/*
 * Checks SaveImageAs and its helpers from imaging/saveimage.h. It covers which formats receive
 * every frame of a list and which get only the shown page, the loop block of animated GIFs,
 * per-frame TIFF compression, progress and abort handling, file-system errors passed through
 * unchanged, the JPEG quality rule, and metafile names. Most tests go through the local Save,
 * which always passes page ShownPage of ThreePages as the current picture. Each test then reads
 * the written file back with ReadPictureHeader, LoadPicture or raw bytes, and FFolder holds every
 * output.
 */
#include "imaging/saveimage.h"

#include "imaging/codecregistry.h"
#include "imaging/imageio.h"

#include "framefixtures.h"

#include <QtTest>

using namespace orv;

namespace {

// Bytes the GIF test expects directly after the global colour table, and exactly once in the whole
// file.
const QByteArray LoopBlock("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);

// Three pages of one size, as a multi-page TIFF shows them; the second one is on screen.
TFrameList ThreePages()
{
    // The pages differ only by the second argument given to FewColourPicture, so a loaded file
    // shows which page was written.
    TFrameList pages;
    for (int i = 0; i < 3; ++i)
        pages.append(TPicture{FewColourPicture(QSize(21, 13), i * 4), {}});
    return pages;
}

constexpr int ShownPage = 1;
constexpr int DefaultJpegQuality = 80;

// Rebuilds the shown page itself instead of taking it from frames, so frames may be null. The
// quality-chosen flag is always false here.
TImageStatus Save(const QString& path, const TFrameList* frames, bool currentOnly, const TProgress& progress = {})
{
    const TPicture current = ThreePages().at(ShownPage);
    return SaveImageAs(path, current, frames, currentOnly, DefaultJpegQuality, false, progress);
}

bool WriteTextFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // Returns false when the open fails or when fewer bytes than the text are written.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

class TestSaveImage : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

private slots:
    void FramesAreSavedWhereTheFormatHoldsThem_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("currentOnly");
        QTest::addColumn<bool>("withFrames");
        QTest::addColumn<int>("savedFrames");
        // savedFrames is the image count expected in the file. It is 3 only for TIFF or GIF given
        // the list and not limited to the current page; otherwise it is 1.
        QTest::newRow("tif, all pages") << ".tif" << false << true << 3;
        QTest::newRow("tiff, all pages") << ".tiff" << false << true << 3;
        QTest::newRow("gif, all frames") << ".gif" << false << true << 3;
        QTest::newRow("tif, current page only") << ".tif" << true << true << 1;
        QTest::newRow("gif, current frame only") << ".gif" << true << true << 1;
        QTest::newRow("tif without a frame list") << ".tif" << false << false << 1;
        QTest::newRow("gif without a frame list") << ".gif" << false << false << 1;
        QTest::newRow("single-picture format") << ".bmp" << false << true << 1;
    }

    void FramesAreSavedWhereTheFormatHoldsThem()
    {
        QFETCH(QString, ext);
        QFETCH(bool, currentOnly);
        QFETCH(bool, withFrames);
        QFETCH(int, savedFrames);
        const TFrameList pages = ThreePages();
        const QString path = FFolder.filePath(QTest::currentDataTag() + ext);
        const TImageStatus status = Save(path, withFrames ? &pages : nullptr, currentOnly);
        QVERIFY2(status, qPrintable(status.ErrorText()));

        TIOParams header;
        QVERIFY(ReadPictureHeader(path, header));
        QCOMPARE(header.ImageCount, savedFrames);
        for (int i = 0; i < savedFrames; ++i) {
            TPicture loaded;
            QVERIFY(LoadPicture(path, i, loaded));
            // A one-frame file must hold the shown page, not the first page of the list.
            const TPicture& expected = savedFrames == 1 ? pages.at(ShownPage) : pages.at(i);
            QCOMPARE(Argb(loaded.Image), Argb(expected.Image));
        }
    }

    void JpegGetsTheShownPageOnly()
    {
        // The test requires the standard registry to have a JPEG writer.
        QVERIFY(TCodecRegistry::Standard().ForWriting(".jpg"));
        const TFrameList pages = ThreePages();
        const QString path = FFolder.filePath("shown-page.jpg");
        QVERIFY(Save(path, &pages, false));
        TPicture loaded;
        QVERIFY(LoadPicture(path, 0, loaded));
        QCOMPARE(loaded.Params.ImageCount, 1);
        // JPEG is lossy, so instead of exact pixels, the loaded picture must be nearer the shown
        // page than either other page by mean channel error.
        const double toShown = MeanChannelError(loaded.Image, pages.at(ShownPage).Image);
        QVERIFY(toShown < MeanChannelError(loaded.Image, pages.at(0).Image));
        QVERIFY(toShown < MeanChannelError(loaded.Image, pages.at(2).Image));
    }

    void AnimatedGifLoopsEndlessly()
    {
        const TFrameList pages = ThreePages();
        const QString path = FFolder.filePath("loops.gif");
        QVERIFY(Save(path, &pages, false));
        const QByteArray gif = ReadFileBytes(path);
        QVERIFY(gif.startsWith("GIF89a"));
        const uchar packed = uchar(gif.at(10));
        // The GIF header and screen descriptor take 13 bytes. When bit 7 of the packed byte at
        // offset 10 is set, a global table of 3 * 2^((packed & 7) + 1) bytes follows; for example,
        // low bits 2 give 24 bytes and tableEnd 37.
        const qsizetype tableEnd = 13 + ((packed & 0x80) ? 3 * (qsizetype(1) << ((packed & 7) + 1)) : 0);
        QCOMPARE(gif.mid(tableEnd, LoopBlock.size()), LoopBlock);
        // The block must appear once only, not once per frame.
        QCOMPARE(gif.count("NETSCAPE2.0"), 1);
    }

    void EveryFrameKeepsItsOwnParameters()
    {
        TFrameList pages = ThreePages();
        // Each page gets a different compression, and each must come back with its own page on
        // loading.
        const TTiffCompression compressions[] = {TTiffCompression::PackBits, TTiffCompression::None,
                                                 TTiffCompression::Deflate};
        for (int i = 0; i < 3; ++i)
            pages[i].Params.TiffCompression = compressions[i];
        const QString path = FFolder.filePath("own-parameters.tif");
        QVERIFY(Save(path, &pages, false));
        for (int i = 0; i < 3; ++i) {
            TPicture loaded;
            QVERIFY(LoadPicture(path, i, loaded));
            QCOMPARE(loaded.Params.TiffCompression, compressions[i]);
        }
    }

    void ProgressIsReportedAfterEachFrame_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::newRow("tif") << ".tif";
        QTest::newRow("gif") << ".gif";
    }

    void ProgressIsReportedAfterEachFrame()
    {
        QFETCH(QString, ext);
        const TFrameList pages = ThreePages();
        QList<int> reports;
        TProgress progress;
        progress.Report = [&](int percent) { reports.append(percent); };
        QVERIFY(Save(FFolder.filePath("progress" + ext), &pages, false, progress));
        // There is one report per frame, with percent i * 100 / 3 for frames 0 to 2, giving 0, 33
        // and 66 by integer division.
        QCOMPARE(reports, (QList<int>{0, 33, 66}));
    }

    void AnAbortedWriteFailsWithTheConversionError_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("currentOnly");
        QTest::newRow("tif pages") << ".tif" << false;
        QTest::newRow("gif frames") << ".gif" << false;
        QTest::newRow("tif, current page") << ".tif" << true;
        QTest::newRow("gif, current frame") << ".gif" << true;
    }

    void AnAbortedWriteFailsWithTheConversionError()
    {
        QFETCH(QString, ext);
        QFETCH(bool, currentOnly);
        const TFrameList pages = ThreePages();
        const QString path = FFolder.filePath("aborted" + ext);
        QVERIFY(WriteTextFile(path, "what was there before"));
        int asked = 0;
        TProgress progress;
        // Aborted answers true on its first call, so the write stops the first time it asks.
        progress.Aborted = [&] { return ++asked >= 1; };
        const TImageStatus status = Save(path, &pages, currentOnly, progress);
        QVERIFY(!status);
        // The abort must surface as the generic conversion error, and the old text file must stay
        // untouched.
        QCOMPARE(status.ErrorText(), QStringLiteral("Error converting to selected file format!"));
        QCOMPARE(ReadFileBytes(path), QByteArray("what was there before"));
    }

    void FileSystemErrorsPassUnchanged_data()
    {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("currentOnly");
        QTest::newRow("tif pages") << ".tif" << false;
        QTest::newRow("gif frames") << ".gif" << false;
        QTest::newRow("single picture") << ".bmp" << true;
    }

    void FileSystemErrorsPassUnchanged()
    {
        QFETCH(QString, ext);
        QFETCH(bool, currentOnly);
        const TFrameList pages = ThreePages();
        // The folder does not exist, so creating the file fails; the error must start with "Cannot
        // create" for the multi-frame paths just as for a single picture.
        const TImageStatus status = Save(FFolder.filePath("no-such-folder/picture" + ext), &pages, currentOnly);
        QVERIFY(!status);
        QVERIFY2(status.ErrorText().startsWith("Cannot create"), qPrintable(status.ErrorText()));
    }

    void JpegQualityIsTheDefaultUnlessChosen_data()
    {
        QTest::addColumn<bool>("jpegQualitySet");
        QTest::addColumn<int>("writtenQuality");
        QTest::newRow("not chosen") << false << DefaultJpegQuality;
        QTest::newRow("chosen in Save As") << true << 30;
    }

    void JpegQualityIsTheDefaultUnlessChosen()
    {
        QFETCH(bool, jpegQualitySet);
        QFETCH(int, writtenQuality);
        TPicture loadedFromJpeg = ThreePages().first();
        loadedFromJpeg.Params.JpegQuality = 30;
        // PictureToSave keeps the picture's own quality of 30 when quality was chosen, and uses
        // the default of 80 otherwise.
        QCOMPARE(PictureToSave(loadedFromJpeg, DefaultJpegQuality, jpegQualitySet).Params.JpegQuality, writtenQuality);
    }

    // Reuses the same rows: whether quality was chosen, and the quality then expected.
    void JpegFilesAreWrittenWithThatQuality_data() { JpegQualityIsTheDefaultUnlessChosen_data(); }

    void JpegFilesAreWrittenWithThatQuality()
    {
        QFETCH(bool, jpegQualitySet);
        QFETCH(int, writtenQuality);
        TPicture loadedFromJpeg = ThreePages().first();
        loadedFromJpeg.Params.JpegQuality = 30;
        QVERIFY(TCodecRegistry::Standard().ForWriting(".jpg"));
        const QString viaSave = FFolder.filePath("via-save-as.jpg");
        QVERIFY(SaveImageAs(viaSave, loadedFromJpeg, nullptr, true, DefaultJpegQuality, jpegQualitySet, {}));
        // Saves the same picture directly at a given quality and returns the file bytes, or empty
        // bytes if the save fails.
        const auto savedAt = [&](int quality) {
            TPicture atQuality = loadedFromJpeg;
            atQuality.Params.JpegQuality = quality;
            const QString path = FFolder.filePath(QStringLiteral("quality-%1.jpg").arg(quality));
            return SavePicture(path, atQuality) ? ReadFileBytes(path) : QByteArray();
        };
        // The quality that was not expected (30 when 80 was expected, and the reverse) must give
        // different bytes.
        const int otherQuality = writtenQuality == DefaultJpegQuality ? 30 : DefaultJpegQuality;
        QCOMPARE(ReadFileBytes(viaSave), savedAt(writtenQuality));
        QVERIFY(ReadFileBytes(viaSave) != savedAt(otherQuality));
    }

    void MetafileNamesIgnoreTheFrames()
    {
        const TFrameList pages = ThreePages();
        const QString viaSave = FFolder.filePath("via-save-as.emf"), direct = FFolder.filePath("direct.emf");
        // A metafile name given to SaveImageAs must behave exactly like SaveAsMetafile on the
        // shown page: the same success, and then the same bytes or the same error text.
        const TImageStatus saved = Save(viaSave, &pages, false);
        const TImageStatus metafile = SaveAsMetafile(pages.at(ShownPage), direct);
        QCOMPARE(saved.IsOk(), metafile.IsOk());
        if (saved)
            QCOMPARE(ReadFileBytes(viaSave), ReadFileBytes(direct));
        else
            QCOMPARE(saved.ErrorText(), metafile.ErrorText());
    }
};

QTEST_GUILESS_MAIN(TestSaveImage)
#include "tst_saveimage.moc"
