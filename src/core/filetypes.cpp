/*
 * Keeps the tables of picture extensions the program reads, saves and offers for web saving, with
 * a readable type name per extension. It also holds path helpers that split at '/' and locate the
 * main program and its icons beside the running executable. The type names come from one table
 * built on first use. The main program's path is found through /proc/self/exe, resolved to a
 * canonical folder, and cached under a mutex once found; the icon paths are derived from it.
 */
#include "core/filetypes.h"

#include "core/nativefilename.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace orv {

namespace {

const QChar Delimiter = QLatin1Char('/');
const QString MainAppFileName = QStringLiteral("OrvView4");
const QString DocIconFileName = QStringLiteral("orv-doc.ico");
const QString LauncherIconLocation = QStringLiteral("orvstart,0");

const QHash<QString, QString>& TypeNames()
{
    // Built once on the first call; every extension in a group maps to that group's name, so
    // ".jpe" and ".jpeg" give the same text.
    static const QHash<QString, QString> names = [] {
        const std::pair<const char*, const char*> groups[] = {
            {".jpeg .jpg .jpe", "JPEG Bitmap"},
            {".bmp .dib .rle", "Windows Bitmap"},
            {".ico", "Windows Icon"},
            {".cur", "Windows Cursor"},
            {".png", "Portable Network Graphics"},
            {".wmf", "Windows Metafile"},
            {".emf", "Enhanced Windows Metafile"},
            {".gif", "CompuServe Bitmap"},
            {".pcx", "PaintBrush"},
            {".jp2", "JPEG2000"},
            {".j2k .jpc .j2c", "JPEG2000 Code Stream"},
            {".tif .tiff .fax .g3n .g3f", "TIFF Bitmap"},
            {".tga .targa .vda .icb .vst .win", "Targa Bitmap"},
            {".pxm .ppm .pgm .pbm", "Portable Pixmap, GreyMap, BitMap"},
        };
        QHash<QString, QString> byExt;
        for (const auto& [exts, name] : groups) {
            for (const QString& ext : QString::fromLatin1(exts).split(QLatin1Char(' ')))
                byExt.insert(ext, QString::fromLatin1(name));
        }
        return byExt;
    }();
    return names;
}

} // namespace

const QStringList& ImageFileExts()
{
    // The same 32 extensions that TypeNames names, in lower case with the dot.
    static const QStringList exts = {
        ".jpeg", ".jpg", ".jpe", ".cur", ".ico", ".bmp", ".dib", ".rle",
        ".png", ".wmf", ".emf", ".gif", ".pcx", ".jp2", ".j2k", ".jpc",
        ".j2c", ".tif", ".tiff", ".fax", ".g3n", ".g3f", ".tga", ".targa",
        ".vda", ".icb", ".vst", ".win", ".pxm", ".ppm", ".pgm", ".pbm",
    };
    return exts;
}

const QStringList& SaveFileExts()
{
    // One extension per save format, in the order of SaveFileMasks: entry n lies in mask n, so
    // ".emf" stands for "*.wmf;*.emf".
    static const QStringList exts = {
        ".jpg", ".bmp", ".png", ".emf", ".gif", ".pcx", ".jp2", ".j2k", ".tif", ".tga", ".pxm",
    };
    return exts;
}

const QStringList& SaveFileMasks()
{
    static const QStringList masks = {
        "*.jpeg;*.jpg;*.jpe",
        "*.bmp;*.dib;*.rle",
        "*.png",
        "*.wmf;*.emf",
        "*.gif",
        "*.pcx",
        "*.jp2",
        "*.j2k;*.jpc;*.j2c",
        "*.tif;*.tiff;*.fax;*.g3n;*.g3f",
        "*.tga;*.targa;*.vda;*.icb;*.vst;*.win",
        "*.pxm;*.ppm;*.pgm;*.pbm",
    };
    return masks;
}

const QStringList& WebFileMasks()
{
    // Two extra masks lead, so mask n + 2 here belongs to WebFileExts entry n, with "*.cur" and
    // "*.ico" last in both.
    static const QStringList masks = QStringList{"*.jpg;*.jpeg;*.jpe;*.gif;*.png", "*.*"}
                                     + SaveFileMasks() + QStringList{"*.cur", "*.ico"};
    return masks;
}

const QStringList& WebFileExts()
{
    static const QStringList exts = SaveFileExts() + QStringList{".cur", ".ico"};
    return exts;
}

QString ExtractFileExtLower(const QString& fileName)
{
    // Scans back from the end and stops at the last '/', so "a.b/c" has no extension, while
    // "x.JPG" gives ".jpg" and ".hidden" gives itself.
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        if (fileName.at(i) == Delimiter)
            break;
        if (fileName.at(i) == QLatin1Char('.'))
            return fileName.mid(i).toLower();
    }
    return {};
}

QString GetFileTypeName(const QString& fileName)
{
    // Extensions outside the table, including no extension at all, give "Unknown".
    return TypeNames().value(ExtractFileExtLower(fileName), QStringLiteral("Unknown"));
}

bool IsUrl(const QString& text)
{
    // The scheme is matched case-insensitively, and only at the start.
    for (const char* scheme : {"http://", "https://", "ftp://"}) {
        if (text.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QChar PathDelimiterFor(const QString&)
{
    return Delimiter;
}

QString AppendToPath(const QString& base, const QString& name)
{
    const QChar delimiter = PathDelimiterFor(base);
    // A base already ending in '/' gets no second one.
    if (base.endsWith(delimiter))
        return base + name;
    return base + delimiter + name;
}

QString FolderOf(const QString& path)
{
    // Keeps the trailing slash: "/a/b.jpg" gives "/a/"; a name without any slash gives an empty
    // text.
    return path.left(path.lastIndexOf(Delimiter) + 1);
}

namespace {

// The running program's file, by its bytes.
QString ProgramFile()
{
    char target[PATH_MAX];
    // readlink writes no terminating zero and truncates silently, so a result that fills the whole
    // buffer is treated as unknown.
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    return length > 0 && size_t(length) < sizeof target ? DecodeFileName(QByteArray(target, length)) : QString();
}

} // namespace

QString MainAppPathFor(const QString& programFile)
{
    // The canonical folder stands for the long names of every component, so a start through a
    // symlinked folder still yields the one text that the registrations and the instance lock use.
    // By bytes: an installation folder whose name is not UTF-8 must keep its own lock and name.
    char resolved[PATH_MAX];
    // An unknown program file or a folder that cannot be resolved yields an empty text; so does a
    // folder without the main program.
    if (programFile.isEmpty() || !::realpath(EncodeFileName(FolderOf(programFile)).constData(), resolved))
        return {};
    const QString mainApp = AppendToPath(DecodeFileName(QByteArray(resolved)), MainAppFileName);
    return NativeFileExists(mainApp) ? mainApp : QString();
}

QString GetMainAppPath()
{
    static QMutex mutex;
    static QString cached;
    QMutexLocker locker(&mutex);
    // An empty result is not cached, so a failed lookup is retried on the next call.
    if (cached.isEmpty())
        cached = MainAppPathFor(ProgramFile());
    return cached;
}

QString GetDocIconPath()
{
    return DocIconPathFor(GetMainAppPath());
}

QString DocIconPathFor(const QString& mainAppPath)
{
    return AppendToPath(FolderOf(mainAppPath), DocIconFileName);
}

QString GetLauncherIconLocation()
{
    return LauncherIconLocationFor(GetMainAppPath());
}

QString LauncherIconLocationFor(const QString& mainAppPath)
{
    return AppendToPath(FolderOf(mainAppPath), LauncherIconLocation);
}

} // namespace orv
