/*
 * Turns the main window's picture state into the texts it shows (the two status panels and the
 * window caption) and holds the reset that every load performs. ResetModification clears the edit
 * bookkeeping but leaves the name, path, folder view, hold and closing flags, and the new-image
 * count alone. The text functions only read the state and the per-call input. When a folder view
 * is set, they ask it for the caption, the position and the selection count.
 */
#include "viewer/picturestate.h"

#include "folders/folderviewops.h"

namespace orv {

void TPictureState::ResetModification()
{
    FEditCount = 0;
    FNewImage = false;
    FSaveDeclined = false;
    FAutoSaveAllowed = true;
    FUndoOverflow = false;
    FModified = false;
    JpegQualitySet = false;
    // A fresh TOrientation means no turns yet, so a later pure turn still qualifies for the
    // lossless JPEG save.
    FTurns = TOrientation();
}

QString FrameSuffix(const TPictureStatusInput& input)
{
    // With a single frame or none, or nothing loaded, there is no suffix, so a still picture shows
    // only its size.
    if (!input.Loaded || input.FrameCount <= 1)
        return {};
    if (input.Animating)
        return QStringLiteral(" (Animated)");
    // FramePos counts from zero, so the third of five pages reads " (Page 3 of 5)".
    return QStringLiteral(" (Page %1 of %2)").arg(input.FramePos + 1).arg(input.FrameCount);
}

QString StatusText(const TPictureState& state, const TPictureStatusInput& input)
{
    const TFolderViewOps* view = state.FCurrentFolderView;
    QString text;
    if (input.Loaded) {
        text = view ? view->GetCaption(state.FCurrentName) : state.FCurrentName;
        text += QStringLiteral(" (%1x%2)").arg(input.BitmapSize.width()).arg(input.BitmapSize.height());
        text += FrameSuffix(input);
        if (state.FModified)
            text += QStringLiteral(" (Modified)");
        if (view) {
            // IndexOfName gives -1 when the name is not listed, and then the position is left out.
            const int index = view->IndexOfName(state.FCurrentName);
            if (index >= 0)
                text += QStringLiteral(" (%1 of %2)").arg(index + 1).arg(view->GetCount());
        }
    } else if (view) {
        // With nothing loaded, the folder's picture count alone starts the text.
        text = QStringLiteral("%1 Images in Current Folder").arg(view->GetCount());
    }
    if (view) {
        const int selected = view->GetSelectedCount();
        // This is appended whether or not a picture is loaded; exactly 1 takes the singular, and 0
        // or more takes the plural.
        text += selected == 1 ? QStringLiteral(" (1 Image Selected)") : QStringLiteral(" (%1 Images Selected)").arg(selected);
    }
    return text;
}

QString CaptionText(const TPictureState& state, const TPictureStatusInput& input)
{
    const TFolderViewOps* view = state.FCurrentFolderView;
    // A path wins over the folder title, so a made picture with an invented path still shows it.
    if (!state.FCurrentPath.isEmpty()) {
        QString caption = QStringLiteral("Orvella - ")
            + (view ? view->GetSourceAddress(state.FCurrentName) : state.FCurrentPath) + FrameSuffix(input);
        if (state.FModified)
            caption += QLatin1Char('*');
        return caption;
    }
    if (view)
        return QStringLiteral("Orvella - ") + view->GetTitlePath();
    return QStringLiteral("Orvella by Kestrine");
}

QString PointerText(bool loaded, QSize bitmapSize, int x, int y)
{
    // The right and bottom edges are exclusive: on a 100x50 bitmap, (99,49) is shown and (100,0)
    // gives empty.
    if (!loaded || x < 0 || y < 0 || x >= bitmapSize.width() || y >= bitmapSize.height())
        return {};
    return QStringLiteral("(x:%1,y:%2)").arg(x).arg(y);
}

} // namespace orv
