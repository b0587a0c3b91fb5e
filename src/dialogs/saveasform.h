#pragma once

#include "imaging/ioparams.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QToolButton;

namespace orv {

class TImageView;
class TPrompter;

/// "Save Image As...": the program's own save dialog for pictures. The user sees the folder's
/// pictures of the chosen format with a preview, picks one of the 11 save formats and its
/// options, and two choices for the caller ("Open Saved Image", "Save Current Page Only"). The
/// dialog never writes the picture; the caller saves to GetChosenFile() after an OK result.
class TSaveAsForm : public QDialog {
    Q_OBJECT

public:
    /// What the dialog reads of the main window.
    struct TServices {
        /// The shown picture is new and was never saved: its proposed folder is not shown.
        std::function<bool()> IsNewImage;
        /// The parameters the save will use; "Advanced..." edits them.
        std::function<TIOParams*()> ViewerParams;
        std::function<int()> DefaultJpegQuality;
        std::function<bool()> JpegQualitySet;
        std::function<void(bool)> SetJpegQualitySet;
    };

    TSaveAsForm(TPrompter& prompter, TServices services, QWidget* parent = nullptr);

    /// Prepares folder, name and format for a path.
    void ProposeFile(const QString& path);
    /// For a picture without a folder of its own on disk (from a web folder).
    void ProposeFileInStartFolder(const QString& name);
    /// The list's folder joined with the typed name.
    QString GetChosenFile() const;
    /// The folder the list shows.
    QString Folder() const { return FFolder; }
    QString StartFolder() const { return FStartFolder; }
    /// Shows another folder in the list (and its parents in the combo box).
    void ShowFolder(const QString& folder);
    /// Re-reads the shown folder, then the preview.
    void RefreshList();
    int FormatEntry() const;
    /// Replaces the format-options dialog (tests answer without one); it edits the parameters
    /// for a format entry and returns false when cancelled.
    void SetFormatOptionsRunner(std::function<bool(int entry, TIOParams& params)> runner)
    {
        FFormatOptionsRunner = std::move(runner);
    }
    /// The path shown in the preview; empty when none.
    QString PreviewFile() const { return FPreviewFile; }

    // Components, by their names in the design.
    QListView* StShellList;
    QComboBox* StShellCombo;
    QComboBox* CmbFileName;
    QComboBox* CmbFilter;
    TImageView* ImagePreview;
    QProgressBar* BlueProgressBar;
    QLabel* LblDimensions;
    QLabel* LblSize;
    QLabel* LblModified;
    QCheckBox* CBOpenSavedImage;
    QCheckBox* CBCurrentOnly;
    QPushButton* BtnSave;
    QPushButton* BtnCancel;
    QPushButton* BtnAdvanced;
    QToolButton* BtnBackFolder;
    QToolButton* BtnNewFolder;
    QToolButton* BtnViewMode;
    QToolButton* BtnBack;
    QMenu* RefreshMenu;
    QMenu* ViewModeMenu;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void FillList();
    void ShowPreview();
    void ClearPreview();
    void EnableAdvanced();
    void CmbFilterChange(int entry);
    void BtnAdvancedClick();
    void SelectItemNamed(const QString& name);
    QString SelectedPath() const;
    void ItemActivated(const QModelIndex& index);
    void DeleteSelected();
    void CreateNewFolder();
    void SetViewMode(int mode);
    QString CurrentMask() const;

    TPrompter& FPrompter;
    TServices FServices;
    QStandardItemModel* FModel;
    QString FFolder;
    QString FStartFolder;
    QString FPreviewFile;
    QString FFilterMask;
    std::function<bool(int, TIOParams&)> FFormatOptionsRunner;
};

} // namespace orv
