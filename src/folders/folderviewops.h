#pragma once

#include <QString>

namespace orv {

/// What the main window asks of a folder view: the window never reaches into a view's widgets.
class TFolderViewOps {
public:
    virtual ~TFolderViewOps() = default;

    /// The folder the view lists (a local folder; a web folder's download folder).
    virtual QString GetFolder() const = 0;
    virtual int GetCount() const = 0;
    /// The display position of a picture name, or -1.
    virtual int IndexOfName(const QString& name) const = 0;
    /// The picture name at a display position; empty outside the list.
    virtual QString NameAt(int index) const = 0;
    /// The current (first selected) picture's name; empty when none is.
    virtual QString GetCurrentName() const = 0;
    /// The file name, or for a web picture the name taken from its web address.
    virtual QString GetCaption(const QString& name) const = 0;
    /// The full path, or for a web picture its web address.
    virtual QString GetSourceAddress(const QString& name) const = 0;
    /// The folder path or the web address, for captions.
    virtual QString GetTitlePath() const = 0;
    virtual int GetSelectedCount() const = 0;
    virtual bool IsWebFolder() const = 0;
    virtual void GoNext() = 0;
    virtual void GoPrevious() = 0;
    virtual void GoFirst() = 0;
    virtual void GoLast() = 0;
    /// Removes the picture from the list and deletes its file as DeletesToTrash tells. A deletion
    /// that fails keeps the picture listed and returns false with the reason in errorText.
    virtual bool DeletePicture(const QString& name, QString* errorText = nullptr) = 0;
    /// True when DeletePicture moves files to the trash; false in a web folder, whose downloads
    /// are deleted for good (the window's question says which).
    virtual bool DeletesToTrash() const = 0;
    /// Closes the view without its own prompt.
    virtual void CloseWithoutPrompt() = 0;

protected:
    TFolderViewOps() = default;
};

} // namespace orv
