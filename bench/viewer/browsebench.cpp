// Browsing speed of the viewer, against djpeg in the same run.
//   orvbrowsebench make FOLDER COUNT      writes COUNT photo-like JPEGs of 2 to 24 megapixels
//   orvbrowsebench first FILE REPEATS     key-to-painted time of a first picture, and djpeg's full decode
//   orvbrowsebench browse FOLDER PAUSE_MS steps through the folder with the Right key, pausing between
// Run off-screen (QT_QPA_PLATFORM=offscreen); bench/viewer/run.sh runs all three.
#include "core/filetypes.h"
#include "core/settingsstore.h"
#include "folders/folderviewform.h"
#include "folders/folderviewops.h"
#include "imaging/imageio.h"
#include "viewer/foldertabs.h"
#include "viewer/mainowform.h"
#include "widgets/imageview.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace orv;

namespace {

QTextStream Out(stdout);

// Returns the part after the last '/'; with no slash, lastIndexOf gives -1 and the whole path
// comes back.
QString NameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Gradients, waves and grain: a JPEG encoder works on this about as hard as on a camera photo.
QImage PhotoLike(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    // The wave lengths depend on the seed so that each generated picture differs: seed 1 gives fx
    // 41 and fy 31.
    const double fx = 40.0 + seed % 50, fy = 30.0 + seed % 70;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // bounded(24) gives 0 to 23, so the grain runs from -12 to 11, and the same value is
            // added to all three channels of a pixel.
            const int grain = int(random.bounded(24)) - 12;
            const int r = x * 200 / width + int(30 * std::sin(x / fx)) + grain;
            const int g = y * 200 / height + int(30 * std::cos(y / fy)) + grain;
            const int b = 128 + int(60 * std::sin((x + y) / (fx + fy))) + grain;
            // Gradient, wave and grain together can leave 0..255, for example 200 + 30 + 11 = 241
            // near the edge or below 0 at the start, so each channel is clamped.
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

int MakeFolder(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // Three-digit zero padding (photo007.jpg) keeps name order equal to number order for up to
        // 1000 files.
        const QString path = folder + QStringLiteral("/photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        // Files already present are kept, so running again with a larger count only adds the
        // missing ones.
        if (QFile::exists(path))
            continue;
        // The first is the 24-megapixel one; the rest run through 2 to 24 megapixels.
        const int megapixels = i == 0 ? 24 : 2 + (i * 7) % 23;
        // The width is 1.5 times the height, so the area is 1.5 h²; 24 megapixels gives a height
        // of 4000 and a width of 6000.
        const int height = int(std::sqrt(megapixels * 1e6 / 1.5));
        TPicture picture{PhotoLike(height * 3 / 2, height, quint32(i + 1)), {}};
        // Qualities run from 75 to 97; i = 1 gives 86.
        picture.Params.JpegQuality = 75 + (i * 11) % 23;
        // Every sixth file (i = 5, 11, 17, ...) is written progressive.
        picture.Params.JpegProgressive = i % 6 == 5;
        if (const TImageStatus saved = SavePicture(path, picture); !saved) {
            Out << saved.ErrorText() << "\n";
            return 1;
        }
    }
    // On success the folder path is printed.
    Out << folder << "\n";
    return 0;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Takes the upper middle value for an even count, with no averaging, and returns 0 when there
    // are no values.
    return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // Nearest rank: index ceil(fraction × n) - 1, so 0.9 of 25 steps gives ceil(22.5) - 1 = 22;
    // empty input gives 0.
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(std::ceil(fraction * values.size())) - 1)];
}

void Pause(int milliseconds)
{
    // A local event loop rather than a sleep, so timers and queued events keep being handled
    // during the pause.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 PeakResidentKib()
{
    // Linux only: VmHWM in /proc/self/status is the peak resident size in kB. The function returns
    // 0 when the file cannot be read or has no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Browsing is timed without a transition effect: with one, the new picture is drawn in full only
// when the effect has run its 400 to 1200 ms.
bool TurnOffTransitions(TSettingsStore& settings)
{
    // Returns true only so that it can initialise a member, which runs it before the form is
    // built.
    settings.WriteInt("ImageTransitionEffect", 0);
    return true;
}

// A window whose viewer is 1600x1000, with settings of its own.
struct TBenchWindow {
    // A temporary configuration folder, removed with the window, so each window starts from
    // settings of its own.
    QTemporaryDir Config;
    TRegistryHives Hives{Config.path()};
    TSettingsStore Settings{Hives};
    // Members are built in declaration order, so this sits after Settings and before Form; the
    // effect is therefore written before the form is constructed.
    bool TransitionsOff = TurnOffTransitions(Settings);
    TScriptedPrompter Prompter; // answers nothing is asked here anyway
    TMainOWForm Form{Settings, Prompter, QStringLiteral("/usr/bin/OrvView4")};

    // The window is shown once to learn the viewer's size, then grown by the difference: a
    // 1580x1100 viewer in a 1700x1200 window leads to a 1720x1100 window and a 1600x1000 viewer.
    TBenchWindow()
    {
        Form.resize(1700, 1200);
        Form.show();
        QCoreApplication::processEvents();
        const QSize viewer = Form.ImageEnView1->size();
        Form.resize(Form.width() + 1600 - viewer.width(), Form.height() + 1000 - viewer.height());
        QCoreApplication::processEvents();
        Form.SetHoldPicture(false);
    }
};

// One picture as a folder view offers it.
class TOnePicture : public TFolderViewOps {
public:
    explicit TOnePicture(const QString& path) : FFolder(FolderOf(path)), FName(NameOf(path)) {}
    QString GetFolder() const override { return FFolder; }
    int GetCount() const override { return 1; }
    // Any other name gives -1.
    int IndexOfName(const QString& name) const override { return name == FName ? 0 : -1; }
    QString NameAt(int index) const override { return index == 0 ? FName : QString(); }
    QString GetCurrentName() const override { return FName; }
    QString GetCaption(const QString& name) const override { return name; }
    QString GetSourceAddress(const QString& name) const override { return AppendToPath(FFolder, name); }
    QString GetTitlePath() const override { return FFolder; }
    int GetSelectedCount() const override { return 1; }
    bool IsWebFolder() const override { return false; }
    void GoNext() override {}
    void GoPrevious() override {}
    void GoFirst() override {}
    void GoLast() override {}
    bool DeletePicture(const QString&, QString*) override { return false; }
    bool DeletesToTrash() const override { return true; }
    void CloseWithoutPrompt() override {}

private:
    QString FFolder;
    QString FName;
};

int First(const QString& file, int repeats)
{
    std::vector<double> ours, djpeg;
    TOnePicture view(file);
    QFile::copy(file, QStringLiteral("/dev/null")); // both read from the page cache
    for (int i = 0; i < repeats; ++i) {
        // A new window for each repeat, so every repeat measures a first picture rather than a
        // return to one already shown.
        TBenchWindow window;
        QElapsedTimer timer;
        timer.start();
        window.Form.ShowPicture(&view, NameOf(file));
        // repaint paints at once rather than scheduling a paint, so the timed span ends with the
        // picture painted.
        window.Form.ImageEnView1->viewport()->repaint();
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (i == 0 && !window.Form.ImageEnView1->IsReduced())
            Out << "  (note: the first picture was decoded in full)\n";
    }
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        // QProcess::execute returns the exit code, or a negative value when djpeg cannot be
        // started, so a missing program also ends here. The time includes starting the process.
        if (QProcess::execute(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), file}) != 0) {
            Out << "djpeg failed (libjpeg-turbo-progs)\n";
            return 1;
        }
        djpeg.push_back(timer.nsecsElapsed() / 1e6);
    }
    TIOParams header;
    // The header is read only for the report, and its result is not checked.
    ReadPictureHeader(file, header);
    Out << QString("First picture %1 (%2x%3) in a 1600x1000 viewer with auto-fit, medians of %4:\n")
               .arg(NameOf(file))
               .arg(header.Width)
               .arg(header.Height)
               .arg(repeats);
    // The ratio compares the two medians, not pairs of runs.
    Out << QString("  ours, call to painted %1 ms   djpeg full decode %2 ms   ratio %3   goal <= 0.50\n")
               .arg(Median(ours), 0, 'f', 1)
               .arg(Median(djpeg), 0, 'f', 1)
               .arg(Median(ours) / Median(djpeg), 0, 'f', 2);
    return 0;
}

int Browse(const QString& folder, int pauseMs)
{
    TBenchWindow window;
    TMainOWForm& form = window.Form;
    form.OpenPath(folder + QLatin1Char('/'), false, false);
    // Waits for tasks on the global pool and delivers posted events, so the work the opening
    // queued has reported back before the picture count is read.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    TFolderViewForm* view = form.CurrentFolderForm();
    if (!view || view->Ops()->GetCount() == 0) {
        Out << "no pictures in " << folder << "\n";
        return 1;
    }
    const int count = view->Ops()->GetCount();
    std::vector<double> steps;
    qint64 mostCached = 0;
    int wrong = 0;
    // Starts at 1 because the first picture is already current after opening; each step should
    // make picture i current, giving count - 1 steps.
    for (int i = 1; i < count; ++i) {
        Pause(pauseMs);
        // Cache use is sampled after each pause, just before the next key.
        mostCached = std::max(mostCached, form.Display().Cache().UsedBytes());
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget if it belongs to this window, and otherwise to the
        // form itself.
        QWidget* target = focus && focus->window() == &form ? focus : &form;
        const QString expected = view->Ops()->NameAt(i);
        const QString expectedPath = AppendToPath(folder, expected);
        // Checked before the key, so it tells whether the picture was already cached during the
        // pause.
        const bool wasCached = form.Display().Cache().Contains(expectedPath, TFileStamp::Of(expectedPath));
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        // The timed span covers handling the key plus a painted frame.
        form.ImageEnView1->viewport()->repaint();
        steps.push_back(timer.nsecsElapsed() / 1e6);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        // A step counts as wrong when the current name is not the one expected at position i.
        if (form.State().FCurrentName != expected)
            ++wrong;
        if (qEnvironmentVariableIsSet("ORV_BENCH_VERBOSE"))
            Out << QString("  %1 %2 ms%3\n").arg(expected).arg(steps.back(), 0, 'f', 1).arg(wasCached ? "" : " (not read ahead)");
    }
    mostCached = std::max(mostCached, form.Display().Cache().UsedBytes());
    const qint64 budget = form.Display().Cache().Budget();
    Out << QString("Next picture after a %1 ms pause, %2 steps through %3 photos, key to painted:\n")
               .arg(pauseMs)
               .arg(steps.size())
               .arg(count);
    Out << QString("  median %1 ms   90th percentile %2 ms   worst %3 ms   goal < 30 ms%4\n")
               .arg(Median(steps), 0, 'f', 1)
               .arg(Percentile(steps, 0.9), 0, 'f', 1)
               .arg(*std::max_element(steps.begin(), steps.end()), 0, 'f', 1)
               .arg(wrong ? QString("   WRONG PICTURE %1 times").arg(wrong) : QString());
    // Shifting right by 20 turns bytes into MiB, rounded down.
    Out << QString("Memory: cache at most %1 MiB of its %2 MiB   peak resident %3 MiB   goal < 900 MiB\n")
               .arg(mostCached >> 20)
               .arg(budget >> 20)
               .arg(PeakResidentKib() / 1024);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    // The arguments still include the program name, so a size of 4 means a mode plus two values.
    if (mode == QLatin1String("make") && args.size() == 4)
        return MakeFolder(args[2], args[3].toInt());
    if (mode == QLatin1String("first") && args.size() == 4)
        return First(args[2], std::max(1, args[3].toInt()));
    if (mode == QLatin1String("browse") && args.size() == 4)
        return Browse(args[2], args[3].toInt());
    Out << "usage: orvbrowsebench make FOLDER COUNT | first FILE REPEATS | browse FOLDER PAUSE_MS\n";
    return 2;
}
