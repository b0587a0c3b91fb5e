/*
 * Keeps edited pictures in a recovery folder and later lists, forgets or discards them. Each
 * picture has a side file holding the encoded name of the file it was edited from. Keep writes the
 * picture losslessly first and the side file last. Kept lists entries by their side files, so an
 * entry appears only when both files exist.
 */
#include "viewer/editrecovery.h"

#include "core/filereplace.h"
#include "core/nativefilename.h"
#include "imaging/saveimage.h"
#include "platform/shell/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace orv {

namespace {

// Beside each kept picture: the bytes of the name it was edited from.
constexpr char OriginSuffix[] = ".origin";

QString OriginFileOf(const QString& picturePath)
{
    return picturePath + QLatin1String(OriginSuffix);
}

} // namespace

TEditRecovery::TEditRecovery(QString folder) : FFolder(std::move(folder)) {}

QString TEditRecovery::DefaultFolder()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // A missing or relative XDG_DATA_HOME falls back to ~/.local/share, as the XDG base directory
    // specification requires.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/Kestrine/Orvella 4/recovery");
}

TImageStatus TEditRecovery::Keep(const TPicture& picture, const TFrameList& frames, const QString& originalPath) const
{
    if (!QDir().mkpath(FFolder))
        return TImageStatus::Failed(QStringLiteral("Cannot create %1").arg(FFolder));
    // Several frames go into one TIFF; a single picture goes into a PNG.
    const bool allFrames = frames.size() > 1;
    const QString stem = FFolder + QStringLiteral("/kept-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString picturePath = stem + (allFrames ? QStringLiteral(".tif") : QStringLiteral(".png"));
    TPicture lossless = picture;
    // LZW keeps the TIFF lossless.
    lossless.Params.TiffCompression = TTiffCompression::Lzw;
    if (const TImageStatus saved = SaveImageAs(picturePath, lossless, allFrames ? &frames : nullptr, false, 100, true);
        !saved)
        return saved;
    // The name goes last, so that a kept edit is listed only once it is whole.
    QString error;
    if (!ReplaceFileContents(OriginFileOf(picturePath), EncodeFileName(originalPath), &error)) {
        // Without its side file the picture would never be listed, so it is removed.
        QFile::remove(picturePath);
        return TImageStatus::Failed(QStringLiteral("Cannot write %1: %2").arg(OriginFileOf(picturePath), error));
    }
    return TImageStatus::Ok();
}

QList<TKeptEdit> TEditRecovery::Kept() const
{
    QList<TKeptEdit> kept;
    QStringList origins = QDir(FFolder).entryList({QStringLiteral("kept-*") + QLatin1String(OriginSuffix)}, QDir::Files);
    std::sort(origins.begin(), origins.end()); // the names carry the time they were kept
    for (const QString& origin : origins) {
        const QString originPath = FFolder + QLatin1Char('/') + origin;
        // The picture's path is the side file's path without the suffix.
        const QString picturePath = originPath.chopped(int(qstrlen(OriginSuffix)));
        QFile file(originPath);
        // A side file whose picture is gone, or that cannot be read, is skipped.
        if (!QFile::exists(picturePath) || !file.open(QIODevice::ReadOnly))
            continue;
        kept << TKeptEdit{picturePath, DecodeFileName(file.readAll())};
    }
    return kept;
}

void TEditRecovery::Forget(const TKeptEdit& edit)
{
    // The side file goes first, so a forget that stops halfway leaves nothing for Kept to list.
    QFile::remove(OriginFileOf(edit.PicturePath));
    QFile::remove(edit.PicturePath);
}

bool TEditRecovery::Discard(const TKeptEdit& edit, QString* errorText)
{
    // The picture goes to the trash first; the side file is deleted only after that, so on failure
    // the entry stays listed.
    if (!MoveToTrash(EncodeFileName(edit.PicturePath), errorText))
        return false;
    QFile::remove(OriginFileOf(edit.PicturePath));
    return true;
}

} // namespace orv
