#include "folders/shellverbmenu.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/prompter.h"

#include <QDir>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace orv {

namespace {

QIcon ProgramIcon(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    return QDir::isAbsolutePath(icon) ? QIcon(icon) : QIcon::fromTheme(icon);
}

} // namespace

TShellVerbMenu::TShellVerbMenu(QToolButton& button, TPrompter& prompter, TOpenWith openWith, QObject* parent)
    : QObject(parent), FButton(button), FPrompter(prompter), FOpenWith(std::move(openWith))
{
    ShellPopupMenu = new QMenu(&button);
    ShellPopupMenu->setObjectName(QStringLiteral("ShellPopupMenu"));
    button.setMenu(ShellPopupMenu);
    button.setPopupMode(QToolButton::InstantPopup);
    button.setEnabled(false);
    connect(ShellPopupMenu, &QMenu::triggered, this, &TShellVerbMenu::RunShellVerb);
    connect(ShellPopupMenu, &QMenu::aboutToShow, this, &TShellVerbMenu::ShowPrograms);
}

void TShellVerbMenu::BuildShellVerbMenu(const QString& folder, const QStringList& names)
{
    FFolder = folder;
    FNames = names;
    // One name per extension: a thousand selected photos cost one type's look-up.
    QByteArrayList files;
    QStringList extensions;
    if (!folder.isEmpty() && !IsUrl(folder)) {
        for (const QString& name : names) {
            const QString extension = ExtractFileExtLower(name);
            if (!extensions.contains(extension)) {
                extensions << extension;
                files << EncodeFileName(AppendToPath(folder, name));
            }
        }
    }
    // The commands are brought up to date after every change of a view, most of which leave the
    // selected types as they were; the desktop's programs are looked at again when the menu opens.
    if (FBuilt && extensions == FExtensions)
        return;
    FBuilt = true;
    FExtensions = extensions;
    FTypeFiles = files;
    ShowPrograms();
}

void TShellVerbMenu::ShowPrograms()
{
    QList<TDesktopApp> verbs;
    if (!FTypeFiles.isEmpty())
        verbs = FOpenWith.ProgramsForFiles(FTypeFiles);
    // An entry shows only the name and icon; its data indexes FVerbs, which is taken anew anyway.
    const auto shownAlike = [](const TDesktopApp& a, const TDesktopApp& b) { return a.Name == b.Name && a.Icon == b.Icon; };
    const bool same = std::equal(verbs.cbegin(), verbs.cend(), FVerbs.cbegin(), FVerbs.cend(), shownAlike);
    FVerbs = verbs;
    if (!same) {
        ShellPopupMenu->clear();
        for (qsizetype i = 0; i < FVerbs.size(); ++i) {
            QAction* entry = ShellPopupMenu->addAction(ProgramIcon(FVerbs.at(i).Icon), FVerbs.at(i).Name);
            entry->setData(int(i));
        }
    }
    FButton.setEnabled(!FVerbs.isEmpty());
}

void TShellVerbMenu::RunShellVerb(QAction* entry)
{
    const int index = entry ? entry->data().toInt() : -1;
    if (index < 0 || index >= FVerbs.size())
        return;
    QByteArrayList files;
    for (const QString& name : FNames)
        files << EncodeFileName(AppendToPath(FFolder, name));
    QString error;
    if (!TOpenWith::Run(FVerbs.at(index), files, EncodeFileName(FFolder), &error))
        ShowMessageBox(FPrompter, error, TMsgDlgType::Error, TMsgDlgBtn::OK);
}

} // namespace orv
