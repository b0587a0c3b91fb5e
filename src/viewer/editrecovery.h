#pragma once

#include "imaging/imagestatus.h"
#include "imaging/picture.h"

#include <QList>
#include <QString>

namespace orv {

/// An edited picture kept when the window closed with nobody to answer the save question (the
/// EXIT command, a logout, SIGTERM): the picture file and the name of the file it was edited from.
struct TKeptEdit {
    QString PicturePath;
    QString OriginalPath; ///< the edited file's path, or "new_image1.bmp" for a picture made in the program
};

/// The folder of kept edits: written at an unattended close, offered at the next start.
class TEditRecovery {
public:
    /// folder is made on the first Keep.
    explicit TEditRecovery(QString folder);
    /// $XDG_DATA_HOME/Kestrine/Orvella 4/recovery (~/.local/share when the variable is unset).
    static QString DefaultFolder();

    const QString& Folder() const { return FFolder; }
    /// Writes the picture losslessly (every frame as TIFF pages when there are several, else PNG)
    /// with the name of its own file beside it. A failure leaves no half-written kept edit.
    TImageStatus Keep(const TPicture& picture, const TFrameList& frames, const QString& originalPath) const;
    /// The kept edits, oldest first.
    QList<TKeptEdit> Kept() const;
    /// Removes a kept edit that was taken back into the viewer.
    static void Forget(const TKeptEdit& edit);
    /// Moves a kept edit the user let go to the trash, where it can still be restored.
    static bool Discard(const TKeptEdit& edit, QString* errorText = nullptr);

private:
    QString FFolder;
};

} // namespace orv
