#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace orv {

class TPrompter;
class TSettingsStore;

/// The main window's start-up work (what the command line names, the folders of the last run)
/// and its handler of the commands a second start hands over.
class TStartUpWork : public QObject {
    Q_OBJECT

public:
    /// What the work does to the window.
    struct TWindowActions {
        std::function<void(const QString& path, bool refresh, bool askToSave)> OpenPath;
        std::function<void(bool hold)> SetHoldPicture;
        /// Lets every open folder view release the display lock it took while opening.
        std::function<void()> UnlockFolderViews;
        std::function<void()> CloseWindow;
        std::function<void()> BringToFront;
    };

    TStartUpWork(TSettingsStore& settings, TPrompter& prompter, TWindowActions actions, QObject* parent = nullptr);

    /// Arms the one-shot timer; its first tick, once the window is shown, runs Run.
    void Start(const QStringList& arguments);
    void Run(const QStringList& arguments);
    /// The item the command line names: the last picture file, or (as a Linux user expects) an
    /// existing folder; other arguments with an extension get the unsupported-format message.
    QString StartItem(const QStringList& arguments);

    /// The execute command of a second start, split into lines.
    void ExecuteMacro(const QStringList& lines);

    QTimer StartUpTimer;

private:
    TSettingsStore& FSettings;
    TPrompter& FPrompter;
    TWindowActions FActions;
    QStringList FArguments;
};

} // namespace orv
