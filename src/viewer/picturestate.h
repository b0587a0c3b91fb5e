#pragma once

#include "imaging/orientation.h"

#include <QSize>
#include <QString>

#include <optional>

namespace orv {

class TFolderViewOps;

/// What the main window knows about the picture it shows, and the caption and status texts
/// made from it.
struct TPictureState {
    TFolderViewOps* FCurrentFolderView = nullptr;
    QString FCurrentName;
    QString FCurrentPath;
    bool FHoldPicture = true;
    bool FClosing = false;
    bool FModified = false;
    bool FNewImage = false;
    bool FSaveDeclined = false;
    bool FAutoSaveAllowed = true;
    int FEditCount = 0;
    bool FUndoOverflow = false;
    bool JpegQualitySet = false;
    /// The quarter turns and flips made since the picture was read or saved, as one; empty once
    /// any other edit was made. A JPEG with only these is saved by turning its compressed form.
    std::optional<TOrientation> FTurns = TOrientation();
    /// Pictures made in the program this run (pasted or acquired); only grows.
    int FNewImageCount = 0;

    /// Back to an unmodified picture, as after every load.
    void ResetModification();
};

/// What the texts depend on besides the state.
struct TPictureStatusInput {
    bool Loaded = false;
    QSize BitmapSize;
    int FrameCount = 0;
    int FramePos = 0;
    bool Animating = false;
};

/// " (Animated)", " (Page n of m)" or empty.
QString FrameSuffix(const TPictureStatusInput& input);
/// Status panel 1: name, size, frame suffix, modification, position, selection.
QString StatusText(const TPictureState& state, const TPictureStatusInput& input);
/// The window caption: "Orvella - " + path, or the folder, or "Orvella by Kestrine".
QString CaptionText(const TPictureState& state, const TPictureStatusInput& input);
/// Status panel 0 for a pointer at a bitmap position: "(x:12,y:7)" inside the picture, else empty.
QString PointerText(bool loaded, QSize bitmapSize, int x, int y);

} // namespace orv
