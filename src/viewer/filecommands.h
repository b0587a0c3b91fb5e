#pragma once

#include "imaging/ioparams.h"

#include <QObject>
#include <QSize>
#include <QUrl>
#include <functional>

class QDialog;
class QWidget;

namespace orv {

class TFilePropertiesDlg;
class TIptcForm;
class TPrompter;

/// The file commands around the shown picture: "File Properties...", "IPTC Info..." and
/// "Check for Updates...".
class TFileCommands : public QObject {
    Q_OBJECT

public:
    struct TServices {
        std::function<bool()> IsPictureLoaded;
        std::function<bool()> IsNewImage;
        std::function<bool()> IsCurrentFolderWeb;
        std::function<QString()> CurrentPath;
        std::function<QSize()> PictureSize;
        /// The shown picture's parameters: its codec's name and its IPTC list.
        std::function<const TIOParams&()> Params;
        /// The IPTC list written into the file becomes the shown picture's.
        std::function<void(const QList<TIptcItem>&)> SetIptc;
        std::function<bool()> CheckSaveChanges;
    };

    /// Where updates are offered when no updater is installed beside the program.
    static QUrl UpdatesAddress();

    TFileCommands(TPrompter& prompter, TServices services, QWidget& window, QObject* parent = nullptr);

    /// The file manager's properties window over D-Bus where one runs, else our own.
    void FileProperties();
    /// "IPTC Info..." is offered: a saved JPEG or TIFF picture of a local folder.
    bool CanShowIptc() const;
    void IptcInfo();
    void CheckForUpdates();

    TIptcForm& IptcForm();
    TFilePropertiesDlg& PropertiesDialog();
    /// Tests replace the modal showing of the dialogs, and the desktop hand-offs.
    void SetDialogRunner(std::function<int(QDialog&)> runner) { FDialogRunner = std::move(runner); }
    void SetFileManagerCall(std::function<bool(const QString& path)> call) { FFileManagerCall = std::move(call); }
    void SetUrlOpener(std::function<bool(const QUrl&)> opener) { FUrlOpener = std::move(opener); }

private:
    int RunDialog(QDialog& dialog);

    TPrompter& FPrompter;
    TServices FServices;
    QWidget& FWindow;
    TIptcForm* FIptcForm = nullptr;
    TFilePropertiesDlg* FPropertiesDialog = nullptr;
    std::function<int(QDialog&)> FDialogRunner;
    std::function<bool(const QString&)> FFileManagerCall;
    std::function<bool(const QUrl&)> FUrlOpener;
};

} // namespace orv
