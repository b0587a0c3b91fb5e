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

    /// Rebuilds the menu for the selected names of folder; the button is enabled exactly when the
    /// menu has entries.
    void BuildShellVerbMenu(const QString& folder, const QStringList& names);
    /// Runs the entry's program on every selected picture; a failure is reported.
    void RunShellVerb(QAction* entry);

    QMenu* ShellPopupMenu;

private:
    QToolButton& FButton;
    TPrompter& FPrompter;
    TOpenWith FOpenWith;
    QList<TDesktopApp> FVerbs; ///< the program behind each entry; an entry's data is its index
    QString FFolder;
    QStringList FNames;
};

} // namespace orv
