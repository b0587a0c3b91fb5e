#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;

namespace orv {

class TPrompter;
class TRegistryHives;

/// "Open Recent": the folders and web addresses opened last, most recent first, kept in the
/// "RecentFolders" key of the user's registry (one value per entry, order kept) and limited to
/// "FileMruMaxItems" entries; a maximum of 0 switches the list off.
class TRecentFolders : public QObject {
    Q_OBJECT

public:
    TRecentFolders(TRegistryHives& hives, TPrompter& prompter, QObject* parent = nullptr);

    static const char* const KeyPath;

    int MaxItems() const { return FMaxItems; }
    void SetMaxItems(int maxItems);
    bool IsOn() const { return FMaxItems > 0; }
    const QStringList& Items() const { return FItems; }

    void Read();
    void Write() const;
    /// Puts the entry first (moving it when listed already).
    void Add(const QString& entry);
    void Remove(const QString& entry);
    void Clear();

    /// The menu to rebuild and what a click on an entry does.
    void SetMenu(QMenu* menu, std::function<void(const QString&)> open);
    /// One item per entry, most recent first; "[Empty]", disabled, when there is none.
    void RebuildRecentMenu();
    /// A web address or an existing folder is valid; anything else is reported with "Please
    /// choose a valid Folder" and removed from the list and the menu.
    bool ValidateRecentFolder(const QString& entry);

signals:
    /// An entry was found stale and removed (the open-folder dialog drops it from its list too).
    void EntryRemoved(const QString& entry);

private:
    TRegistryHives& FHives;
    TPrompter& FPrompter;
    QStringList FItems;
    int FMaxItems = 20;
    QMenu* FMenu = nullptr;
    std::function<void(const QString&)> FOpen;
};

} // namespace orv
