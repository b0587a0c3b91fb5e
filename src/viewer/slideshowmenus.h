#pragma once

#include <QObject>
#include <functional>
#include <map>

class QAction;
class QMenu;

namespace orv {

class TSlideShow;
class TSlideShowTransitions;

/// The slide-show items of the main menu and the viewer's context menu: start, pause and
/// preferences; the transition effects with "Random" and the speeds; the sounds. Items that exist
/// in both menus share their handler and their check marks.
class TSlideShowMenus : public QObject {
    Q_OBJECT

public:
    TSlideShowMenus(TSlideShow& slideShow, TSlideShowTransitions& transitions, QObject* parent = nullptr);

    /// "Start Slide Show [S]", the pause item and "View Preferences..." (which opens the
    /// preferences on their slide-show page when a handler is given, else stays disabled).
    void AddSlideShowItems(QMenu* menu, bool popup, std::function<void()> viewPreferences = {});
    /// "Random", the effects 0 to 38 by number, then the "Transition Speed" submenu.
    void AddEffectItems(QMenu* menu, bool popup);
    /// "None" and the ten sounds.
    void AddSoundItems(QMenu* menu, bool popup);

    /// Captions, glyphs, check marks and enabling follow the show and the transitions.
    void Update(bool canStart);
    /// An item by object name: "StartSlideShow", "PauseSlideShow", "RandomTransition",
    /// "TransitionEffect<n>", "TransitionTime<ms>", "TransitionSound<n>".
    QAction* Item(const QString& objectName, bool popup = false) const;

private:
    QAction* AddItem(QMenu* menu, const QString& caption, const QString& name, bool popup, std::function<void()> handler);

    TSlideShow& FSlideShow;
    TSlideShowTransitions& FTransitions;
    std::map<QString, QAction*> FMainItems;
    std::map<QString, QAction*> FPopupItems;
};

} // namespace orv
