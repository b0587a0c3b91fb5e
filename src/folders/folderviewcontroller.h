#pragma once

#include "folders/foldermodel.h"
#include "folders/folderviewops.h"
#include "folders/sortkeys.h"

#include <QFlags>
#include <QObject>
#include <QStringList>

#include <vector>

namespace orv {

class TFolderHost;

/// Options of RefreshSelection.
enum class TRefreshOption {
    SkipList = 0x1,
    SkipFilmstrip = 0x2,
    Show = 0x4,
    NeverShow = 0x8,
    ScrollIntoView = 0x10,
};
Q_DECLARE_FLAGS(TRefreshOptions, TRefreshOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRefreshOptions)

/// How OpenFolder reads the folder.
enum class TLoadMode {
    Synchronous, ///< the pictures are listed when OpenFolder returns
    Background,  ///< the view stays empty until ListingLoaded
};

/// The folder view's side of the talk with the main window: which picture the window shows, and
/// the model's operations that end by pushing the selection to the presentations and the window.
/// It is the view as the window sees it; the presentations follow SelectionPushed.
class TFolderViewController : public QObject, public TFolderViewOps {
    Q_OBJECT

public:
    TFolderViewController(TFolderModel& model, TFolderHost& host, QObject* parent = nullptr);

    TFolderModel& Model() const { return FModel; }
    /// This view is the main window's current one.
    bool IsCurrentView() const;
    bool NoClosePrompt() const { return FNoClosePrompt; }

    // What the window asks of a view.
    QString GetFolder() const override;
    int GetCount() const override;
    int IndexOfName(const QString& name) const override;
    QString NameAt(int index) const override;
    QString GetCurrentName() const override;
    QString GetCaption(const QString& name) const override;
    QString GetSourceAddress(const QString& name) const override;
    QString GetTitlePath() const override;
    int GetSelectedCount() const override;
    bool IsWebFolder() const override;
    void GoNext() override;
    void GoPrevious() override;
    void GoFirst() override;
    void GoLast() override;
    bool DeletePicture(const QString& name, QString* errorText = nullptr) override;
    bool DeletesToTrash() const override;
    /// Sets the no-prompt flag and asks the form to close (CloseRequested).
    void CloseWithoutPrompt() override;

    void PageBack(int step);
    void PageForward(int step);
    void SelectAll();
    /// A button released over a thumbnail, with the modifiers recorded at the press.
    void Click(const QString& name, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    /// The filmstrip's own selection (in its order) or the list's, taken over without writing back.
    void TakeFilmstripSelection(const std::vector<int>& indexes);
    void TakeListSelection(const QStringList& selectedInListOrder);

    /// A folder path ending in "/" (the first picture found becomes current) or a file's path
    /// (that file becomes current). False with errorText when the folder cannot be read; in the
    /// background the answer is true and ListingLoaded tells the outcome later.
    bool OpenFolder(const QString& path, QString* errorText = nullptr, TLoadMode mode = TLoadMode::Synchronous);
    /// A background listing is on its way.
    bool IsLoading() const { return FLoading; }
    /// Lists the folder anew; see TFolderModel::LoadFolder for selectName.
    bool LoadFolder(const QString& selectName, QString* errorText = nullptr);
    /// While a listing is under way, the listing selects the name when it arrives.
    void SelectAndShow(const QString& name);
    void SetSort(TSortKey key, bool ascending);
    void ClickColumnHeader(int column);
    /// Removes the entry (deleting the file first when asked) and makes a neighbour current.
    bool RemovePicture(const QString& name, bool deleteFile, bool show, QString* errorText = nullptr);
    void RenamePicture(const QString& oldName, const QString& newName);
    void SetFolder(const QString& path);

    void RefreshSelection(TRefreshOptions options);
    void ShowCurrent();
    void UpdateCommands();

signals:
    /// The presentations show the selection (and scroll the last selected into sight when asked).
    void SelectionPushed(orv::TRefreshOptions options);
    /// Enabled commands, captions and status texts may have changed.
    void CommandsChanged();
    void CloseRequested();
    /// OpenFolder's listing is shown; errorText is empty when the folder could be read.
    void ListingLoaded(bool listed, const QString& errorText);

private:
    TFolderModel& FModel;
    TFolderHost& FHost;
    bool FNoClosePrompt = false;
    bool FLoading = false;
    /// Counts the loads; a background listing older than the newest is dropped.
    quint64 FGeneration = 0;
    /// What the listing under way selects when it arrives.
    QString FListingSelectName;

    void StartListing(const QString& selectName);
    void ListingArrived(TFolderModel::TListing listing);
};

} // namespace orv
