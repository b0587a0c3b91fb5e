/*
 * Lets the user pick an image folder, or one picture in it, from an editable path box of recent
 * folders, a folder tree, a sorted list of the image files in the tree's folder and a preview with
 * the picture's details. Choosing a tree folder writes its path into the box and refills the list;
 * picking a file loads its preview; the Open button and the double-clicks go through TryAccept,
 * which checks the box's text before accepting, and ChosenPath then gives the result. FFilling
 * mutes the list's selection handler during refills, FPreviewPath keeps one picture from loading
 * twice, and FLastSelectedFolder tells a move up the tree from any other move.
 */
#include "folders/openfolderform.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/prompter.h"
#include "core/subfolders.h"
#include "core/textroutines.h"
#include "folders/foldertexts.h"
#include "folders/foldertreeview.h"
#include "folders/namesort.h"
#include "folders/newfolderdlg.h"
#include "imaging/imageio.h"
#include "widgets/imageview.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// Each list item keeps its file name under this role; PickedName reads it back.
constexpr int NameRole = Qt::UserRole;

// Strips trailing slashes but keeps a lone root: "/a/b//" becomes "/a/b", "/" stays "/".
QString NoTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Two spellings of one folder ("/a/b/" and "/a/b") are the same folder.
bool SameFolder(const QString& a, const QString& b)
{
    return NoTrailingSlash(a) == NoTrailingSlash(b);
}

} // namespace

TOpenFolderForm::TOpenFolderForm(TPrompter& prompter, TOpenFolderServices services, QWidget* parent)
    : QDialog(parent), FPrompter(prompter), FServices(std::move(services))
{
    setObjectName(QStringLiteral("OpenFolderForm"));
    setWindowTitle(QStringLiteral("Open Image Folder"));
    BuildLayout();
    NewFolderDlg = new TNewFolderDlg(this);

    // Creation: the recent local folders; the first that still exists is where the tree starts.
    ClearPreview();
    QString start;
    // The recent-folders service is optional; without it the path box starts with no entries.
    const QStringList recent = FServices.RecentFolders ? FServices.RecentFolders() : QStringList();
    for (const QString& folder : recent) {
        // Web addresses cannot be shown in the tree, so they are left out of the box's list.
        if (IsUrl(folder))
            continue;
        CmbFileName->addItem(folder);
        if (start.isEmpty() && NativeIsFolder(folder))
            start = folder;
    }
    // The recent folders stay in the drop-down, but none is shown as chosen.
    CmbFileName->setCurrentIndex(-1);
    CmbFileName->setEditText(QString());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The tree starts at the first of these it can select: the first existing recent folder, then
    // Pictures, then Documents; an empty candidate is skipped.
    for (const QString& candidate : {start, pictures, documents})
        if (!candidate.isEmpty() && StShellTree->SelectFolder(candidate))
            break;
    // Seeds the folder FolderSelected compares against to tell a move up the tree.
    FLastSelectedFolder = StShellTree->SelectedFolder();
}

TOpenFolderForm::~TOpenFolderForm() = default;

void TOpenFolderForm::BuildLayout()
{
    auto* column = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Image &Folder:"), this);
    CmbFileName = new QComboBox(this);
    CmbFileName->setObjectName(QStringLiteral("CmbFileName"));
    CmbFileName->setEditable(true);
    // Typed text is not added to the list on Enter; TryAccept adds an accepted path itself, at the
    // top.
    CmbFileName->setInsertPolicy(QComboBox::NoInsert);
    CmbFileName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(CmbFileName);
    BtnAssignFolder = new QToolButton(this);
    BtnAssignFolder->setObjectName(QStringLiteral("BtnAssignFolder"));
    BtnAssignFolder->setIcon(QIcon::fromTheme(QStringLiteral("go-jump"), style()->standardIcon(QStyle::SP_ArrowRight)));
    BtnAssignFolder->setToolTip(QStringLiteral("View Folder Contents"));
    BtnNewFolder = new QToolButton(this);
    BtnNewFolder->setObjectName(QStringLiteral("BtnNewFolder"));
    BtnNewFolder->setIcon(QIcon::fromTheme(QStringLiteral("folder-new"), style()->standardIcon(QStyle::SP_FileDialogNewFolder)));
    BtnNewFolder->setToolTip(QStringLiteral("Create New Folder"));
    pathRow->addWidget(label);
    pathRow->addWidget(CmbFileName, 1);
    pathRow->addWidget(BtnAssignFolder);
    pathRow->addWidget(BtnNewFolder);
    column->addLayout(pathRow);

    auto* panes = new QHBoxLayout;
    StShellTree = new TFolderTreeView(this);
    StShellTree->setObjectName(QStringLiteral("StShellTree"));
    StShellTree->setFixedWidth(240);
    ImageListBox = new QListWidget(this);
    ImageListBox->setObjectName(QStringLiteral("ImageListBox"));
    ImageListBox->setIconSize(QSize(16, 16));
    ImageListBox->setUniformItemSizes(true);
    ImageListBox->setFixedWidth(200);
    panes->addWidget(StShellTree);
    panes->addWidget(ImageListBox);

    auto* details = new QVBoxLayout;
    ImagePreview = new TImageView(this);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->setFixedSize(260, 220);
    ImagePreview->SetAutoShrink(true); // large pictures shrink to fit, small ones stay as they are
    ImagePreview->SetBackgroundStyle(TImageView::bsShadowFrame);
    // Watching the viewport lets eventFilter turn a double-click on a shown picture into Open.
    ImagePreview->viewport()->installEventFilter(this);
    BlueProgressBar = new QProgressBar(ImagePreview);
    BlueProgressBar->setObjectName(QStringLiteral("BlueProgressBar"));
    BlueProgressBar->setRange(0, 100);
    // Placed near the preview's foot: top at 220 - 24 = 196, 14 high, spanning x 10 to 250 of the
    // 260-wide preview.
    BlueProgressBar->setGeometry(10, 220 - 24, 240, 14);
    BlueProgressBar->hide();
    details->addWidget(ImagePreview);
    // The five detail labels are made in one loop as plain text, so a file name or format shows
    // exactly as it is.
    for (QLabel** field : {&LblImageNOf, &LblImageType, &LblDimensions, &LblSize, &LblModified}) {
        *field = new QLabel(this);
        (*field)->setTextFormat(Qt::PlainText);
        details->addWidget(*field);
    }
    LblImageNOf->setObjectName(QStringLiteral("LblImageNOf"));
    LblImageType->setObjectName(QStringLiteral("LblImageType"));
    LblDimensions->setObjectName(QStringLiteral("LblDimensions"));
    LblSize->setObjectName(QStringLiteral("LblSize"));
    LblModified->setObjectName(QStringLiteral("LblModified"));
    details->addStretch();
    panes->addLayout(details);
    column->addLayout(panes, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOpen = new QPushButton(QStringLiteral("Open"), this);
    BtnOpen->setObjectName(QStringLiteral("BtnOpen"));
    BtnOpen->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(BtnOpen);
    buttons->addWidget(BtnCancel);
    column->addLayout(buttons);

    RefreshMenu = new QMenu(this);
    RefreshMenu->setObjectName(QStringLiteral("RefreshMenu"));
    QAction* refresh = RefreshMenu->addAction(QStringLiteral("Refresh [F5]"));
    connect(refresh, &QAction::triggered, this, &TOpenFolderForm::RefreshClick);
    // The tree and the file list share one context menu, opened where the click was, mapped to
    // screen coordinates.
    for (QWidget* widget : {static_cast<QWidget*>(StShellTree), static_cast<QWidget*>(ImageListBox)}) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this,
                [this, widget](const QPoint& at) { RefreshMenu->popup(widget->mapToGlobal(at)); });
    }

    connect(StShellTree, &QTreeWidget::currentItemChanged, this, &TOpenFolderForm::FolderSelected);
    // A double-click on a folder opens the folder itself: the file selection is dropped so
    // PickedName is empty and ChosenPath gives the folder.
    connect(StShellTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (StShellTree->SelectedFolder().isEmpty())
            return;
        ImageListBox->clearSelection();
        ImageListBox->setCurrentRow(-1);
        ClearPreview();
        TryAccept();
    });
    // The selection, not the current row: a click moves the current row before it selects.
    connect(ImageListBox, &QListWidget::itemSelectionChanged, this, [this] {
        // FillFileList sets FFilling while it rebuilds, so its own selection changes do not load
        // previews; its callers load the preview once afterwards.
        if (!FFilling)
            FileClicked();
    });
    connect(ImageListBox, &QListWidget::itemDoubleClicked, this, &TOpenFolderForm::TryAccept);
    connect(CmbFileName, &QComboBox::activated, this, &TOpenFolderForm::CmbFileNameActivated);
    connect(BtnAssignFolder, &QToolButton::clicked, this, &TOpenFolderForm::BtnAssignFolderClick);
    connect(BtnNewFolder, &QToolButton::clicked, this, &TOpenFolderForm::BtnNewFolderClick);
    connect(BtnOpen, &QPushButton::clicked, this, &TOpenFolderForm::TryAccept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // At least 760 by 420, and fixed.
    setFixedSize(sizeHint().expandedTo(QSize(760, 420)));
}

// The current item counts only while it is also selected; after the selection is cleared the
// current row can remain, and then no file is picked.
QString TOpenFolderForm::PickedName() const
{
    const QListWidgetItem* item = ImageListBox->currentItem();
    return item && item->isSelected() ? item->data(NameRole).toString() : QString();
}

// A picked file counts only when the box still names the tree's folder: tree at "/pics", box
// "/pics/", file "a.jpg" gives the path of "a.jpg" in "/pics"; if the user typed "/other" into the
// box, the pick is ignored and "/other" is returned.
QString TOpenFolderForm::ChosenPath() const
{
    const QString name = PickedName();
    const QString combo = CmbFileName->currentText();
    if (name.isEmpty() || !SameFolder(combo, StShellTree->SelectedFolder()))
        return AppendToPath(combo, QString());
    return AppendToPath(StShellTree->SelectedFolder(), name);
}

// Exact, case-sensitive match; the typed text is put back because removing an entry can change the
// edit text.
void TOpenFolderForm::RemoveRecentFolder(const QString& path)
{
    const int index = CmbFileName->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) {
        const QString text = CmbFileName->currentText();
        CmbFileName->removeItem(index);
        CmbFileName->setEditText(text);
    }
}

void TOpenFolderForm::ShowError(const QString& text)
{
    ShowMessageBox(FPrompter, text, TMsgDlgType::Error, TMsgDlgBtn::OK);
}

// A supplied CheckFolder service replaces the whole default test, including its message; by
// default a web address passes unchecked and a local path must be an existing folder.
bool TOpenFolderForm::CheckFolder(const QString& path)
{
    if (FServices.CheckFolder)
        return FServices.CheckFolder(path);
    if (IsUrl(path) || NativeIsFolder(path))
        return true;
    ShowError(QStringLiteral("Please choose a valid Folder"));
    return false;
}

void TOpenFolderForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refills keeping the previous pick, so showing the dialog again returns to the same file;
    // focus on Open lets Enter accept.
    FillFileList(false);
    UpdatePreview();
    BtnOpen->setFocus();
}

void TOpenFolderForm::keyPressEvent(QKeyEvent* event)
{
    // Only a bare F5 refreshes; every other key goes to QDialog, where Escape rejects and Enter
    // presses Open.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        RefreshClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TOpenFolderForm::eventFilter(QObject* watched, QEvent* event)
{
    // The double-click is taken only while a picture is shown, and is consumed.
    if (watched == ImagePreview->viewport() && event->type() == QEvent::MouseButtonDblClick && ImagePreview->HasImage()) {
        TryAccept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Rebuilds the list from the tree's folder, image files only, in SortNames order. The name picked
// before the refill is remembered first; with selectFirst false, that name is made current again
// if it is still there, else row 0. For example, a remembered "b.png" now at row 2 gives noted 2,
// and a vanished one leaves noted at -1, which std::max turns into row 0. An empty folder or no
// tree folder leaves an empty list with no current row.
void TOpenFolderForm::FillFileList(bool selectFirst)
{
    const QString remembered = PickedName();
    FFilling = true;
    ImageListBox->clear();
    // Icons are cached per refill, so the old folder's icons are dropped with its items.
    FIcons.Clear();
    int noted = -1;
    const QString folder = StShellTree->SelectedFolder();
    if (!folder.isEmpty()) {
        std::vector<TNativeFileInfo> files;
        ListFolderFiles(folder, files, nullptr, [](const QString& name) { return IsImageFile(name); });
        QStringList names;
        for (const TNativeFileInfo& file : files)
            names << file.Name;
        SortNames(names);
        for (const QString& name : names) {
            auto* item = new QListWidgetItem(FIcons.IconFor(AppendToPath(folder, name)), name, ImageListBox);
            item->setData(NameRole, name);
            item->setToolTip(name);
            if (!selectFirst && name == remembered)
                noted = ImageListBox->count() - 1;
        }
    }
    if (ImageListBox->count() > 0)
        ImageListBox->setCurrentRow(std::max(0, noted));
    FFilling = false;
}

// Puts every detail label back to its bare heading and forgets the previewed path, so the next
// UpdatePreview loads again.
void TOpenFolderForm::ClearPreview()
{
    FPreviewPath.clear();
    ImagePreview->SetImage(QImage());
    LblImageNOf->setText(QStringLiteral("Image #:"));
    LblImageType->setText(QStringLiteral("Type:"));
    LblDimensions->setText(QStringLiteral("Dimensions:"));
    LblSize->setText(QStringLiteral("Size:"));
    LblModified->setText(QStringLiteral("Modified Date:"));
}

void TOpenFolderForm::UpdatePreview()
{
    const QString name = PickedName();
    const QString folder = StShellTree->SelectedFolder();
    if (name.isEmpty() || folder.isEmpty()) {
        ClearPreview();
        return;
    }
    const QString path = AppendToPath(folder, name);
    // The same picture is not loaded again when the selection or folder event repeats.
    if (path == FPreviewPath)
        return;
    // A picture that fails counts as previewed, so moving back to it does not report it again.
    FPreviewPath = path;
    ImagePreview->SetImage(QImage());
    // The old picture is cleared and painted away at once, since the load below runs on this
    // thread before any other repaint.
    ImagePreview->viewport()->repaint();
    TPicture picture;
    TProgress progress;
    // The progress bar appears only once the loader reports progress, and is hidden after the
    // load.
    progress.Report = [this](int percent) {
        BlueProgressBar->setValue(percent);
        BlueProgressBar->show();
    };
    const TImageStatus status = LoadPicture(path, 0, picture, progress);
    BlueProgressBar->hide();
    if (!status) {
        ShowError(status.ErrorText());
        return;
    }
    ImagePreview->SetImage(picture.Image);
    TNativeFileInfo info;
    NativeFileInfo(path, info);
    // The row is shown counting from one: current row 2 of 10 items reads "Image #: 3 of 10".
    LblImageNOf->setText(QStringLiteral("Image #: %1 of %2").arg(ImageListBox->currentRow() + 1).arg(ImageListBox->count()));
    LblImageType->setText(QStringLiteral("Type: ") + picture.Params.Format);
    LblDimensions->setText(QStringLiteral("Dimensions: %1 x %2").arg(picture.Image.width()).arg(picture.Image.height()));
    LblSize->setText(QStringLiteral("Size: ") + SizeText(quint64(info.Size)));
    LblModified->setText(QStringLiteral("Modified Date: ") + FileDateText(info.Modified));
}

void TOpenFolderForm::FolderSelected()
{
    QTreeWidgetItem* item = StShellTree->currentItem();
    if (!item) {
        FLastSelectedFolder.clear();
        return;
    }
    const QString path = TFolderTreeView::PathOf(item);
    // Moving up to an ancestor leaves it as it was; a sibling or child opens.
    const bool movedUp = FLastSelectedFolder == path ||
                         FLastSelectedFolder.startsWith(path == QLatin1String("/") ? path : path + QLatin1Char('/'));
    if (!item->isExpanded() && !movedUp)
        StShellTree->expandItem(item);
    // The list is refilled only when the box names another folder, so selecting the folder the box
    // already shows keeps the current pick.
    if (CmbFileName->currentText() != path) {
        CmbFileName->setEditText(path);
        FillFileList(true);
        UpdatePreview();
    }
    FLastSelectedFolder = path;
}

// Writing the tree's folder back into the box keeps ChosenPath's same-folder test true, so the
// clicked file is what Open returns.
void TOpenFolderForm::FileClicked()
{
    const QString folder = StShellTree->SelectedFolder();
    if (!folder.isEmpty())
        CmbFileName->setEditText(folder);
    UpdatePreview();
}

void TOpenFolderForm::ChooseFolder(const QString& path)
{
    // A path the tree cannot select leaves the tree as it was and only clears the preview.
    if (!StShellTree->SelectFolder(path)) {
        ClearPreview();
        return;
    }
    StShellTree->expandItem(StShellTree->currentItem());
    FillFileList(true);
    UpdatePreview();
}

void TOpenFolderForm::CmbFileNameActivated(int index)
{
    const QString path = CmbFileName->itemText(index);
    // Only an existing local folder moves the tree, and not when it is the tree's folder spelled
    // with or without a trailing slash; anything else just clears the preview.
    if (NativeIsFolder(path)) {
        if (!SameFolder(path, StShellTree->SelectedFolder()))
            ChooseFolder(path);
    } else {
        ClearPreview();
    }
}

void TOpenFolderForm::BtnAssignFolderClick()
{
    const QString path = CmbFileName->currentText();
    if (CheckFolder(path)) {
        if (!SameFolder(path, StShellTree->SelectedFolder()))
            ChooseFolder(path);
    } else {
        // A path that fails the check leaves the recent list; the preview is kept when the path is
        // still a folder on disk.
        RemoveRecentFolder(path);
        if (!NativeIsFolder(path))
            ClearPreview();
    }
}

void TOpenFolderForm::TryAccept()
{
    const QString path = CmbFileName->currentText();
    if (!CheckFolder(path)) {
        RemoveRecentFolder(path);
        return;
    }
    // A new path goes to the top of the box's list, and the text is set again because inserting
    // can change the edit text.
    if (CmbFileName->findText(path, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        CmbFileName->insertItem(0, path);
        CmbFileName->setEditText(path);
    }
    // The tree follows the accepted path when it names another folder, and its list is refilled
    // from the first file.
    if (!SameFolder(path, StShellTree->SelectedFolder()) && StShellTree->SelectFolder(path))
        FillFileList(true);
    // The preview is dropped before accepting, so the next showing loads its picture afresh.
    FPreviewPath.clear();
    ImagePreview->SetImage(QImage());
    accept();
}

void TOpenFolderForm::RefreshClick()
{
    // The folder and the box's text are saved before the tree is rebuilt, and the text is put back
    // after the folder is selected again.
    const QString folder = StShellTree->SelectedFolder();
    const QString combo = CmbFileName->currentText();
    StShellTree->Refresh();
    if (!folder.isEmpty() && StShellTree->SelectFolder(folder)) {
        CmbFileName->setEditText(combo);
        FillFileList(false);
        FPreviewPath.clear(); // the picture may have changed on disk
        UpdatePreview();
    } else {
        // The folder is gone after the refresh, so the list and the preview are emptied.
        ImageListBox->clear();
        ClearPreview();
    }
}

void TOpenFolderForm::BtnNewFolderClick()
{
    const QString folder = CmbFileName->currentText();
    if (!CheckFolder(folder)) {
        RemoveRecentFolder(folder);
        return;
    }
    if (!NativeIsFolder(folder))
        return; // a web address has no sub-folders to make
    // Asks again after an invalid name or a failed creation; only Cancel, an existing folder or a
    // success ends the loop. For example, "a/b" and ".." are refused and asked for again.
    for (;;) {
        NewFolderDlg->SetCurrentFolder(folder);
        if (NewFolderDlg->exec() != QDialog::Accepted)
            return;
        const QString name = NewFolderDlg->FolderName();
        // One new folder right here: no path of other folders, no way out of this one.
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..")) {
            ShowError(QStringLiteral("\"%1\" is not a valid folder name.").arg(name));
            continue;
        }
        const QString path = AppendToPath(folder, name);
        if (NativeIsFolder(path)) {
            ShowError(path + QStringLiteral(" already exists."));
            // An existing folder is not an error to retry: the tree moves to it and the dialog
            // ends.
            StShellTree->SelectFolder(path);
            return;
        }
        if (!NativeMakeFolder(path)) {
            ShowError(path + QStringLiteral(" could not be created."));
            continue;
        }
        // The tree is rebuilt so the new folder appears in it before it is selected.
        StShellTree->Refresh();
        StShellTree->SelectFolder(path);
        return;
    }
}

} // namespace orv

#include "moc_openfolderform.cpp"
