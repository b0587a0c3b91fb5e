#include "e2e/xsession.h"
#include "imaging/imageio.h"
#include "imaging/metadata/jpegmetadata.h"

#include <exiv2/exiv2.hpp>

#include <QtTest>
#include <QCryptographicHash>
#include <QImageReader>

using namespace orv;

// Edits as a user makes them: turning a camera photo and saving it, closing with an edit.
class TestEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<TXSession> X;
    QString FWindow;

    void Open(const QString& name)
    {
        QProcess& program = X->StartProgram({QFile::encodeName(X->Pictures() + "/" + name)});
        FWindow = X->WaitForWindow("^Orvella - ");
        QVERIFY2(!FWindow.isEmpty(), qPrintable("no main window; its log:\n" + X->Log(program)));
        QVERIFY2(X->WaitForName(FWindow, "Orvella - " + X->Pictures() + "/" + name), qPrintable(X->ErrorText()));
    }

    static QByteArray Digest(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }

    // A camera's portrait: stored on its side (left half red, right half blue, 64x32) with the
    // EXIF tag that says "turn a quarter clockwise to show", so it shows red above blue.
    static void MakeTaggedPhoto(const QString& path)
    {
        QImage stored(64, 32, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                stored.setPixel(x, y, qRgb(255, 0, 0));
        QVERIFY(SavePicture(path, TPicture{stored, {}}));
        QVERIFY(RewriteJpegMetadata(path, [](Exiv2::Image& image) {
            image.exifData()["Exif.Image.Make"] = "Kestrine Optics";
            image.exifData()["Exif.Image.Orientation"] = uint16_t(6);
        }));
    }

private slots:
    void init()
    {
        ORV_E2E_START_SESSION(X);
    }

    void cleanup() { X.reset(); }

    // The close box on a modified picture asks the save question; cancelling it keeps the window
    // and the edit, and the file stays as it was.
    void CloseBoxWithAnEditAsksAndCancelKeepsTheWindow()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.setPixel(0, 0, qRgb(255, 255, 0));
        const QString path = X->Pictures() + "/edited.png";
        QVERIFY(image.save(path));
        const QByteArray before = Digest(path);
        Open("edited.png");
        QVERIFY(X->Keys(FWindow, {"ctrl+r"}));
        QVERIFY2(X->WaitForName(FWindow, "Orvella - " + path + "*"), qPrintable(X->ErrorText()));
        QVERIFY(X->CloseBox(FWindow));
        const QString question = X->WaitForWindow("^Save changes before continuing\\?$");
        QVERIFY2(!question.isEmpty(), "the window closed without asking");
        QVERIFY(X->Keys(question, {"Escape"}));
        QVERIFY(TXSession::WaitFor([&] { return X->Windows("^Save changes before continuing\\?$").isEmpty(); }));
        QCOMPARE(X->Windows("^Orvella - ").size(), 1);
        QCOMPARE(X->WindowName(FWindow), "Orvella - " + path + "*");
        QCOMPARE(Digest(path), before);
    }

    // Ctrl+R on a camera portrait, then Ctrl+S: the file is the picture as shown, turned, stored
    // upright with the tag reset (so every program shows it alike), and the rest of its EXIF kept.
    void RotatedCameraPhotoIsSavedUprightAndWhole()
    {
        const QString path = X->Pictures() + "/portrait.jpg";
        MakeTaggedPhoto(path);
        const QByteArray before = Digest(path);
        Open("portrait.jpg");
        QVERIFY(X->Keys(FWindow, {"ctrl+r"}));
        QVERIFY2(X->WaitForName(FWindow, "Orvella - " + path + "*"), qPrintable(X->ErrorText()));
        QVERIFY(X->Keys(FWindow, {"ctrl+s"}));
        // Whatever the save asks is answered with its default button.
        QVERIFY(TXSession::WaitFor([&] {
            for (const QString& window : X->Windows("."))
                if (window != FWindow && !X->WindowName(window).startsWith("Orvella"))
                    X->Keys(window, {"Return"});
            return X->WindowName(FWindow) == "Orvella - " + path;
        }));
        QVERIFY(Digest(path) != before);

        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImage saved = reader.read();
        QCOMPARE(saved.size(), QSize(64, 32)); // shown red above blue, turned clockwise
        QVERIFY2(qBlue(saved.pixel(8, 16)) > 200 && qRed(saved.pixel(8, 16)) < 60, "the left half is not blue");
        QVERIFY2(qRed(saved.pixel(56, 16)) > 200 && qBlue(saved.pixel(56, 16)) < 60, "the right half is not red");
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        QVERIFY(orientation == exif.end() || orientation->toLong() == 1);
        const auto make = exif.findKey(Exiv2::ExifKey("Exif.Image.Make"));
        QVERIFY(make != exif.end());
        QCOMPARE(QString::fromStdString(make->toString()), QStringLiteral("Kestrine Optics"));
    }
};

QTEST_GUILESS_MAIN(TestEditing)
#include "tst_editing.moc"
