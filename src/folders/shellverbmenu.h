#pragma once

#include "platform/shell/openwith.h"

#include <QObject>

class QAction;
class QMenu;
class QToolButton;

namespace orv {

class TPrompter;

/// "Open in Another Program": the drop-down menu of a folder view's BtnShellExecute, listing the
/// desktop's programs that every selected picture's type shares, and running the chosen one on
/// every selected picture.
class TShellVerbMenu : public QObject {
    Q_OBJECT

public:
    /// The button gets the menu; openWith is where the programs come from.
    TShellVerbMenu(QToolButton& button, TPrompter& prompter, TOpenWith openWith, QObject* parent = nullptr);

    /// Rebuilds the menu for the selected names of folder, unless their types are those of the last
    /// call; the button is enabled exactly when the menu has entries. The programs are looked up
    /// again each time the menu opens.
    void BuildShellVerbMenu(const QString& folder, const QStringList& names);
    /// Runs the entry's program on every selected picture; a failure is reported.
    void RunShellVerb(QAction* entry);

    QMenu* ShellPopupMenu;

private:
    void ShowPrograms();

    QToolButton& FButton;
    TPrompter& FPrompter;
    TOpenWith FOpenWith;
    QList<TDesktopApp> FVerbs; ///< the program behind each entry; an entry's data is its index
    QString FFolder;
    QStringList FNames;
    QStringList FExtensions;   ///< the selected types, as the programs were looked up for them
    QByteArrayList FTypeFiles; ///< a selected file of each of those types
    bool FBuilt = false;
};

} // namespace orv
