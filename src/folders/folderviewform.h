#pragma once

#include "folders/folderviewcontroller.h"
#include "widgets/thumbnailhint.h"

#include <QDateTime>
#include <QHash>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QAction;
class QActionGroup;
class QAbstractItemView;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QScrollBar;
class QStackedLayout;
class QStatusBar;
class QTableView;
class QToolButton;

namespace orv {

class TDiskTracker;
class TFilmstripPanel;
class TFolderFileCommands;
class TFolderUpdater;
class TFolderViewController;
class TFolderViewOps;
class TFolderHost;
class TFolderModel;
class TPictureListModel;
class TPrompter;
class TShellVerbMenu;
class TThumbnailStrip;

/// One open folder: the model of its pictures and selection, shown docked as a filmstrip in a tab
/// of the main window or floated as the advanced view with its details list. The main window
/// talks to it through its controller (the folder-view operations) and the host.
class TFolderViewForm : public QWidget {
    Q_OBJECT

public:
    TFolderViewForm(TFolderHost& host, TPrompter& prompter, QWidget* parent = nullptr);
    ~TFolderViewForm() override;

    /// A folder path ending in "/" selects the first picture found; a file path selects that file.
    void OpenFolder(const QString& path);
    /// Lists no folder: the pictures arrive one by one into downloadFolder. The commands that
    /// act on the disk listing go, the web address sort items come.
    void OpenWebFolder(const QString& address, const QString& downloadFolder,
                       std::function<QString(const QString&)> urlFileName);

    TFolderModel& Model() { return *FModel; }
    const TFolderModel& Model() const { return *FModel; }
    /// The view as the main window sees it.
    TFolderViewController& Controller() { return *FController; }
    TFolderViewOps* Ops();
    /// The details list's rows.
    TPictureListModel& ListModel() { return *FListModel; }
    /// Copy, cut, paste, delete and rename, with their menu items and keys.
    TFolderFileCommands& FileCommands() { return *FFileCommands; }

    QString GetFolder() const;
    QString GetTitlePath() const;
    QString GetDisplayName() const;
    void PageBack();
    void PageForward();
    /// Selects the named picture alone and shows it (a file of an open folder opened again).
    void SelectAndShow(const QString& name);
    /// Lists the folder again, keeping the selection by name.
    void SyncWithDisk();
    /// The background reading of details and the following of the disk.
    TFolderUpdater& Updater() { return *FUpdater; }
    TDiskTracker& Tracker();
    /// The program changes the folder: until the end the view does not follow the disk.
    void BeginFileOperation();
    void EndFileOperation();
    bool IsFileOperationBusy() const;
    /// Every thumbnail caption follows "ShowThumbNames".
    void RefreshCaptions();
    /// "Close Folder": closes without the close prompt.
    void CloseWithoutPrompt();

    bool IsFloating() const { return isWindow(); }
    /// Applies the docked or floating presentation after a change between them; with refresh the
    /// selection is pushed to the views and the current picture shown.
    void ApplyDockState(bool refresh);
    /// Floats as the advanced view with its top-left corner at topLeft.
    void FloatView(QPoint topLeft);
    /// The size the view takes when it floats (its last floating size, at first its design size).
    QSize UndockedSize() const { return FUndockedSize; }
    /// The filmstrip stops repainting while locked (tab switching without flicker).
    void LockThumbnailDisplay();
    void UnlockThumbnailDisplay();
    bool ThumbnailDisplayLocked() const { return FLockCount > 0; }
    /// The docked tool bar shown or hidden ("Filmstrip Tool Bars").
    void SetToolBarVisible(bool visible);
    /// Whether the thumbnails or the details list hold the keyboard focus.
    bool ListHasFocus() const;

    // Components, by their names in the design.
    QWidget* FolderControlPanel;
    QWidget* LargeFilmPanel;
    QTableView* ImageView;
    QListView* ImageIcons;

    /// The floating view's list styles ("Small Icons", "List", "Details").
    enum class TListStyle { SmallIcons, List, Details };
    void SetListStyle(TListStyle style);
    TListStyle ListStyle() const { return FListStyle; }
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    /// Says so while the folder can only be polled for changes.
    QLabel* StatusPanel2;
    QToolButton* SBtnQuickLeft;
    QToolButton* SBtnQuickRight;
    QLabel* TopFilmImage;
    QLabel* BotFilmImage;
    TThumbnailStrip* ThumbView;
    QScrollBar* ThumbScrollBar;
    QToolButton* BtnClose;
    QToolButton* BtnViewMode;
    QToolButton* BtnSort;
    QToolButton* BtnRefresh;
    /// "Open in Another Program" with its drop-down of the desktop's programs.
    QToolButton* BtnShellExecute;
    TShellVerbMenu* ShellVerbs;
    QMenu* ThumbMenu;
    QMenu* SortMenu;
    QMenuBar* MainMenu1;

signals:
    /// "Advanced Folder View...": the main window floats the view where it chooses.
    void FloatRequested(TFolderViewForm* view);
    /// "Return to Filmstrip": the main window docks the view into its tabs.
    void DockRequested(TFolderViewForm* view);
    /// "Hide Thumbnail Filmstrip".
    void HideFilmstripRequested();
    /// The floating window was activated while it was not the current view.
    void FloatingActivated(TFolderViewForm* view);
    /// The view accepted its close: what works for it stops now.
    void Closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QAbstractItemView* CurrentList() const;
    void BuildLayout();
    void BuildMenus();
    void WireModel();
    void WireStrip();
    void SelectionPushed(TRefreshOptions options);
    void PushItemsToStrip();
    void UpdateCommands();
    void UpdateSortChecks();
    void AddSortItems(QMenu* menu);
    void StripReleased(int index, Qt::MouseButton button);
    /// Left button held on a thumbnail and moved more than 3 pixels or onto another one: the
    /// selected pictures are dragged (as files, so other programs take them too).
    void MaybeStartDrag(const QPoint& position);
    TThumbnailHint HintOf(int index) const;

    TFolderHost& FHost;
    TPrompter& FPrompter;
    TFolderModel* FModel;
    TFolderViewController* FController;
    TPictureListModel* FListModel;
    TFolderFileCommands* FFileCommands = nullptr;
    TFolderUpdater* FUpdater;
    TFilmstripPanel* FFilm;
    QStackedLayout* FPresentations;
    TListStyle FListStyle = TListStyle::Details;
    QList<QAction*> FSortKeyItems;
    QList<QAction*> FSortDirectionItems;
    QList<QAction*> FDockedOnlyItems;   // "Advanced Folder View...", "Hide Thumbnail Filmstrip"
    QList<QAction*> FFloatingOnlyItems; // "Return to Filmstrip"
    QList<QAction*> FWebOnlyItems;      // "Web Address" sort items
    QList<QAction*> FLocalOnlyItems;    // "Refresh View", "Refresh"
    QSize FUndockedSize{632, 382};
    bool FWasFloating = true; // a new view is created undocked
    bool FClosing = false;
    bool FPushingSelection = false;
    int FLockCount = 0;
    int FPressIndex = -1;
    QPoint FPressPosition;
    Qt::KeyboardModifiers FPressModifiers;
    bool FDragging = false;
    // The file stamp (time, size) each path had when the strip last took it: a file rewritten in
    // place keeps its path, and its thumbnail must still be made again.
    QHash<QString, std::pair<QDateTime, qint64>> FStripStamps;
};

} // namespace orv
