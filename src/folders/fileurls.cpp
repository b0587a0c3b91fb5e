/*
 * Turns local paths into mime data for the clipboard and drags, and reads local paths back from
 * it. Names go through their native bytes (EncodeFileName, DecodeFileName) and percent-encoding,
 * so bytes that are not UTF-8 are kept.
 */
#include "folders/fileurls.h"

#include "core/nativefilename.h"

#include <QMimeData>

namespace orv {

namespace {

constexpr char GnomeCopiedFiles[] = "x-special/gnome-copied-files";
constexpr char UriList[] = "text/uri-list";

QByteArray EncodedUrl(const QString& path)
{
    return "file://" + EncodeFileName(path).toPercentEncoding("/");
}

} // namespace

QUrl FileUrl(const QString& path)
{
    return QUrl::fromEncoded(EncodedUrl(path));
}

QStringList LocalPathsOf(const QMimeData& mime)
{
    // Read the list by hand: QMimeData::urls() decodes names as UTF-8 and loses other bytes.
    QByteArray list = mime.data(QLatin1String(UriList));
    // Falls back to the copied-files list, whose first line ("copy" or "cut") is dropped.
    if (list.isEmpty() && mime.hasFormat(QLatin1String(GnomeCopiedFiles))) {
        list = mime.data(QLatin1String(GnomeCopiedFiles));
        list = list.mid(list.indexOf('\n') + 1);
    }
    QStringList paths;
    for (QByteArray line : list.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArray path;
        if (line.startsWith("file:///"))
            path = line.mid(7);
        else if (line.startsWith("file://localhost/"))
            path = line.mid(16);
        else
            continue;
        paths << DecodeFileName(QByteArray::fromPercentEncoding(path));
    }
    if (paths.isEmpty()) {
        // Only when no line gave a path are Qt's decoded urls used.
        for (const QUrl& url : mime.urls()) {
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
    }
    return paths;
}

QMimeData* FilesMimeData(const QStringList& paths, bool cut)
{
    QByteArray uris;
    QStringList text;
    for (const QString& path : paths) {
        // text/uri-list lines end in CRLF.
        uris += EncodedUrl(path) + "\r\n";
        text << path;
    }
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(UriList), uris);
    // Builds "cut" or "copy" followed by one URL per line.
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QString& path : paths)
        gnome += '\n' + EncodedUrl(path);
    mime->setData(QLatin1String(GnomeCopiedFiles), gnome);
    mime->setText(text.join(QLatin1Char('\n')));
    return mime;
}

bool IsCutMimeData(const QMimeData& mime)
{
    // True only when the copied-files data starts with "cut"; without that format it is false.
    return mime.data(QLatin1String(GnomeCopiedFiles)).startsWith("cut");
}

} // namespace orv
