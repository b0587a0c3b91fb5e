/*
 * Implements a save dialog that browses the file system itself. A combo box lists the shown folder
 * and each of its parents, and a list view shows the subfolders first, then the files that match
 * the current format's mask. A preview pane loads the current file. The format combo sets
 * FFilterMask, which FillList uses to filter files; changing the format rewrites the typed name's
 * extension and refills the list. Each model item stores its full path and a folder flag under two
 * custom roles, which the preview, activation and delete code read back. done() checks the typed
 * name before the dialog closes with OK.
 */
#include "dialogs/saveasform.h"

#include "core/subfolders.h"

#include "core/fileroutines.h"
#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/prompter.h"
#include "core/textroutines.h"
#include "dialogs/formatoptionsdlg.h"
#include "imaging/imageio.h"
#include "widgets/busycursor.h"
#include "widgets/imageview.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// Custom model roles that hold the entry's full path and whether it is a folder; the display text
// is only the name.
constexpr int PathRole = Qt::UserRole;
constexpr int FolderRole = Qt::UserRole + 1;

// The metafile (3) and portable pixmap (10) entries have no options.
bool HasFormatOptions(int entry)
{
    return entry != 3 && entry != 10;
}

QString FormatEntryText(int entry)
{
    // Semicolons in the mask become commas, so a mask such as "*.a;*.b" is shown as the type name
    // followed by "(*.a,*.b)".
    return GetFileTypeName(SaveFileExts().at(entry)) + QStringLiteral(" (")
           + QString(SaveFileMasks().at(entry)).replace(QLatin1Char(';'), QLatin1Char(',')) + QLatin1Char(')');
}

QString WithExtension(const QString& name, const QString& ext)
{
    // Replaces whatever ExtractFileExtLower reports as the extension and keeps the case of the
    // rest of the name. For example, "Photo.PNG" with ".jpg" gives "Photo.jpg", and a name without
    // an extension just gets one appended.
    const QString current = ExtractFileExtLower(name);
    return current.isEmpty() ? name + ext : name.left(name.size() - current.size()) + ext;
}

QString ParentOf(const QString& folder)
{
    if (folder == QLatin1String("/"))
        return folder;
    // Searching from -2 skips a trailing slash, so "/a/b/" and "/a/b" both give "/a". A slash at
    // index 0, or no slash at all, yields the root, so "/a" gives "/".
    const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'), folder.endsWith(QLatin1Char('/')) ? -2 : -1);
    return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

QString WithoutTrailingSlash(QString folder)
{
    // Stops at one character, so "/" is never reduced to an empty string.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

TSaveAsForm::TSaveAsForm(TPrompter& prompter, TServices services, QWidget* parent)
    : QDialog(parent), FPrompter(prompter), FServices(std::move(services))
{
    setObjectName(QStringLiteral("TSaveAsForm"));
    setWindowTitle(QStringLiteral("Save Image As..."));
    BuildLayout();
    // Runs after BuildLayout because it writes to the preview labels created there.
    ClearPreview();
    // Combo indices match the indices of SaveFileExts and SaveFileMasks, which FormatEntry,
    // CmbFilterChange and BtnAdvancedClick rely on.
    for (int i = 0; i < SaveFileExts().size(); ++i)
        CmbFilter->addItem(FormatEntryText(i));
    CmbFilter->setCurrentIndex(0);
    FFilterMask = SaveFileMasks().at(0);
    // Connected only after the entries are added, so the index change caused by the first addItem
    // never reaches CmbFilterChange.
    connect(CmbFilter, &QComboBox::currentIndexChanged, this, &TSaveAsForm::CmbFilterChange);

    const QString personal = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString pictures = AppendToPath(personal, QStringLiteral("My Pictures"));
    // Falls back from a pictures subfolder of the documents location, to the documents location
    // itself, to the home folder.
    if (NativeIsFolder(pictures))
        ShowFolder(pictures);
    else if (NativeIsFolder(personal))
        ShowFolder(personal);
    else
        ShowFolder(QDir::homePath());
    // Whichever folder was shown first becomes the folder that ProposeFileInStartFolder goes back
    // to.
    FStartFolder = FFolder;
}

void TSaveAsForm::BuildLayout()
{
    auto* grid = new QGridLayout(this);

    auto* folderRow = new QHBoxLayout;
    StShellCombo = new QComboBox(this);
    StShellCombo->setObjectName(QStringLiteral("StShellCombo"));
    folderRow->addWidget(StShellCombo, 1);
    // Each tool button is appended to the folder row after the combo box, in the order of these
    // calls.
    const auto flat = [this, folderRow](const char* name, QStyle::StandardPixmap icon, const char* hint) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setAutoRaise(true);
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(QLatin1String(hint));
        folderRow->addWidget(button);
        return button;
    };
    BtnBack = flat("BtnBack", QStyle::SP_ArrowBack, "Go To Last Folder Visited");
    BtnBack->hide();
    BtnBackFolder = flat("BtnBackFolder", QStyle::SP_FileDialogToParent, "Up One Level");
    BtnNewFolder = flat("BtnNewFolder", QStyle::SP_FileDialogNewFolder, "Create New Folder");
    BtnViewMode = flat("BtnViewMode", QStyle::SP_FileDialogListView, "View Menu");
    grid->addLayout(folderRow, 0, 0);

    StShellList = new QListView(this);
    StShellList->setObjectName(QStringLiteral("StShellList"));
    StShellList->setSelectionMode(QAbstractItemView::SingleSelection);
    StShellList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StShellList->setContextMenuPolicy(Qt::CustomContextMenu);
    FModel = new QStandardItemModel(this);
    StShellList->setModel(FModel);
    grid->addWidget(StShellList, 1, 0);

    auto* preview = new QVBoxLayout;
    auto* corner = new QLabel(QStringLiteral("Orvella"), this);
    corner->setStyleSheet(QStringLiteral("color: silver; font-size: 20pt; font-weight: bold;"));
    preview->addWidget(corner);
    ImagePreview = new TImageView(this);
    ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
    ImagePreview->SetAutoShrink(true);
    ImagePreview->setMinimumSize(180, 150);
    preview->addWidget(ImagePreview, 1);
    // Parented to the preview widget but not put in a layout, so the bar lies over the picture
    // instead of taking a row.
    BlueProgressBar = new QProgressBar(ImagePreview);
    BlueProgressBar->setObjectName(QStringLiteral("BlueProgressBar"));
    BlueProgressBar->setRange(0, 100);
    BlueProgressBar->hide();
    LblDimensions = new QLabel(this);
    LblSize = new QLabel(this);
    LblModified = new QLabel(this);
    for (QLabel* label : {LblDimensions, LblSize, LblModified})
        preview->addWidget(label);
    grid->addLayout(preview, 1, 1);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("File Name:"), this), 0, 0);
    CmbFileName = new QComboBox(this);
    CmbFileName->setObjectName(QStringLiteral("CmbFileName"));
    CmbFileName->setEditable(true);
    CmbFileName->setInsertPolicy(QComboBox::NoInsert);
    fields->addWidget(CmbFileName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("File Type:"), this), 1, 0);
    CmbFilter = new QComboBox(this);
    CmbFilter->setObjectName(QStringLiteral("CmbFilter"));
    fields->addWidget(CmbFilter, 1, 1);
    BtnSave = new QPushButton(QStringLiteral("Save"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    fields->addWidget(BtnSave, 0, 2);
    fields->addWidget(BtnCancel, 1, 2);
    grid->addLayout(fields, 2, 0);

    auto* choices = new QVBoxLayout;
    CBOpenSavedImage = new QCheckBox(QStringLiteral("Open Saved Image"), this);
    CBOpenSavedImage->setObjectName(QStringLiteral("CBOpenSavedImage"));
    CBOpenSavedImage->setChecked(true);
    CBCurrentOnly = new QCheckBox(QStringLiteral("Save Current Page Only"), this);
    CBCurrentOnly->setObjectName(QStringLiteral("CBCurrentOnly"));
    BtnAdvanced = new QPushButton(QStringLiteral("Advanced..."), this);
    BtnAdvanced->setObjectName(QStringLiteral("BtnAdvanced"));
    choices->addWidget(CBOpenSavedImage);
    choices->addWidget(CBCurrentOnly);
    choices->addWidget(BtnAdvanced);
    grid->addLayout(choices, 2, 1);

    RefreshMenu = new QMenu(this);
    connect(RefreshMenu->addAction(QStringLiteral("Refresh [F5]")), &QAction::triggered, this, &TSaveAsForm::RefreshList);
    ViewModeMenu = new QMenu(this);
    auto* modes = new QActionGroup(ViewModeMenu);
    const char* captions[] = {"Thumbnails", "Icons", "List", "Details"};
    // The menu indices 0 to 3 are the modes SetViewMode takes. The action group keeps one checked,
    // and SetViewMode(2) below starts in list mode to match the action checked here.
    for (int mode = 0; mode < 4; ++mode) {
        QAction* item = ViewModeMenu->addAction(QLatin1String(captions[mode]));
        item->setCheckable(true);
        item->setChecked(mode == 2);
        modes->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] { SetViewMode(mode); });
    }
    BtnViewMode->setMenu(ViewModeMenu);
    BtnViewMode->setPopupMode(QToolButton::InstantPopup);
    SetViewMode(2);

    // Save goes through accept and so reaches the overridden done(), which checks the name before
    // the dialog closes.
    connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnAdvanced, &QPushButton::clicked, this, &TSaveAsForm::BtnAdvancedClick);
    // At the root, ParentOf returns "/" again, so Up reshows the root.
    connect(BtnBackFolder, &QToolButton::clicked, this, [this] { ShowFolder(ParentOf(FFolder)); });
    connect(BtnNewFolder, &QToolButton::clicked, this, &TSaveAsForm::CreateNewFolder);
    connect(StShellCombo, &QComboBox::activated, this, [this](int index) {
        // Each combo entry carries its folder path as item data, set in ShowFolder.
        ShowFolder(StShellCombo->itemData(index).toString());
    });
    // The preview follows the current index rather than the selection; SelectedPath explains why.
    connect(StShellList->selectionModel(), &QItemSelectionModel::currentChanged, this, &TSaveAsForm::ShowPreview);
    connect(StShellList, &QListView::doubleClicked, this, &TSaveAsForm::ItemActivated);
    connect(StShellList, &QWidget::customContextMenuRequested, this, [this] { RefreshMenu->popup(QCursor::pos()); });
    // Lets eventFilter accept the dialog on a double click on a shown preview.
    ImagePreview->viewport()->installEventFilter(this);
    resize(640, 480);
}

void TSaveAsForm::SetViewMode(int mode)
{
    // Thumbnails and icons as icon grids, list and details as a list.
    StShellList->setViewMode(mode <= 1 ? QListView::IconMode : QListView::ListMode);
    StShellList->setIconSize(mode == 0 ? QSize(64, 64) : mode == 1 ? QSize(32, 32) : QSize(16, 16));
    StShellList->setFlow(mode == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    StShellList->setWrapping(mode != 3);
    StShellList->setResizeMode(QListView::Adjust);
    const QList<QAction*> items = ViewModeMenu->actions();
    // Keeps the checked menu action in step when the mode is set from code.
    if (mode < items.size())
        items.at(mode)->setChecked(true);
}

QString TSaveAsForm::CurrentMask() const
{
    return FFilterMask;
}

int TSaveAsForm::FormatEntry() const
{
    return CmbFilter->currentIndex();
}

void TSaveAsForm::ShowFolder(const QString& folder)
{
    FFolder = WithoutTrailingSlash(folder);
    StShellCombo->clear();
    // Adds the folder, then each parent up to "/". Index 0 is therefore the shown folder and the
    // last entry is the root; "/a/b" gives "/a/b", "/a" and "/".
    for (QString step = FFolder;; step = ParentOf(step)) {
        StShellCombo->addItem(style()->standardIcon(QStyle::SP_DirIcon), step, step);
        if (step == QLatin1String("/"))
            break;
    }
    StShellCombo->setCurrentIndex(0);
    FillList();
}

void TSaveAsForm::RefreshList()
{
    FillList();
    ShowPreview();
}

void TSaveAsForm::FillList()
{
    TBusyCursor busy;
    // Read first, because clearing CmbFileName below would lose what the user typed.
    const QString typed = CmbFileName->currentText();
    FModel->clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // By the name's bytes: QDir would spell a name that is not UTF-8 differently and find nothing.
    QStringList folders;
    ListSubFolders(FFolder, folders, false);
    // Case-insensitive, so "b" sorts between "A" and "C".
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : folders) {
        auto* item = new QStandardItem(folderIcon, name);
        item->setData(AppendToPath(FFolder, name), PathRole);
        item->setData(true, FolderRole);
        FModel->appendRow(item);
    }
    std::vector<TNativeFileInfo> files;
    // Only files matching the current format's mask are listed; subfolders are listed whatever the
    // mask.
    ListFolderFiles(FFolder, files, nullptr, [this](const QString& name) { return MatchesAnyMask(name, FFilterMask); });
    // Sorted by name: the file system's order is arbitrary.
    std::sort(files.begin(), files.end(), [](const TNativeFileInfo& a, const TNativeFileInfo& b) {
        return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0;
    });
    QStringList saveable;
    for (const TNativeFileInfo& file : files) {
        auto* item = new QStandardItem(fileIcon, file.Name);
        item->setData(AppendToPath(FFolder, file.Name), PathRole);
        item->setData(false, FolderRole);
        FModel->appendRow(item);
        // Only names that CanSaveFormat accepts are offered in the name combo's drop-down.
        if (CanSaveFormat(file.Name))
            saveable << file.Name;
    }
    // The model was just rebuilt, so the preview of a file from the old list is dropped.
    ClearPreview();
    CmbFileName->clear();
    CmbFileName->addItems(saveable);
    CmbFileName->setEditText(typed);
}

void TSaveAsForm::ProposeFile(const QString& path)
{
    const QString folder = FolderOf(path);
    // The proposed folder is shown only if it exists and the picture is not new; otherwise the
    // list stays on the folder already shown.
    if (!folder.isEmpty() && NativeIsFolder(folder) && !(FServices.IsNewImage && FServices.IsNewImage()))
        ShowFolder(folder);
    QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString ext = ExtractFileExtLower(name);
    // Icon and cursor names are proposed as .bmp, and the other listed extensions as .jpg.
    if (ext == QLatin1String(".ico") || ext == QLatin1String(".cur"))
        ext = QStringLiteral(".bmp");
    else if (QStringList{".pcd", ".psd", ".pdd", ".psp"}.contains(ext))
        ext = QStringLiteral(".jpg");
    if (ext != ExtractFileExtLower(name))
        name = WithExtension(name, ext);
    CmbFileName->setEditText(name);
    // Chooses the format entry with this extension while the signal blocker keeps CmbFilterChange
    // from running. The list is refilled only when the mask actually changes. An extension with no
    // entry leaves the format as it was.
    if (const qsizetype entry = SaveFileExts().indexOf(ext); entry >= 0) {
        const QSignalBlocker quiet(CmbFilter);
        CmbFilter->setCurrentIndex(int(entry));
        if (FFilterMask != SaveFileMasks().at(entry)) {
            FFilterMask = SaveFileMasks().at(entry);
            FillList();
            CmbFileName->setEditText(name);
        }
    }
    // Highlights the proposed file if the list already holds it, without starting a preview.
    SelectItemNamed(name);
}

void TSaveAsForm::ProposeFileInStartFolder(const QString& name)
{
    ProposeFile(AppendToPath(FStartFolder, name));
}

QString TSaveAsForm::GetChosenFile() const
{
    return AppendToPath(FFolder, CmbFileName->currentText());
}

void TSaveAsForm::SelectItemNamed(const QString& name)
{
    // Blocking the selection model's signals keeps ShowPreview from running for these changes.
    const QSignalBlocker quiet(StShellList->selectionModel());
    StShellList->clearSelection();
    // Clears the current index too, so if no row matches, nothing is current and SelectedPath
    // returns an empty path.
    StShellList->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (FModel->item(row)->text() == name) {
            StShellList->selectionModel()->setCurrentIndex(FModel->index(row, 0), QItemSelectionModel::ClearAndSelect);
            break;
        }
}

QString TSaveAsForm::SelectedPath() const
{
    // The current item, not the selection: a click makes the item current before it selects it,
    // so the selection still names the item clicked before.
    const QModelIndex current = StShellList->selectionModel()->currentIndex();
    // No current item and a folder both give an empty path, which ShowPreview takes as nothing to
    // preview.
    if (!current.isValid() || current.data(FolderRole).toBool())
        return {};
    return current.data(PathRole).toString();
}

void TSaveAsForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Covers a file made current by ProposeFile before the dialog appeared, because
    // SelectItemNamed blocked the signal that would have loaded its preview.
    ShowPreview();
}

void TSaveAsForm::ShowPreview()
{
    const QString path = SelectedPath();
    if (path.isEmpty() || !NativeIsFile(path) || !CanSaveFormat(path)) {
        ClearPreview();
        return;
    }
    // Reloads only when a different path becomes current; the same path keeps its image and
    // labels.
    if (path != FPreviewFile) {
        FPreviewFile = path;
        // Cleared and repainted at once so the old picture does not stay on screen while the load
        // below blocks.
        ImagePreview->SetImage(QImage());
        ImagePreview->repaint();
        TPicture picture;
        BlueProgressBar->setValue(0);
        BlueProgressBar->show();
        // Loads synchronously; the callback moves the overlaid progress bar.
        const TImageStatus loaded = LoadPicture(path, 0, picture, {[this](int percent) {
                                                                       BlueProgressBar->setValue(percent);
                                                                   },
                                                                   {}});
        BlueProgressBar->hide();
        if (loaded)
            ImagePreview->SetImage(picture.Image);
        TNativeFileInfo info;
        NativeFileInfo(path, info);
        // A failed load shows an invalid QSize, whose width and height are both -1.
        const QSize size = loaded ? QSize(picture.Params.Width, picture.Params.Height) : QSize();
        LblDimensions->setText(QStringLiteral("Dimensions: %1 x %2").arg(size.width()).arg(size.height()));
        LblSize->setText(QStringLiteral("Size: ") + SizeText(quint64(info.Size)));
        LblModified->setText(QStringLiteral("Modified Date: ")
                             + QLocale().toString(info.Modified.toLocalTime(), QLocale::ShortFormat));
        // Copies the previewed file's display name into the name box.
        CmbFileName->setEditText(StShellList->selectionModel()->currentIndex().data(Qt::DisplayRole).toString());
    }
    EnableAdvanced();
}

void TSaveAsForm::ClearPreview()
{
    ImagePreview->SetImage(QImage());
    LblDimensions->setText(QStringLiteral("Dimensions:"));
    LblSize->setText(QStringLiteral("Size:"));
    LblModified->setText(QStringLiteral("Modified Date:"));
    // Forgetting the path makes the next ShowPreview of the same file load it again.
    FPreviewFile.clear();
    EnableAdvanced();
}

void TSaveAsForm::EnableAdvanced()
{
    // Depends only on the chosen format, not on the previewed file.
    BtnAdvanced->setEnabled(HasFormatOptions(CmbFilter->currentIndex()));
}

void TSaveAsForm::CmbFilterChange(int entry)
{
    // -1 arrives while the combo is empty, and an unchanged mask needs no refill.
    if (entry < 0 || FFilterMask == SaveFileMasks().at(entry))
        return;
    // Cleared before the refill so the old current file is not previewed again.
    StShellList->clearSelection();
    FFilterMask = SaveFileMasks().at(entry);
    QString name = CmbFileName->currentText();
    // For example, "photo.png" becomes "photo.jpg" when the chosen entry's extension is ".jpg"; an
    // empty name stays empty.
    if (!name.isEmpty())
        name = WithExtension(name, SaveFileExts().at(entry));
    FillList();
    CmbFileName->setEditText(name);
    SelectItemNamed(name);
    ShowPreview();
}

void TSaveAsForm::BtnAdvancedClick()
{
    TIOParams* params = FServices.ViewerParams ? FServices.ViewerParams() : nullptr;
    const int entry = CmbFilter->currentIndex();
    if (!params || !HasFormatOptions(entry))
        return;
    // A JPEG is saved at the quality it was made with unless the user picks another, so that is
    // what the options offer.
    const int defaultQuality = params->JpegSourceQuality > 0 ? params->JpegSourceQuality
                               : FServices.DefaultJpegQuality ? FServices.DefaultJpegQuality()
                                                              : 80;
    // The quality is reset to the default only while the user has not set one of their own.
    if (!(FServices.JpegQualitySet && FServices.JpegQualitySet()))
        params->JpegQuality = defaultQuality;
    // The runner's return value is ignored; whether the user cancelled or not, the flag below is
    // computed again from the resulting quality.
    if (FFormatOptionsRunner) {
        FFormatOptionsRunner(entry, *params);
    } else {
        TFormatOptionsDlg options(entry, *params, this);
        if (options.exec() == QDialog::Accepted)
            options.Apply(*params);
    }
    if (FServices.SetJpegQualitySet)
        FServices.SetJpegQualitySet(params->JpegQuality != defaultQuality);
}

void TSaveAsForm::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    QString name = CmbFileName->currentText();
    // An empty name keeps the dialog open without a message.
    if (name.isEmpty())
        return;
    // Only a name with no dot gets the current format's extension, so "v1.2 final" is left as it
    // is. std::max turns the -1 index of an empty combo into 0.
    if (!name.contains(QLatin1Char('.'))) {
        name += SaveFileExts().at(std::max(0, CmbFilter->currentIndex()));
        CmbFileName->setEditText(name);
    }
    const QString chosen = GetChosenFile();
    if (!CanSaveFormat(chosen)) {
        ShowMessageBox(FPrompter, chosen + QStringLiteral(" is not a supported save format!"), TMsgDlgType::Error,
                       TMsgDlgBtn::OK);
        return;
    }
    // Declining the replace keeps the dialog open with the name unchanged.
    if (NativeFileExists(chosen)
        && ShowMessageBox(FPrompter, chosen + QStringLiteral(" already exists!\n\rDo you you want to replace it?"),
                          TMsgDlgType::Warning, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
               != TModalResult::Yes)
        return;
    QDialog::done(result);
}

void TSaveAsForm::ItemActivated(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Activating a folder opens it instead of closing the dialog.
    if (index.data(FolderRole).toBool()) {
        ShowFolder(index.data(PathRole).toString());
        return;
    }
    const QString path = index.data(PathRole).toString();
    // accept still passes through done(), which checks the typed name and asks before replacing
    // the existing file.
    if (NativeIsFile(path) && CanSaveFormat(path))
        accept();
}

void TSaveAsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        RefreshList();
        return;
    }
    // Delete acts only while the list has focus, so in the name box it still edits text.
    if (event->key() == Qt::Key_Delete && StShellList->hasFocus()) {
        DeleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TSaveAsForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only while a picture is shown; the double click is consumed.
    if (watched == ImagePreview->viewport() && event->type() == QEvent::MouseButtonDblClick && ImagePreview->HasImage()) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TSaveAsForm::DeleteSelected()
{
    // Uses the selection, unlike SelectedPath, which uses the current item.
    const QModelIndexList selected = StShellList->selectionModel()->selectedIndexes();
    if (selected.isEmpty() || selected.first().data(FolderRole).toBool())
        return;
    const QString path = selected.first().data(PathRole).toString();
    if (ShowMessageBox(FPrompter,
                       QStringLiteral("Are you sure you want to move \"%1\" to the trash?")
                           .arg(selected.first().data(Qt::DisplayRole).toString()),
                       TMsgDlgType::Confirmation, TMsgDlgBtn::Yes | TMsgDlgBtn::No)
        != TModalResult::Yes)
        return;
    QString error;
    if (!NativeMoveToTrash(path, &error))
        ShowMessageBox(FPrompter, QStringLiteral("\"%1\" could not be deleted: %2").arg(path, error),
                       TMsgDlgType::Error, TMsgDlgBtn::OK);
    // The list is read again whether or not the move succeeded.
    RefreshList();
}

void TSaveAsForm::CreateNewFolder()
{
    // UniqueFileName derives a free name from "New Folder" in the shown folder.
    const QString folder = UniqueFileName(AppendToPath(FFolder, QStringLiteral("New Folder")));
    if (!QDir().mkdir(folder)) {
        ShowMessageBox(FPrompter, QStringLiteral("The folder \"%1\" could not be created.").arg(folder),
                       TMsgDlgType::Error, TMsgDlgBtn::OK);
        return;
    }
    FillList();
    // Selects the new folder by the last part of its path.
    SelectItemNamed(folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1));
}

} // namespace orv
