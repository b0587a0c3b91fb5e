/*
 * Checks the picture-name helpers with Qt data-driven tests. Each *_data slot builds a table of
 * rows, and the matching slot fetches one row at a time and compares the helper's answer with the
 * expected result. The tables cover three things: picture recognition set against save support,
 * semicolon-separated wildcard masks, and the web file-type filter chosen by index.
 */
#include "core/filetypes.h"
#include "core/picturenames.h"

#include <QtTest>

using namespace orv;

class TestPictureNames : public QObject {
    Q_OBJECT

private slots:
    // The rows require recognition to look only at the part after the last dot of the final name,
    // regardless of case. So "/a.b/photo.JPEG" counts as a picture while "/a.jpg/readme" and an
    // extensionless name do not.
    void PictureAndSaveTests_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("saveable");
        // Icons and cursors are recognised as pictures but cannot be saved, so the two answers
        // differ in these rows.
        QTest::newRow("upper-case icon") << "/pics/FAVICON.ICO" << true << false;
        QTest::newRow("cursor") << "arrow.cur" << true << false;
        QTest::newRow("photoshop") << "layers.psd" << false << false;
        QTest::newRow("jpeg") << "/a.b/photo.JPEG" << true << true;
        QTest::newRow("fax") << "scan.g3f" << true << true;
        QTest::newRow("dot in folder only") << "/a.jpg/readme" << false << false;
        QTest::newRow("no extension") << "picture" << false << false;
    }

    void PictureAndSaveTests()
    {
        QFETCH(QString, name);
        QFETCH(bool, picture);
        QFETCH(bool, saveable);
        QCOMPARE(IsImageFile(name), picture);
        QCOMPARE(CanSaveFormat(name), saveable);
    }

    // Holds every recognised extension to one rule: all but ".ico" and ".cur" must be saveable.
    // Adding a recognised type without save support therefore fails here. Prefixing "x" makes a
    // file name per extension, e.g. "x.png".
    void EveryRecognisedTypeButIconsCanBeSaved()
    {
        for (const QString& ext : ImageFileExts())
            QCOMPARE(CanSaveFormat("x" + ext), ext != ".ico" && ext != ".cur");
    }

    // The rows require masks to match the whole name without regard to case. Blanks around pieces
    // and empty pieces are skipped, "?" needs exactly one character, and "*" may match none.
    void Masks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("masks");
        QTest::addColumn<bool>("matches");
        QTest::newRow("case-insensitive") << "PHOTO.JpG" << "*.jpeg;*.jpg" << true;
        QTest::newRow("blanks and empty pieces") << "a.png" << " ;  *.gif ;; *.png " << true;
        QTest::newRow("question mark") << "img1.tif" << "img?.tif" << true;
        QTest::newRow("question mark needs a character") << "img.tif" << "img?.tif" << false;
        QTest::newRow("whole name") << "a.jpg.txt" << "*.jpg" << false;
        QTest::newRow("star in the middle") << "holiday-2024-beach.jpg" << "holiday*beach*" << true;
        QTest::newRow("star matches nothing") << "x.gif" << "x*.gif" << true;
        QTest::newRow("no masks") << "x.gif" << "" << false;
        // "*.*" needs a dot somewhere in the name, so a name without one is refused.
        QTest::newRow("all") << "anything" << "*.*" << false;
        QTest::newRow("all with a dot") << "any.thing" << "*.*" << true;
    }

    void Masks()
    {
        QFETCH(QString, name);
        QFETCH(QString, masks);
        QFETCH(bool, matches);
        QCOMPARE(MatchesAnyMask(name, masks), matches);
    }

    // choice is the index of an entry in the web file-type list. Entry 0 takes PNG but not BMP, 1
    // takes targa, 10 takes fax but not JPEG, 14 takes icons, and 15 matches nothing.
    // acceptUnknown decides names whose type cannot be told, such as a script link with a query.
    void WebFileTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("acceptUnknown");
        QTest::addColumn<bool>("matches");
        QTest::newRow("script link accepted") << "gallery/show.php?id=3" << 0 << true << true;
        QTest::newRow("script link judged") << "gallery/show.php?id=3" << 0 << false << false;
        QTest::newRow("standard takes png") << "a.png" << 0 << true << true;
        QTest::newRow("standard refuses bmp") << "a.bmp" << 0 << true << false;
        QTest::newRow("all takes targa") << "a.targa" << 1 << true << true;
        QTest::newRow("all refuses unknown") << "a.txt" << 1 << false << false;
        QTest::newRow("tiff choice") << "a.fax" << 10 << true << true;
        QTest::newRow("tiff choice refuses jpeg") << "a.jpg" << 10 << true << false;
        QTest::newRow("icon choice") << "favicon.ico" << 14 << true << true;
        QTest::newRow("choice out of range") << "a.jpg" << 15 << true << false;
    }

    void WebFileTypes()
    {
        QFETCH(QString, name);
        QFETCH(int, choice);
        QFETCH(bool, acceptUnknown);
        QFETCH(bool, matches);
        QCOMPARE(MatchesWebFileType(name, choice, acceptUnknown), matches);
    }
};

QTEST_GUILESS_MAIN(TestPictureNames)
#include "tst_picturenames.moc"
