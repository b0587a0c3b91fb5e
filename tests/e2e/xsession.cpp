/*
 * Runs the program under a private Xvfb display and a throwaway folder tree, then drives and
 * inspects its windows. The constructor makes the folders and writes settings. StartDisplay has to
 * succeed before StartProgram, Tool and the Xlib calls, since they all use the display name it
 * stores. Programs start through a shell that rebuilds each argument's bytes, carry a marker in
 * their environment and log to a numbered file; windows are found, focused, typed into and clicked
 * with xdotool, and closed and grabbed with Xlib. The destructor kills the programs, every marked
 * process and the server, then removes the tree.
 */
#include "e2e/xsession.h"

#include "core/settingsstore.h"
#include "platform/registry/registryhives.h"
#include "support/testfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace orv {

namespace {

// How long one xdotool run may take before Tool kills it and reports failure.
constexpr int ToolTimeoutMs = 10000;
// The sleep between tries in WaitFor, so a condition is checked about twenty times a second.
constexpr int PollMs = 50;

// Every process this session started carries it, so none is missed at the end, even one the
// program started on its own.
constexpr const char* SessionMarker = "ORV_E2E_SESSION";

// Both tools are looked up on PATH on each call; an empty result means not found, which
// MissingTool reports.
QString Xvfb() { return QStandardPaths::findExecutable(QStringLiteral("Xvfb")); }
QString Xdotool() { return QStandardPaths::findExecutable(QStringLiteral("xdotool")); }

// The processes whose environment names this session: the program and whatever it started.
QList<pid_t> SessionProcesses(const QByteArray& marker)
{
    QList<pid_t> found;
    // Every numeric entry under /proc is a process id; processes whose environ file cannot be
    // opened are passed over.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        // The test's own pid is skipped so that EndEverything, which kills every pid found here,
        // never signals the test itself.
        if (!number || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        // The marker has to equal a whole NAME=value entry of the NUL-separated environ file, so a
        // session with another root does not match.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(marker))
            found << pid;
    }
    return found;
}

// A printf %b text for an argument's exact bytes.
QString Escaped(const QByteArray& argument)
{
    // Bytes at or above 0x80, and backslash, become a four-digit octal escape that printf %b reads
    // back as that one byte; other bytes pass as Latin-1 characters. For example, byte 0xe9
    // becomes \0351 and a backslash becomes \0134.
    QString escaped;
    for (const char c : argument)
        escaped += uchar(c) >= 0x80 || c == '\\' ? QString::asprintf("\\0%03o", uchar(c)) : QString(QLatin1Char(c));
    return escaped;
}

// Holds an Xlib connection to the named display for one scope and closes it on destruction; Handle
// stays null when the open fails, and each caller checks that first.
struct TDisplay {
    explicit TDisplay(const QString& name) : Handle(XOpenDisplay(name.toLatin1().constData())) {}
    ~TDisplay()
    {
        if (Handle)
            XCloseDisplay(Handle);
    }
    Display* Handle;
};

} // namespace

TXSession::TXSession()
{
    for (const char* folder : {"home", "config", "data", "cache", "runtime", "pictures", "elsewhere"})
        QDir().mkpath(FRoot.filePath(QLatin1String(folder)));
    // The runtime folder is limited to its owner, as the XDG base directory spec asks of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(Path(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No dialog of the first start or tip of the day stands in front of the journeys.
    WriteSetting("FirstStartDone", QStringLiteral("True"));
    WriteSetting("ShowTipsOnStartup", QStringLiteral("False"));
}

TXSession::~TXSession()
{
    // Processes and the server are ended before the tree is removed, so nothing started here still
    // writes into it.
    EndEverything();
    RemoveTreeByBytes(QFile::encodeName(FRoot.path())); // names that are not UTF-8 included
}

// Returns the message for the first missing tool, with Xvfb checked before xdotool; an empty
// string means both were found.
QString TXSession::MissingTool()
{
    if (Xvfb().isEmpty())
        return QStringLiteral("Xvfb is not installed (scripts/install-deps.sh installs xvfb)");
    if (Xdotool().isEmpty())
        return QStringLiteral("xdotool is not installed (scripts/install-deps.sh installs it)");
    return {};
}

bool TXSession::StartDisplay()
{
    // The server picks a free display itself and writes its number to the pipe once it accepts
    // connections.
    int pipe[2];
    // O_CLOEXEC keeps both pipe ends out of every child by default; only the write end is then
    // handed to Xvfb.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        FErrorText = QStringLiteral("no pipe for the X server");
        return false;
    }
    FServer = std::make_unique<QProcess>();
    FServer->setStandardOutputFile(Path(QStringLiteral("xvfb.log")));
    FServer->setProcessChannelMode(QProcess::MergedChannels);
    const int writeEnd = pipe[1];
    // Runs in the child between fork and exec and clears close-on-exec on the write end, so Xvfb
    // inherits it under the number passed with -displayfd.
    FServer->setChildProcessModifier([writeEnd] { ::fcntl(writeEnd, F_SETFD, 0); });
    FServer->start(Xvfb(), {QStringLiteral("-displayfd"), QString::number(writeEnd), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
    ::close(writeEnd);
    // The parent's copy of the write end is already closed, so once Xvfb exits the read end sees
    // end of file and the loop stops instead of waiting out the deadline.
    QByteArray number;
    const QDeadlineTimer deadline(15000);
    // Reads until a newline ends the number or 15 seconds pass. Each poll waits at most 500 ms,
    // and a poll that times out or fails just loops back to the deadline check.
    while (!number.contains('\n') && !deadline.hasExpired()) {
        pollfd ready{pipe[0], POLLIN, 0};
        if (::poll(&ready, 1, int(qMin<qint64>(deadline.remainingTime(), 500))) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        // Zero means Xvfb closed its end without finishing a line; the missing newline then
        // reports failure below, with Xvfb's log.
        if (got <= 0)
            break;
        number.append(buffer, got);
    }
    ::close(pipe[0]);
    if (!number.contains('\n')) {
        QFile log(Path(QStringLiteral("xvfb.log")));
        log.open(QIODevice::ReadOnly);
        FErrorText = QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    // For example, a pipe text of 99 and a newline gives the display name :99.
    FDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool TXSession::WriteSetting(const char* name, const QString& value)
{
    // Each call opens the settings in the config folder afresh. The program gets the same folder
    // as ORVELLA_CONFIG_DIR, so settings written before a start are the ones it reads, and values
    // it saves can be read back.
    TRegistryHives hives(ConfigFolder());
    return TSettingsStore(hives).WriteSetting(QLatin1String(name), value);
}

QString TXSession::ReadSetting(const char* name) const
{
    TRegistryHives hives(ConfigFolder());
    return TSettingsStore(hives).ReadString(name);
}

QProcessEnvironment TXSession::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the user's own desktop session: its display, its bus, its folders.
    for (const char* name : {"WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_CONFIG_HOME", "XDG_SESSION_TYPE", "QT_LOGGING_RULES"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("DISPLAY"), FDisplay);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
    env.insert(QStringLiteral("ORVELLA_CONFIG_DIR"), ConfigFolder());
    env.insert(QStringLiteral("XDG_DATA_HOME"), DataFolder());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), Path(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    // QT_LOGGING_RULES was removed above and is set here alone, turning on the orvella.viewer
    // category, whose messages reach the log file through the merged channels.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("orvella.viewer=true"));
    // The marker's value is the root path, so EndEverything also finds processes the program
    // started, as long as they keep its environment.
    env.insert(QLatin1String(SessionMarker), FRoot.path());
    return env;
}

QProcess& TXSession::StartProgram(const QList<QByteArray>& arguments, const QByteArray& workingFolder)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment());
    // Logs are numbered from one in start order; for example, the third start writes
    // program-3.log. The path is stored as a property so that Log can find it from the QProcess
    // alone.
    const QString log = Path(QStringLiteral("program-%1.log").arg(FPrograms.size() + 1));
    process->setProperty("log", log);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardOutputFile(log);
    // A shell puts each name's exact bytes back; QProcess would pass them on as UTF-8 text.
    QString script = QStringLiteral("cd \"$(printf '%b' \"$1\")\" && shift && exec \"$0\"");
    // With sh -c the first word after the script becomes $0, so the program is $0 and the escaped
    // working folder is $1; an empty folder means the session's elsewhere folder.
    QStringList shellArguments{QStringLiteral(ORV_PROGRAM),
                               Escaped(workingFolder.isEmpty() ? QFile::encodeName(Path(QStringLiteral("elsewhere"))) : workingFolder)};
    for (int i = 0; i < arguments.size(); ++i) {
        // After the shift, the first program argument is ${1}, so argument i is written as ${i+1}.
        // With two arguments the script ends exec "$0" "$(printf '%b' "${1}")" "$(printf '%b'
        // "${2}")".
        script += QStringLiteral(" \"$(printf '%b' \"${%1}\")\"").arg(i + 1);
        shellArguments << Escaped(arguments[i]);
    }
    process->start(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), script} + shellArguments);
    process->waitForStarted(5000);
    // FPrograms owns every started process, so the returned reference stays valid for the whole
    // session, and EndEverything can kill each one.
    FPrograms.push_back(std::move(process));
    return *FPrograms.back();
}

QString TXSession::Log(const QProcess& program) const
{
    QFile log(program.property("log").toString());
    // The whole file is read on each call; a missing or unreadable log gives an empty text.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

bool TXSession::WaitForLog(const QProcess& program, const QString& text, int timeoutMs) const
{
    return WaitFor([&] { return Log(program).contains(text); }, timeoutMs);
}

// Runs xdotool on the session's display and returns its trimmed standard output. ok, when given,
// is true only for a normal exit with code zero within ToolTimeoutMs; a run that times out is
// killed.
QString TXSession::Tool(const QStringList& arguments, bool* ok) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), FDisplay);
    tool.setProcessEnvironment(env);
    tool.start(Xdotool(), arguments);
    const bool finished = tool.waitForFinished(ToolTimeoutMs);
    if (!finished)
        tool.kill();
    if (ok)
        *ok = finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QStringList TXSession::Windows(const QString& namePattern) const
{
    // xdotool prints one decimal window id per line; no match gives an empty list.
    return Tool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), namePattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the first id seen within the timeout, or an empty string if no window appears in time.
QString TXSession::WaitForWindow(const QString& namePattern, int timeoutMs) const
{
    QString found;
    WaitFor([&] {
        const QStringList windows = Windows(namePattern);
        found = windows.value(0);
        return !found.isEmpty();
    }, timeoutMs);
    return found;
}

QString TXSession::WindowName(const QString& window) const
{
    return Tool({QStringLiteral("getwindowname"), window});
}

QString TXSession::WindowGeometry(const QString& window) const
{
    // Joins the KEY=value lines of the --shell output into one text such as 10,20 640x480, which
    // callers compare as a whole.
    const QStringList lines = Tool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window}).split(QLatin1Char('\n'));
    QMap<QString, QString> values;
    for (const QString& line : lines)
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    return values.value(QStringLiteral("X")) + QLatin1Char(',') + values.value(QStringLiteral("Y")) + QLatin1Char(' ')
           + values.value(QStringLiteral("WIDTH")) + QLatin1Char('x') + values.value(QStringLiteral("HEIGHT"));
}

bool TXSession::WaitForName(const QString& window, const QString& caption, int timeoutMs)
{
    QString seen;
    if (WaitFor([&] { return (seen = WindowName(window)) == caption; }, timeoutMs))
        return true;
    // On timeout, the last name seen goes into FErrorText so a failed check can show what the
    // window was called instead.
    FErrorText = QStringLiteral("the window's name is \"%1\", not \"%2\"").arg(seen, caption);
    return false;
}

bool TXSession::Keys(const QString& window, const QStringList& keys)
{
    bool focused = false;
    // The key command has no --window, so keys go to the focused window; both steps run even if
    // focusing fails, and success needs both.
    Tool({QStringLiteral("windowfocus"), window}, &focused);
    bool pressed = false;
    Tool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys, &pressed);
    return focused && pressed;
}

bool TXSession::Type(const QString& window, const QString& text)
{
    bool focused = false;
    Tool({QStringLiteral("windowfocus"), window}, &focused);
    bool typed = false;
    Tool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text}, &typed);
    return focused && typed;
}

bool TXSession::Click(const QString& window, QPoint point)
{
    bool clicked = false;
    // mousemove --sync takes the point relative to the window and waits until the pointer arrives;
    // the chained click 1 then presses the left button there.
    Tool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), window,
          QString::number(point.x()), QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")},
         &clicked);
    return clicked;
}

bool TXSession::CloseBox(const QString& window)
{
    const TDisplay display(FDisplay);
    if (!display.Handle)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    // xdotool ids are decimal, so toULong reads them directly.
    event.xclient.window = Window(window.toULong());
    event.xclient.message_type = XInternAtom(display.Handle, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // WM_DELETE_WINDOW is the message a close box sends, so the program handles it as a user's
    // close, save question included.
    event.xclient.data.l[0] = long(XInternAtom(display.Handle, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display.Handle, event.xclient.window, False, NoEventMask, &event) != 0;
    // Flushes the event to the server before the connection closes at the end of the scope.
    XSync(display.Handle, False);
    return sent;
}

QImage TXSession::Grab(const QString& window) const
{
    const TDisplay display(FDisplay);
    if (!display.Handle)
        return {};
    XWindowAttributes attributes = {};
    const Window id = Window(window.toULong());
    // Only a mapped, viewable window can be read; otherwise the empty image makes colour searches
    // find nothing, and a waiting caller simply tries again.
    if (!XGetWindowAttributes(display.Handle, id, &attributes) || attributes.map_state != IsViewable)
        return {};
    XImage* pixels = XGetImage(display.Handle, id, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!pixels)
        return {};
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < attributes.width; ++x)
            line[x] = QRgb(XGetPixel(pixels, x, y)) | 0xff000000u; // 24-bit TrueColor: 0xRRGGBB
    }
    XDestroyImage(pixels);
    return image;
}

bool TXSession::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // The condition is tried once before the deadline is checked, so even a zero timeout gets one
    // try; it runs on this thread and blocks it between tries.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(PollMs);
    }
}

void TXSession::EndEverything()
{
    // The started shells, which exec the program, go first, then any other process marked with
    // this root; the server is asked to end and is killed if it is still running after five
    // seconds.
    for (auto& program : FPrograms) {
        if (program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(5000);
        }
    }
    const QByteArray marker = QByteArray(SessionMarker) + '=' + FRoot.path().toUtf8();
    for (const pid_t pid : SessionProcesses(marker))
        ::kill(pid, SIGKILL);
    if (FServer && FServer->state() != QProcess::NotRunning) {
        FServer->terminate();
        if (!FServer->waitForFinished(5000)) {
            FServer->kill();
            FServer->waitForFinished(5000);
        }
    }
}

namespace {

// Bounds grows to enclose every pixel of the region, while Pixels counts them, so a region's size
// is not its bounding area.
struct TRegion {
    QRect Bounds;
    int Pixels = 0;
};

// The connected regions (four neighbours) of the pixels that match, from row top down.
std::vector<TRegion> Regions(const QImage& image, const std::function<bool(QRgb)>& match, int top = 0)
{
    const int width = image.width();
    const int height = image.height();
    // One mark per pixel keeps each pixel in at most one region and pushed at most once.
    std::vector<char> seen(size_t(width) * size_t(height), 0);
    const auto take = [&](int x, int y) {
        char& mark = seen[size_t(y) * size_t(width) + size_t(x)];
        if (mark || !match(image.pixel(x, y)))
            return false;
        mark = 1;
        return true;
    };
    std::vector<TRegion> regions;
    std::vector<QPoint> stack;
    // Rows above top are neither scanned nor entered as neighbours, so that part of the image is
    // never searched.
    for (int y0 = top; y0 < height; ++y0) {
        for (int x0 = 0; x0 < width; ++x0) {
            if (!take(x0, y0))
                continue;
            TRegion region;
            // Uses an explicit stack rather than recursion, so a region as large as the window
            // cannot overflow the call stack.
            stack.assign(1, QPoint(x0, y0));
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                // A null Bounds united with the first pixel becomes that pixel's 1x1 rectangle.
                region.Bounds |= QRect(p, QSize(1, 1));
                ++region.Pixels;
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = p + step;
                    if (next.x() >= 0 && next.y() >= top && next.x() < width && next.y() < height && take(next.x(), next.y()))
                        stack.push_back(next);
                }
            }
            regions.push_back(region);
        }
    }
    return regions;
}

} // namespace

QRect ColourBounds(const QImage& image, QRgb colour)
{
    // Each channel may differ from the colour by up to 8, so pixels slightly off the exact colour
    // still count.
    const auto near = [colour](QRgb pixel) {
        return qAbs(qRed(pixel) - qRed(colour)) <= 8 && qAbs(qGreen(pixel) - qGreen(colour)) <= 8
               && qAbs(qBlue(pixel) - qBlue(colour)) <= 8;
    };
    TRegion largest;
    // The region with the most pixels wins; ties keep the first found in scan order, and no match
    // gives an empty rectangle.
    for (const TRegion& region : Regions(image, near))
        if (region.Pixels > largest.Pixels)
            largest = region;
    return largest.Bounds;
}

QRect FindZoomBox(const QImage& window)
{
    const auto white = [](QRgb pixel) { return (pixel & 0xffffff) == 0xffffff; };
    // Searches the lower half of the window for pure white fields 40 to 300 pixels wide and 12 to
    // 40 high, and returns the first with at least 10 dark pixels inside its bounds. The digits
    // are holes in the white region, so an empty white field has none and is passed over.
    for (const TRegion& field : Regions(window, white, window.height() / 2)) {
        const QRect& bounds = field.Bounds;
        if (bounds.width() < 40 || bounds.width() > 300 || bounds.height() < 12 || bounds.height() > 40)
            continue;
        int dark = 0; // the zoom's digits
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                dark += qGray(window.pixel(x, y)) < 100;
        if (dark >= 10)
            return bounds;
    }
    return {};
}

} // namespace orv
