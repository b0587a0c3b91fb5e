// A save keeps what the picture's file carried besides its pixels: a multi-page TIFF its EXIF,
// IPTC, XMP and colour profile on every save, a PNG its colour profile and text chunks. Read back
// from the files on disk with Exiv2, libtiff and libpng themselves.

#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/frameedit.h"
#include "imaging/imageio.h"
#include "imaging/saveimage.h"
#include "support/testfiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <exiv2/exiv2.hpp>
#include <png.h>
#include <tiffio.h>

using namespace orv;

namespace {

// Written into the IPTC caption by WithMetadata, and expected back unchanged both in the loader's
// own IPTC list and in Exiv2's read of a saved file.
const QByteArray Caption = "A caption from the agency";

// Returns the whole contents of the file at path, or an empty array when OpenFileForReading fails,
// so callers see a failed read as a parse of nothing.
QByteArray ReadAll(const QString& path)
{
    QFile file;
    return OpenFileForReading(file, path) ? file.readAll() : QByteArray();
}

// Colours each pixel from its coordinates so neighbours differ. The seed shifts red and green so
// the pages of one file differ, and every channel is taken modulo 256 to stay in range.
QImage Pattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 40 + seed * 70) % 256, (y * 60 + seed * 30) % 256, (x * y * 9) % 256));
    return image;
}

// Rotating by 90 degrees swaps the sides, so a 12 x 7 page comes out 7 x 12; the saved-file checks
// rely on that swap to tell new pages from old.
QImage Turned(const QImage& image)
{
    return image.transformed(QTransform().rotate(90));
}

// What Exiv2 reads from a file's bytes, by key.
struct TReadBack {
    // Keys of all three kinds share one map and are kept apart by their Exif., Iptc. and Xmp.
    // prefixes; a key read twice keeps only the last value inserted.
    QMap<QString, QString> Values;
    QByteArray Icc;
};

TReadBack ExivRead(const QByteArray& bytes)
{
    TReadBack read;
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    image->readMetadata();
    for (const auto& datum : image->exifData())
        read.Values.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    for (const auto& datum : image->iptcData())
        read.Values.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    for (const auto& datum : image->xmpData())
        read.Values.insert(QString::fromStdString(datum.key()), QString::fromStdString(datum.toString()));
    read.Icc = QByteArray(reinterpret_cast<const char*>(image->iccProfile()->pData_), qsizetype(image->iccProfile()->size_));
    return read;
}

// A file's bytes with metadata set by Exiv2, as a camera's or an agency's program leaves it.
QByteArray WithMetadata(const QByteArray& bytes, const QByteArray& icc)
{
    // The existing metadata is read first, so the values set below are added to what the save left
    // and writeMetadata does not start from empty containers.
    Exiv2::Image::AutoPtr image =
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
    image->readMetadata();
    image->exifData()["Exif.Image.Make"] = "Kestrine Optics";
    image->exifData()["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
    image->iptcData()["Iptc.Application2.Caption"] = Caption.toStdString();
    // The check after the save expects this value printed back with quotes, as lang="x-default"
    // Harbour.
    image->xmpData()["Xmp.dc.title"] = "lang=x-default Harbour";
    Exiv2::DataBuf profile(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
    image->setIccProfile(profile);
    image->writeMetadata();
    // writeMetadata leaves the new file in the image's memory I/O, so it is opened and read in
    // full to hand back the tagged bytes.
    Exiv2::BasicIo& io = image->io();
    io.open();
    const Exiv2::DataBuf data = io.read(long(io.size()));
    io.close();
    return QByteArray(reinterpret_cast<const char*>(data.pData_), qsizetype(data.size_));
}

// These are libtiff callbacks over a QBuffer passed as the client handle. Writes are refused by
// returning 0 bytes, and closing does nothing because the buffer belongs to TiffPages.
tmsize_t ReadBytes(thandle_t handle, void* data, tmsize_t size)
{
    return static_cast<QBuffer*>(handle)->read(static_cast<char*>(data), size);
}
tmsize_t NoWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t SeekBytes(thandle_t handle, toff_t offset, int whence)
{
    auto* buffer = static_cast<QBuffer*>(handle);
    // The base is the current position for SEEK_CUR, the size for SEEK_END and the start
    // otherwise; the position actually reached is returned.
    const qint64 base = whence == SEEK_CUR ? buffer->pos() : whence == SEEK_END ? buffer->size() : 0;
    buffer->seek(base + qint64(offset));
    return toff_t(buffer->pos());
}
int NoClose(thandle_t) { return 0; }
toff_t SizeOf(thandle_t handle) { return toff_t(static_cast<QBuffer*>(handle)->size()); }

// The page sizes of a TIFF file, as libtiff reads them.
QList<QSize> TiffPages(QByteArray bytes)
{
    // Taking the bytes by value gives QBuffer the non-const array it needs.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Passing nullptr removes libtiff's warning handler for the whole process, not only for this
    // read.
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFClientOpen("pages", "r", &buffer, ReadBytes, NoWrite, SeekBytes, NoClose, SizeOf, nullptr, nullptr);
    QList<QSize> pages;
    if (!tif)
        return pages;
    // The first directory is current once the file is open, so the loop records it before
    // TIFFReadDirectory moves on; a file libtiff can't open yields an empty list.
    do {
        uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        pages.append(QSize(int(width), int(height)));
    } while (TIFFReadDirectory(tif));
    TIFFClose(tif);
    return pages;
}

// The iCCP profile and text chunks of a PNG file, as libpng reads them.
struct TPngChunks {
    QByteArray Icc;
    QMap<QByteArray, QByteArray> Texts;
};

TPngChunks PngChunks(const QString& path)
{
    TPngChunks chunks;
    // The name goes through EncodeFileName so that paths containing bytes such as 0xff open with
    // plain fopen.
    FILE* file = std::fopen(EncodeFileName(path).constData(), "rb");
    if (!file)
        return chunks;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by longjmp back here with a non-zero value, which skips the reads; a
    // damaged file still reaches the clean-up below with whatever was gathered.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        // PNG_TRANSFORM_IDENTITY reads the pixels unchanged; only the ancillary chunks are kept.
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(png, info, &name, &compression, &profile, &length))
            chunks.Icc = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
        png_textp texts = nullptr;
        int count = 0;
        png_get_text(png, info, &texts, &count);
        for (int i = 0; i < count; ++i)
            chunks.Texts.insert(texts[i].key, texts[i].text);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return chunks;
}

} // namespace

class TestMetadataSave : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;
    // The AdobeRgb profile is put into every tagged TIFF and compared byte for byte after a save.
    const QByteArray FIcc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();

    // Joins the name to the folder as bytes in EncodeFileName's form, then converts back with
    // DecodeFileName, so names carrying the bytes 0xff or 0xe9 pass through that same pair.
    QString Path(const char* name) const { return DecodeFileName(EncodeFileName(FFolder.path()) + '/' + name); }

    // Three pages of different sizes with EXIF, IPTC, XMP and a colour profile.
    QString MakeTaggedTiff(const char* name) const
    {
        // Three pages of different shapes are saved first, and the file is then replaced with the
        // bytes Exiv2 tags. An empty path tells the caller that one of the two steps failed.
        const QString path = Path(name);
        const TFrameList pages = {TPicture{Pattern(QSize(12, 7), 0), {}}, TPicture{Pattern(QSize(9, 5), 1), {}},
                                  TPicture{Pattern(QSize(6, 11), 2), {}}};
        if (!SaveFrames(path, pages))
            return {};
        return ReplaceFileContents(path, WithMetadata(ReadAll(path), FIcc)) ? path : QString();
    }

private slots:
    // Removes the folder by its encoded byte path, which covers the test files whose names carry
    // the bytes 0xff and 0xe9.
    void cleanupTestCase() { RemoveTreeByBytes(EncodeFileName(FFolder.path())); }

    void TiffIptcIsRead()
    {
        const QString path = MakeTaggedTiff("read\xff.tif");
        QVERIFY(!path.isEmpty());
        TPicture first;
        // Page 0 must carry exactly one IPTC item, record 2 and dataset 120, which is the pair
        // written by Iptc.Application2.Caption in WithMetadata.
        QVERIFY(LoadPicture(path, 0, first));
        QCOMPARE(first.Params.Iptc.size(), 1);
        QCOMPARE(first.Params.Iptc[0].Record, 2);
        QCOMPARE(first.Params.Iptc[0].DataSet, 120);
        QCOMPARE(first.Params.Iptc[0].Data, Caption);
    }

    void AMultiPageTiffSavedInPlaceKeepsItsMetadata()
    {
        const QString path = MakeTaggedTiff("pages\xe9.tif");
        QVERIFY(!path.isEmpty());
        QCOMPARE(TiffPages(ReadAll(path)).size(), 3);
        TFrameList pages;
        QVERIFY(LoadFrames(path, pages));
        const TFrameList turned = ApplyToEveryFrame(pages, Turned);
        // Source and destination are the same path, so the save replaces the very file it takes
        // its metadata from.
        const TImageStatus saved = SaveImageAs(path, turned.first(), &turned, false, 80, false, {}, path);
        QVERIFY2(saved, qPrintable(saved.ErrorText()));

        const QByteArray bytes = ReadAll(path);
        // Each page swapped its sides in place: 12 x 7, 9 x 5 and 6 x 11 become 7 x 12, 5 x 9 and
        // 11 x 6, in the same order.
        QCOMPARE(TiffPages(bytes), (QList<QSize>{QSize(7, 12), QSize(5, 9), QSize(11, 6)}));
        const TReadBack read = ExivRead(bytes);
        QCOMPARE(read.Values.value("Exif.Image.Make"), QStringLiteral("Kestrine Optics"));
        QCOMPARE(read.Values.value("Exif.Photo.DateTimeOriginal"), QStringLiteral("2024:05:06 07:08:09"));
        QCOMPARE(read.Values.value("Iptc.Application2.Caption"), QString::fromLatin1(Caption));
        QCOMPARE(read.Values.value("Xmp.dc.title"), QStringLiteral("lang=\"x-default\" Harbour"));
        QCOMPARE(read.Values.value("Exif.Image.ImageWidth"), QStringLiteral("7")); // the page's own layout
        QCOMPARE(read.Icc, FIcc);
        TFrameList reloaded;
        QVERIFY(LoadFrames(path, reloaded));
        QCOMPARE(reloaded.size(), 3);
        // Both sides are converted to RGB32, so a change of pixel format in the reload doesn't
        // count as a difference.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reloaded[i].Image.convertToFormat(QImage::Format_RGB32), turned[i].Image.convertToFormat(QImage::Format_RGB32));
    }

    void TiffIptcIsWrittenInPlace()
    {
        const QString path = MakeTaggedTiff("iptc.tif");
        QVERIFY(!path.isEmpty());
        TFrameList before;
        QVERIFY(LoadFrames(path, before));
        // Dataset 25 appears twice, and the reload must return all three items in this order, so
        // duplicates must be kept and not merged.
        const QList<TIptcItem> items = {{2, 5, "Harbour at dawn"}, {2, 25, "boats"}, {2, 25, "sea"}};
        const TImageStatus written = WritePictureIptc(path, items);
        QVERIFY2(written, qPrintable(written.ErrorText()));
        TFrameList after;
        QVERIFY(LoadFrames(path, after));
        QCOMPARE(after.size(), before.size());
        QCOMPARE(after.first().Params.Iptc, items);
        // Writing IPTC must leave every page's pixels, and the EXIF Make that WithMetadata wrote,
        // exactly as they were.
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(after[i].Image, before[i].Image);
        QCOMPARE(ExivRead(ReadAll(path)).Values.value("Exif.Image.Make"), QStringLiteral("Kestrine Optics"));
    }

    void APngKeepsItsProfileAndText()
    {
        QImage made = Pattern(QSize(10, 6), 3);
        made.setColorSpace(QColorSpace::fromIccProfile(FIcc));
        made.setText("Title", "Harbour");
        // A 2000-character value and an author with non-Latin letters check that long and
        // non-ASCII text both survive the save.
        made.setText("Description", QString(2000, QLatin1Char('d')));
        made.setText("Author", QStringLiteral("Zo\u00eb \u4e16\u754c"));
        const QString source = Path("source.png");
        QVERIFY(made.save(source));
        TPicture picture;
        QVERIFY(LoadPicture(source, 0, picture));
        picture.Image = Turned(picture.Image);
        const QString saved = Path("turned\xff.png");
        // The picture is turned before the save, so its pixels differ from the source, while the
        // chunks are expected to come through from the source path given last.
        QVERIFY(SaveImageAs(saved, picture, nullptr, false, 80, false, {}, source));
        const TPngChunks before = PngChunks(source), after = PngChunks(saved);
        // A non-empty source profile gives the comparison below its meaning, since two empty
        // profiles would also compare equal.
        QVERIFY(!before.Icc.isEmpty());
        QCOMPARE(after.Icc, before.Icc);
        QCOMPARE(after.Texts, before.Texts);
    }
};

QTEST_GUILESS_MAIN(TestMetadataSave)
#include "tst_metadatasave.moc"
