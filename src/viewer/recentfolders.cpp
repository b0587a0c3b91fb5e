/*
 * Keeps the recent-folders list in memory, reads and writes it under one key of the current user's
 * registry, and mirrors it into a menu. Read and Write are the only registry accesses. Add, Remove
 * and Clear change only the list, and the menu shows the list as it was at the last
 * RebuildRecentMenu, so callers rebuild after changing it. ValidateRecentFolder is the one method
 * that removes an entry, rebuilds the menu and signals in one step.
 */
#include "viewer/recentfolders.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"
#include "platform/registry/registry.h"
#include "platform/registry/registryerror.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace orv {

const char* const TRecentFolders::KeyPath = "\\Software\\Kestrine\\Orvella 4\\RecentFolders";

namespace {

// Values "Item1", "Item2", ... hold the entries, most recent first.
QString ValueName(int index)
{
    // Index 0 becomes "Item1", so the stored names count from one.
    return QStringLiteral("Item%1").arg(index + 1);
}

int IndexOfValue(const QString& name)
{
    bool ok = false;
    // Any name that is not "Item" followed by a number gives -1: "Item3" gives 2, while "Item0"
    // and "Item-1" give -1.
    const int number = name.startsWith(QLatin1String("Item")) ? name.mid(4).toInt(&ok) : 0;
    return ok && number > 0 ? number - 1 : -1;
}

} // namespace

TRecentFolders::TRecentFolders(TRegistryHives& hives, TPrompter& prompter, QObject* parent)
    : QObject(parent), FHives(hives), FPrompter(prompter)
{
}

void TRecentFolders::SetMaxItems(int maxItems)
{
    // A negative maximum becomes 0, which switches the list off; shrinking drops the oldest
    // entries.
    FMaxItems = std::max(0, maxItems);
    if (FItems.size() > FMaxItems)
        FItems.resize(FMaxItems);
}

void TRecentFolders::Read()
{
    FItems.clear();
    TRegistry registry(FHives, TRegRoot::CurrentUser);
    // A missing key means an empty list, not an error.
    if (!registry.OpenKey(QLatin1String(KeyPath), false))
        return;
    std::vector<std::pair<int, QString>> entries;
    for (const QString& name : registry.GetValueNames()) {
        const int index = IndexOfValue(name);
        const std::optional<QString> entry = registry.ReadString(name);
        // Values with other names, and unreadable or empty values, are skipped.
        if (index >= 0 && entry && !entry->isEmpty())
            entries.emplace_back(index, *entry);
    }
    // Sorting by the number restores the order whatever order the registry lists the names in;
    // gaps such as Item1 followed by Item4 simply close up.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, entry] : entries)
        if (!FItems.contains(entry) && FItems.size() < FMaxItems)
            FItems << entry;
}

void TRecentFolders::Write() const
{
    TRegistry registry(FHives, TRegRoot::CurrentUser);
    try {
        // Deleting the whole key first means a shorter list leaves no stale higher-numbered values
        // behind.
        registry.DeleteKey(QLatin1String(KeyPath));
        // When the key cannot be created, nothing is written and nothing is reported.
        if (!registry.OpenKey(QLatin1String(KeyPath), true))
            return;
        for (int i = 0; i < FItems.size(); ++i)
            registry.WriteString(ValueName(i), FItems[i]);
    } catch (const TRegistryError&) {
        // The list is a convenience; a settings file that cannot be written must not stop closing.
    }
}

void TRecentFolders::Add(const QString& entry)
{
    // While the list is off, Add does nothing.
    if (!IsOn() || entry.isEmpty())
        return;
    // Removing and then prepending moves a listed entry to the front instead of listing it twice.
    FItems.removeAll(entry);
    FItems.prepend(entry);
    if (FItems.size() > FMaxItems)
        FItems.resize(FMaxItems);
}

void TRecentFolders::Remove(const QString& entry)
{
    FItems.removeAll(entry);
}

void TRecentFolders::Clear()
{
    FItems.clear();
}

void TRecentFolders::SetMenu(QMenu* menu, std::function<void(const QString&)> open)
{
    FMenu = menu;
    FOpen = std::move(open);
    RebuildRecentMenu();
}

void TRecentFolders::RebuildRecentMenu()
{
    if (!FMenu)
        return;
    FMenu->clear();
    for (const QString& entry : FItems) {
        QString caption = entry;
        caption.replace(QLatin1Char('&'), QLatin1String("&&")); // no automatic access keys
        QAction* item = FMenu->addAction(caption);
        // The entry is captured by value, so a click opens the text of that item even after FItems
        // changes.
        connect(item, &QAction::triggered, this, [this, entry] {
            if (FOpen)
                FOpen(entry);
        });
    }
    // The menu is empty only when there was no entry, since each entry adds one item.
    if (FMenu->isEmpty())
        FMenu->addAction(QStringLiteral("[Empty]"))->setEnabled(false);
}

bool TRecentFolders::ValidateRecentFolder(const QString& entry)
{
    // A web address is accepted as it is; only local folders are checked on disk.
    if (IsUrl(entry) || NativeIsFolder(entry))
        return true;
    ShowMessageBox(FPrompter, QStringLiteral("Please choose a valid Folder"), TMsgDlgType::Error, TMsgDlgBtn::OK, 0);
    // The menu is rebuilt before the signal, so listeners already see the list without the entry.
    Remove(entry);
    RebuildRecentMenu();
    emit EntryRemoved(entry);
    return false;
}

} // namespace orv
