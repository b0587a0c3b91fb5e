/*
 * Keeps a list of file paths with a paste mode and, when publishing, mirrors it on the system
 * clipboard and takes over file lists that other programs put there. SetFiles and Consume set
 * FPublishing around their own writes, so a dataChanged that arrives during the write is ignored
 * by SystemClipboardChanged. Every change ends with Changed. After Consume the list stays but the
 * mode is None, so HasFiles is false until new files arrive.
 */
#include "folders/fileclipboard.h"

#include "folders/fileurls.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace orv {

TFileClipboard::TFileClipboard(bool publish, QObject* parent) : QObject(parent), FPublish(publish)
{
    if (FPublish && QGuiApplication::clipboard())
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TFileClipboard::SystemClipboardChanged);
}

void TFileClipboard::SetFiles(const QStringList& paths, TClipboardMode mode)
{
    FFileClipboard = paths;
    // The set lets IsCutPath check one path without scanning the list.
    FPathSet = QSet<QString>(paths.begin(), paths.end());
    // An empty list always leaves the mode at None, whatever mode was asked for.
    FClipboardMode = paths.isEmpty() ? TClipboardMode::None : mode;
    if (FPublish && !paths.isEmpty()) {
        FPublishing = true;
        QGuiApplication::clipboard()->setMimeData(FilesMimeData(paths, mode == TClipboardMode::Cut));
        FPublishing = false;
    }
    emit Changed();
}

void TFileClipboard::Consume()
{
    if (FClipboardMode == TClipboardMode::None)
        return;
    // Cut files have moved: the file manager must not try to paste them from the old place.
    if (FPublish && FClipboardMode == TClipboardMode::Cut) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        // The system clipboard is cleared only while it still holds this same cut list, so a newer
        // clipboard from another program is kept.
        if (mime && IsCutMimeData(*mime) && LocalPathsOf(*mime) == FFileClipboard) {
            FPublishing = true;
            QGuiApplication::clipboard()->clear();
            FPublishing = false;
        }
    }
    FClipboardMode = TClipboardMode::None;
    emit Changed();
}

void TFileClipboard::SystemClipboardChanged()
{
    if (FPublishing)
        return;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return;
    const QStringList paths = LocalPathsOf(*mime);
    // Our own published list coming back is ignored while it is still pasteable. Once consumed,
    // the same list is taken again and becomes pasteable.
    if (paths.isEmpty() || (paths == FFileClipboard && FClipboardMode != TClipboardMode::None))
        return;
    // Files copied or cut in another program paste here as they would in a file manager.
    FFileClipboard = paths;
    FPathSet = QSet<QString>(paths.begin(), paths.end());
    FClipboardMode = IsCutMimeData(*mime) ? TClipboardMode::Cut : TClipboardMode::Copy;
    emit Changed();
}

} // namespace orv
