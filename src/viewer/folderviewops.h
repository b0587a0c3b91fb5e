#pragma once

#include <QString>

namespace orv {

/// What the main window asks of a folder view: the window never reaches into a view's widgets.
class TFolderViewOps {
public:
    virtual ~TFolderViewOps() = default;

    /// The folder the view lists (a local folder; a web folder's download folder).
    virtual QString FolderPath() const = 0;
    virtual int PictureCount() const = 0;
    /// The display position of a picture name, or -1.
    virtual int IndexOfName(const QString& name) const = 0;
    /// The file name, or for a web picture the name taken from its web address.
    virtual QString DisplayText(const QString& name) const = 0;
    /// The full path, or for a web picture its web address.
    virtual QString FullPathOf(const QString& name) const = 0;
    /// The folder path or the web address, for captions.
    virtual QString FolderOrAddressText() const = 0;
    virtual int SelectedCount() const = 0;
    virtual bool IsWebFolder() const = 0;
    virtual void SelectNext() = 0;
    virtual void SelectPrevious() = 0;
    virtual void SelectFirst() = 0;
    virtual void SelectLast() = 0;
    /// Removes the picture from the list and deletes its file.
    virtual void DeletePicture(const QString& name) = 0;
    /// Closes the view without its own prompt.
    virtual void CloseWithoutAsking() = 0;

protected:
    TFolderViewOps() = default;
};

} // namespace orv
