#include "viewer/startupwork.h"

#include "core/filetypes.h"
#include "core/nativefilename.h"
#include "core/picturenames.h"
#include "core/prompter.h"
#include "core/settingsstore.h"
#include "widgets/busycursor.h"

#include <QCoreApplication>

namespace orv {

TStartUpWork::TStartUpWork(TSettingsStore& settings, TPrompter& prompter, TWindowActions actions, QObject* parent)
    : QObject(parent), FSettings(settings), FPrompter(prompter), FActions(std::move(actions))
{
    StartUpTimer.setSingleShot(true);
    StartUpTimer.setInterval(1);
    connect(&StartUpTimer, &QTimer::timeout, this, [this] { Run(FArguments); });
}

void TStartUpWork::Start(const QStringList& arguments)
{
    FArguments = arguments;
    StartUpTimer.start();
}

QString TStartUpWork::StartItem(const QStringList& arguments)
{
    QString item;
    for (const QString& argument : arguments) {
        const QString extension = ExtractFileExtLower(argument);
        TNativeFileInfo info;
        if (IsImageFile(argument)) {
            item = argument;
        } else if (!argument.startsWith(QLatin1Char('-')) && NativeFileInfo(argument, info) && !info.IsFile) {
            item = argument.endsWith(QLatin1Char('/')) ? argument : argument + QLatin1Char('/');
        } else if (!extension.isEmpty() && extension != QLatin1String(".exe") && extension != QLatin1String(".locked")) {
            FPrompter.ShowUnsupportedFormat(argument);
        }
    }
    return item;
}

void TStartUpWork::Run(const QStringList& arguments)
{
    QCoreApplication::processEvents();
    TBusyCursor busy;
    const QString startItem = StartItem(arguments);
    FActions.SetHoldPicture(true);
    if (FSettings.ReadBool("RememberFolders")) {
        QStringList folders;
        for (const QString& folder : FSettings.ReadString("LastOpenFolders").split(QLatin1Char(';')))
            if (!folder.trimmed().isEmpty())
                folders << folder.trimmed();
        TNativeFileInfo info;
        const bool startItemIsFile = !startItem.isEmpty() && NativeFileInfo(startItem, info) && info.IsFile;
        for (int i = 0; i < folders.size(); ++i) {
            if (i == folders.size() - 1 && !startItemIsFile)
                FActions.SetHoldPicture(false); // the last reopened folder shows its picture
            const QString& folder = folders[i];
            FActions.OpenPath(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'), false, true);
        }
    }
    FActions.SetHoldPicture(false);
    if (!startItem.isEmpty())
        FActions.OpenPath(startItem, false, true);
    if (FActions.UnlockFolderViews)
        FActions.UnlockFolderViews();
    FActions.SetHoldPicture(false);
}

void TStartUpWork::ExecuteMacro(const QStringList& lines)
{
    if (lines == QStringList{QStringLiteral("EXIT")}) {
        FActions.CloseWindow();
        return;
    }
    // "IE" hand-offs from a web browser open web sites, which arrive with the web folder views.
    if (!lines.isEmpty() && !lines.first().startsWith(QLatin1String("IE")))
        FActions.OpenPath(lines.first(), false, true);
    FActions.BringToFront();
}

} // namespace orv
