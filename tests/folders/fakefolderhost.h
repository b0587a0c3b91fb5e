#pragma once

#include "core/filetypes.h"
#include "folders/folderhost.h"
#include "folders/folderviewops.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

namespace orv {

// A main window reduced to its record of what the view asked of it.
class TFakeHost : public TFolderHost {
public:
    /// The file commands the views reach, when the test gives them some.
    TFileOperations* Files = nullptr;
    TFolderViewOps* CurrentFolderView() const override { return View; }
    void SetCurrentFolderView(TFolderViewOps* view) override { View = view; }
    QString CurrentName() const override { return Name; }
    QString CurrentPath() const override { return Path; }
    void SetCurrentPath(const QString& path) override { Path = path; }
    bool HoldPicture() const override { return Hold; }
    void ShowPicture(TFolderViewOps* view, const QString& name) override
    {
        View = view;
        Name = name;
        Path = AppendToPath(view->GetFolder(), name);
        Log << (Backwards ? "show back " : "show ") + name;
        if (OnShow)
            OnShow(name);
    }
    bool CheckSaveChanges() override
    {
        Log << "check";
        return LetGo;
    }
    void ClearViewer() override
    {
        Name.clear();
        Path.clear();
        Log << "clear";
    }
    void UpdateCaptionAndStatus() override { ++StatusUpdates; }
    void CurrentPictureRenamed(const QString& newName) override
    {
        Name = newName;
        Log << "renamed " + newName;
    }
    void SetMovingBackwards(bool backwards) override { Backwards = backwards; }
    void FolderViewClosed(TFolderViewOps*) override {}
    bool ShowThumbNames() const override { return ThumbNames; }
    bool FilmstripAreaVisible() const override { return AreaVisible; }
    bool FilmstripSettingOn() const override { return SettingOn; }
    void SetProgress(int maximum, int value) override
    {
        Progress << qMakePair(maximum, value);
        if (OnProgress)
            OnProgress(maximum, value);
    }
    void ShowStatusText(const QString& text) override
    {
        StatusText = text;
        StatusTexts << text;
    }
    bool TransitionRunning() const override { return false; }
    bool SlideShowRunning() const override { return false; }
    TFileOperations* FileOperations() override { return Files; }

    TFolderViewOps* View = nullptr;
    QString Name;
    QString Path;
    bool Hold = false;
    bool LetGo = true;
    bool Backwards = false;
    bool AreaVisible = true;
    bool SettingOn = true;
    bool ThumbNames = false;
    int StatusUpdates = 0;
    QString StatusText;
    QStringList StatusTexts;
    QStringList Log;
    QList<QPair<int, int>> Progress;
    /// What the test looks at where the main window would decode the picture or repaint its
    /// progress bar, both on the UI thread before anything else runs.
    std::function<void(const QString&)> OnShow;
    std::function<void(int, int)> OnProgress;
};

} // namespace orv
