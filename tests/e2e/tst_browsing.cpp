#include "core/nativefilename.h"
#include "e2e/xsession.h"

#include <QtTest>
#include <QDirIterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv;

// A user's journeys through one folder: open it, browse, zoom, a slide show, delete to the trash.
class TestBrowsing : public QObject {
    Q_OBJECT

    std::unique_ptr<TXSession> X;
    QString FWindow;

    static constexpr QRgb Magenta = 0xffff00ff;

    // Three pictures made in an order that is not their names' order.
    void MakePictures()
    {
        const struct {
            const char* name;
            QRgb colour;
        } pictures[] = {{"zeta.png", 0xff00ffff}, {"alpha.png", Magenta}, {"beta.png", 0xffffff00}};
        for (const auto& picture : pictures) {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(picture.colour);
            QVERIFY(image.save(X->Pictures() + QLatin1Char('/') + QLatin1String(picture.name)));
        }
    }

    QString Caption(const QString& name) const { return "Orvella - " + X->Pictures() + "/" + name; }

    // Starts the program with arguments and waits for its main window to name the picture.
    void Open(const QList<QByteArray>& arguments, const QString& shown, const QByteArray& workingFolder = {})
    {
        QProcess& program = X->StartProgram(arguments, workingFolder);
        FWindow = X->WaitForWindow("^Orvella - ");
        QVERIFY2(!FWindow.isEmpty(), qPrintable("no main window; its log:\n" + X->Log(program)));
        QVERIFY2(X->WaitForName(FWindow, Caption(shown)), qPrintable(X->ErrorText()));
    }

    // The picture's place in the window, once it is drawn.
    QRect PictureBounds()
    {
        QRect bounds;
        TXSession::WaitFor([&] { return !(bounds = ColourBounds(X->Grab(FWindow), Magenta)).isEmpty(); });
        return bounds;
    }

private slots:
    void init()
    {
        ORV_E2E_START_SESSION(X);
        MakePictures();
    }

    void cleanup() { X.reset(); }

    void AFolderOpensAtItsFirstPictureByName() { Open({QFile::encodeName(X->Pictures())}, "alpha.png"); }

    void TheRightKeyBrowses()
    {
        Open({QFile::encodeName(X->Pictures())}, "alpha.png");
        QVERIFY(X->Keys(FWindow, {"Right"}));
        QVERIFY2(X->WaitForName(FWindow, Caption("beta.png")), qPrintable(X->ErrorText()));
        QVERIFY(X->Keys(FWindow, {"Right"}));
        QVERIFY2(X->WaitForName(FWindow, Caption("zeta.png")), qPrintable(X->ErrorText()));
        QVERIFY(X->Keys(FWindow, {"Left"}));
        QVERIFY2(X->WaitForName(FWindow, Caption("beta.png")), qPrintable(X->ErrorText()));
    }

    // cd pictures; OrvView4 beta.png: the picture shows, and its folder is remembered in full.
    void ARelativeNameOnTheFirstStartShowsThePicture()
    {
        QVERIFY(X->WriteSetting("RememberFolders", "True"));
        Open({"beta.png"}, "beta.png", QFile::encodeName(X->Pictures()));
        QVERIFY(X->CloseBox(FWindow));
        QVERIFY(TXSession::WaitFor([&] { return X->Windows("^Orvella - ").isEmpty(); }));
        QVERIFY(TXSession::WaitFor([&] { return X->ReadSetting("LastOpenFolders") == X->Pictures(); }));
    }

    // The same from a folder whose name is not valid UTF-8: the folder is remembered by its bytes.
    void ARelativeNameInAFolderNamedInBytesKeepsThem()
    {
        QVERIFY(X->WriteSetting("RememberFolders", "True"));
        const QByteArray folder = QFile::encodeName(X->Pictures()) + "/caf\xe9";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        QFile picture(X->Pictures() + "/beta.png");
        QVERIFY(picture.open(QIODevice::ReadOnly));
        const QByteArray bytes = picture.readAll();
        const int fd = ::open((folder + "/p.png").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600); // by its bytes
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        QCOMPARE(::close(fd), 0);
        QProcess& program = X->StartProgram({"p.png"}, folder);
        FWindow = X->WaitForWindow("^Orvella - ");
        QVERIFY2(!FWindow.isEmpty(), qPrintable("no main window; its log:\n" + X->Log(program)));
        QVERIFY(TXSession::WaitFor([&] { return X->WindowName(FWindow).endsWith("/p.png"); }));
        QVERIFY(X->CloseBox(FWindow));
        QVERIFY(TXSession::WaitFor([&] { return EncodeFileName(X->ReadSetting("LastOpenFolders")) == folder; }));
    }

    // A click into the zoom box, a value typed, Return: the picture is drawn at that zoom.
    void ATypedZoomIsTakenOnReturn()
    {
        Open({QFile::encodeName(X->Pictures())}, "alpha.png");
        QVERIFY(!PictureBounds().isEmpty());
        const QRect box = FindZoomBox(X->Grab(FWindow));
        QVERIFY2(!box.isEmpty(), "the zoom box is not to be seen");
        QVERIFY(X->Click(FWindow, box.center()));
        QVERIFY(X->Keys(FWindow, {"ctrl+a"}));
        QVERIFY(X->Type(FWindow, "42"));
        QVERIFY(X->Keys(FWindow, {"Return"}));
        QRect shown;
        const bool zoomed = TXSession::WaitFor([&] {
            shown = ColourBounds(X->Grab(FWindow), Magenta);
            return qAbs(shown.width() - 168) <= 2 && qAbs(shown.height() - 126) <= 2;
        });
        QVERIFY2(zoomed, qPrintable(QStringLiteral("the picture is drawn %1x%2, not 168x126").arg(shown.width()).arg(shown.height())));
        // Return gave the keys back to the window: the next key browses.
        QVERIFY(X->Keys(FWindow, {"Right"}));
        QVERIFY2(X->WaitForName(FWindow, Caption("beta.png")), qPrintable(X->ErrorText()));
    }

    // S asks "Begin Slide Show?", OK starts it and the pictures follow each other; S stops it and
    // the window comes back at its own size.
    void ASlideShowStartsAndStops()
    {
        QVERIFY(X->WriteSetting("SlideShowInterval", "700"));
        QVERIFY(X->WriteSetting("ImageTransitionEffect", "0"));
        QVERIFY(X->WriteSetting("StopAtStart", "False"));
        Open({QFile::encodeName(X->Pictures())}, "alpha.png");
        const QString windowSize = X->WindowGeometry(FWindow);
        QVERIFY(X->Keys(FWindow, {"s"}));
        const QString prompt = X->WaitForWindow("^Begin Slide Show");
        QVERIFY2(!prompt.isEmpty(), "no question before the slide show");
        QVERIFY(X->Keys(prompt, {"Return"}));
        QVERIFY2(X->WaitForName(FWindow, Caption("beta.png")), qPrintable(X->ErrorText()));
        QVERIFY2(X->WaitForName(FWindow, Caption("zeta.png")), qPrintable(X->ErrorText()));
        QVERIFY(X->Keys(FWindow, {"s"}));
        QVERIFY(TXSession::WaitFor([&] { return X->WindowGeometry(FWindow) == windowSize; }));
        // Stopped: no slide follows within several intervals.
        const QString stoppedAt = X->WindowName(FWindow);
        QVERIFY(!TXSession::WaitFor([&] { return X->WindowName(FWindow) != stoppedAt; }, 2500));
    }

    // Delete asks first; the answer moves the file to the trash, and the next picture shows.
    void DeleteMovesThePictureToTheTrash()
    {
        Open({QFile::encodeName(X->Pictures())}, "alpha.png");
        QVERIFY(X->Keys(FWindow, {"Delete"}));
        const QString question = X->WaitForWindow("^Confirm$");
        QVERIFY2(!question.isEmpty(), "no question before the delete");
        QVERIFY(QFile::exists(X->Pictures() + "/alpha.png"));
        QVERIFY(X->Keys(question, {"Return"}));
        const QString trashed = X->DataFolder() + "/Trash/files/alpha.png";
        QVERIFY(TXSession::WaitFor([&] { return QFile::exists(trashed) && !QFile::exists(X->Pictures() + "/alpha.png"); }));
        QVERIFY(QFile::exists(X->DataFolder() + "/Trash/info/alpha.png.trashinfo"));
        QVERIFY2(X->WaitForName(FWindow, Caption("beta.png")), qPrintable(X->ErrorText()));
    }
};

QTEST_GUILESS_MAIN(TestBrowsing)
#include "tst_browsing.moc"
