#pragma once

#include "folders/filetypeicons.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace orv {

class TFolderTreeView;
class TImageView;
class TNewFolderDlg;
class TPrompter;

/// What the open-folder dialog needs of the main window.
struct TOpenFolderServices {
    /// The recent-folders list, most recent first (web addresses are left out here).
    std::function<QStringList()> RecentFolders;
    /// The window's folder check: a web address or an existing folder passes; anything else is
    /// reported and dropped from the recent folders. Without it, the same check without the list.
    std::function<bool(const QString& path)> CheckFolder;
};

/// "Open Image Folder": a folder tree, the pictures of the chosen folder, a preview of the picked
/// one with its details, and the folder's path to edit. After OK, ChosenPath says what to open.
class TOpenFolderForm : public QDialog {
    Q_OBJECT

public:
    TOpenFolderForm(TPrompter& prompter, TOpenFolderServices services, QWidget* parent = nullptr);
    ~TOpenFolderForm() override;

    /// The folder with a trailing "/" (its first picture is to be selected), or the folder and
    /// the picture picked in the list.
    QString ChosenPath() const;
    /// A recent folder found stale elsewhere leaves the combo's items too.
    void RemoveRecentFolder(const QString& path);
    /// The path of the picture in the preview; empty when none.
    QString PreviewPath() const { return FPreviewPath; }

    // Components, by their names in the design.
    QComboBox* CmbFileName;
    QToolButton* BtnAssignFolder;
    QToolButton* BtnNewFolder;
    QPushButton* BtnOpen;
    QPushButton* BtnCancel;
    TFolderTreeView* StShellTree;
    QListWidget* ImageListBox;
    TImageView* ImagePreview;
    QProgressBar* BlueProgressBar;
    QLabel* LblImageNOf;
    QLabel* LblImageType;
    QLabel* LblDimensions;
    QLabel* LblSize;
    QLabel* LblModified;
    QMenu* RefreshMenu;
    /// Created with the dialog so tests can drive it; shown by BtnNewFolderClick.
    TNewFolderDlg* NewFolderDlg;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    bool CheckFolder(const QString& path);
    void ShowError(const QString& text);
    /// Fills the list with the tree folder's pictures; keeps the picked name unless selectFirst.
    void FillFileList(bool selectFirst);
    void UpdatePreview();
    void ClearPreview();
    /// A folder chosen in the combo: shown in the tree with its first picture previewed.
    void ChooseFolder(const QString& path);
    void FolderSelected();
    void FileClicked();
    void TryAccept();
    void RefreshClick();
    void BtnAssignFolderClick();
    void BtnNewFolderClick();
    void CmbFileNameActivated(int index);
    QString PickedName() const;

    TPrompter& FPrompter;
    TOpenFolderServices FServices;
    QString FPreviewPath;
    QString FLastSelectedFolder;
    TFileTypeIcons FIcons{true};
    bool FFilling = false;
};

} // namespace orv
