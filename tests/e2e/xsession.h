#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

/// The start of every journey: skipped where the tools are missing, else a session in X with its
/// X server up.
#define ORV_E2E_START_SESSION(X)                                                                   \
    do {                                                                                           \
        if (const QString missing = orv::TXSession::MissingTool(); !missing.isEmpty())             \
            QSKIP(qPrintable(missing));                                                            \
        X = std::make_unique<orv::TXSession>();                                                    \
        QVERIFY2(X->StartDisplay(), qPrintable(X->ErrorText()));                                   \
    } while (false)

namespace orv {

/// One end-to-end run: a private X server (Xvfb on a free display), private home, settings, data,
/// cache and runtime folders, the real program started on that display, and real X input through
/// xdotool (XTEST). Everything it started is ended when it goes, whatever the test's outcome.
class TXSession {
public:
    TXSession();
    ~TXSession();
    TXSession(const TXSession&) = delete;
    TXSession& operator=(const TXSession&) = delete;

    /// Why the suite cannot run here (a missing tool); empty when it can.
    static QString MissingTool();

    /// Starts the X server; false with ErrorText() when it did not come up within its deadline.
    bool StartDisplay();
    const QString& ErrorText() const { return FErrorText; }

    QString Path(const QString& relative) const { return FRoot.filePath(relative); }
    QString Pictures() const { return Path(QStringLiteral("pictures")); }
    QString ConfigFolder() const { return Path(QStringLiteral("config")); }
    QString DataFolder() const { return Path(QStringLiteral("data")); }

    /// Writes one setting as the program stores it, before the program starts.
    bool WriteSetting(const char* name, const QString& value);
    QString ReadSetting(const char* name) const;

    /// Starts the program on the display in workingFolder ("elsewhere" when empty); the folder
    /// and the arguments go as their exact bytes through a shell, so names that are not valid
    /// UTF-8 arrive as they are on disk. The program's log (the viewer's category on) goes to a
    /// file of its own, read by Log.
    QProcess& StartProgram(const QList<QByteArray>& arguments, const QByteArray& workingFolder = {});
    QString Log(const QProcess& program) const;
    /// Waits until the program's log holds text (counted from the start of the log).
    bool WaitForLog(const QProcess& program, const QString& text, int timeoutMs = 15000) const;

    /// Waits for a visible window whose name matches the regular expression; its X id, or empty.
    QString WaitForWindow(const QString& namePattern, int timeoutMs = 15000) const;
    /// The visible windows whose names match.
    QStringList Windows(const QString& namePattern) const;
    QString WindowName(const QString& window) const;
    /// "x,y widthxheight" of the window on the screen.
    QString WindowGeometry(const QString& window) const;
    /// Waits until the window's name is exactly caption; false (with the last name seen in
    /// ErrorText) when it is not by the deadline.
    bool WaitForName(const QString& window, const QString& caption, int timeoutMs = 15000);

    /// Real key presses (xdotool key syntax: "Right", "ctrl+a", "Return") to the focused window,
    /// after giving the window the keyboard focus as a window manager would.
    bool Keys(const QString& window, const QStringList& keys);
    bool Type(const QString& window, const QString& text);
    /// A real click at a point of the window.
    bool Click(const QString& window, QPoint point);
    /// What a window manager sends for the window's close box.
    bool CloseBox(const QString& window);

    /// The window's pixels as the X server holds them.
    QImage Grab(const QString& window) const;

    /// Polls condition until it holds or the deadline passes.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000);

private:
    QString Tool(const QStringList& arguments, bool* ok = nullptr) const;
    QProcessEnvironment Environment() const;
    void EndEverything();

    QTemporaryDir FRoot;
    QString FDisplay;
    QString FErrorText;
    std::unique_ptr<QProcess> FServer;
    std::vector<std::unique_ptr<QProcess>> FPrograms;
};

/// The bounding box of the largest connected region of colour (within a small tolerance) in
/// image: the picture in the viewer rather than its thumbnail. Empty when there is none.
QRect ColourBounds(const QImage& image, QRgb colour);

/// The zoom box as it shows in a grab of the main window: the white field of a line edit's
/// size in the window's lower part that holds text. Empty when none is seen.
QRect FindZoomBox(const QImage& window);

} // namespace orv
