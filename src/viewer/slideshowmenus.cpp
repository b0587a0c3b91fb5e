/*
 * Builds the slide-show, transition-effect, speed and sound actions for the main menu and the
 * viewer's context menu, and keeps their text, glyphs, enabling and check marks in step with
 * TSlideShow and TSlideShowTransitions. Every action goes through AddItem, which files it by
 * object name in one of two maps, one per menu. Update and Item find actions again by those same
 * names. Triggering an action calls straight into the show or the transitions. Check marks and
 * captions change only when Update is called afterwards.
 */
#include "viewer/slideshowmenus.h"

#include "imaging/transitions/transitionframe.h"
#include "platform/sound/transitionsoundwaves.h"
#include "viewer/slideshow.h"
#include "viewer/slideshowtransitions.h"
#include "widgets/toolicons.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace orv {

namespace {

// The three speeds offered, paired by index with the captions below. Each value also forms an item
// name such as TransitionTime800, which Update rebuilds from
// TSlideShowTransitions::TransitionTime().
const int TransitionTimes[] = {400, 800, 1200};
const char* const TransitionTimeCaptions[] = {"Fast (400 ms)", "Slow (800 ms)", "Really Slow (1200 ms)"};

} // namespace

TSlideShowMenus::TSlideShowMenus(TSlideShow& slideShow, TSlideShowTransitions& transitions, QObject* parent)
    : QObject(parent), FSlideShow(slideShow), FTransitions(transitions)
{
}

QAction* TSlideShowMenus::AddItem(QMenu* menu, const QString& caption, const QString& name, bool popup,
                                  std::function<void()> handler)
{
    // A second item added under the same name for the same menu replaces the earlier one in the
    // map, so Update and Item then reach only the last.
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    // The handler is moved into the lambda so each action owns its copy, and using this as the
    // context ends the connection when this object goes.
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    (popup ? FPopupItems : FMainItems)[name] = item;
    return item;
}

void TSlideShowMenus::AddSlideShowItems(QMenu* menu, bool popup, std::function<void()> viewPreferences)
{
    AddItem(menu, FSlideShow.StartCaption(), QStringLiteral("StartSlideShow"), popup,
            [this] { FSlideShow.ToggleSlideShow(); });
    AddItem(menu, FSlideShow.PauseCaption(), QStringLiteral("PauseSlideShow"), popup,
            [this] { FSlideShow.PauseSlideShow(); })
        ->setCheckable(true);
    // Without a handler the item is still added but disabled. The lambda tests the handler anyway,
    // so a trigger never calls an empty std::function.
    QAction* preferences = AddItem(menu, QStringLiteral("View Preferences..."), QStringLiteral("ViewPreferences"), popup,
                                   [viewPreferences] {
                                       if (viewPreferences)
                                           viewPreferences();
                                   });
    preferences->setEnabled(bool(viewPreferences));
}

void TSlideShowMenus::AddEffectItems(QMenu* menu, bool popup)
{
    // One exclusive group, owned by the menu, holds Random and every effect, so checking one
    // unchecks the rest. This is what lets Update put Random over the stored effect.
    auto* group = new QActionGroup(menu);
    const auto radio = [group](QAction* item) {
        item->setCheckable(true);
        group->addAction(item);
    };
    radio(AddItem(menu, QStringLiteral("Random"), QStringLiteral("RandomTransition"), popup,
                  [this] { FTransitions.SetRandomTransition(); }));
    menu->addSeparator();
    // Effects 0 through LastTransitionEffect inclusive, named TransitionEffect0, TransitionEffect1
    // and so on by number.
    for (int effect = 0; effect <= LastTransitionEffect; ++effect)
        radio(AddItem(menu, TransitionEffectName(effect), QStringLiteral("TransitionEffect%1").arg(effect), popup,
                      [this, effect] { FTransitions.SetTransitionEffect(effect); }));
    menu->addSeparator();
    QMenu* speeds = menu->addMenu(QStringLiteral("Transition Speed"));
    // Speeds get their own group under the submenu, so a speed's check mark never clears the
    // effect's.
    auto* speedGroup = new QActionGroup(speeds);
    for (size_t i = 0; i < std::size(TransitionTimes); ++i) {
        const int time = TransitionTimes[i];
        QAction* item = AddItem(speeds, QLatin1String(TransitionTimeCaptions[i]), QStringLiteral("TransitionTime%1").arg(time),
                                popup, [this, time] { FTransitions.SetTransitionTime(time); });
        item->setCheckable(true);
        speedGroup->addAction(item);
    }
}

void TSlideShowMenus::AddSoundItems(QMenu* menu, bool popup)
{
    auto* group = new QActionGroup(menu);
    for (int index = 0; index <= LastTransitionSound; ++index) {
        QAction* item = AddItem(menu, TransitionSoundName(index), QStringLiteral("TransitionSound%1").arg(index), popup,
                                [this, index] { FTransitions.SetTransitionSound(index); });
        item->setCheckable(true);
        group->addAction(item);
    }
}

// canStart enables only the start item. The pause item is enabled whenever the show is running,
// paused or not.
void TSlideShowMenus::Update(bool canStart)
{
    const QIcon glyph = ToolIcon(FSlideShow.Running() ? "media-playback-stop" : "media-playback-start");
    // Both menus get the same state. A name missing from one map, such as in a menu built without
    // sound items, is skipped.
    for (const auto* items : {&FMainItems, &FPopupItems}) {
        const auto item = [items](const QString& name) {
            const auto found = items->find(name);
            return found == items->end() ? nullptr : found->second;
        };
        if (QAction* start = item(QStringLiteral("StartSlideShow"))) {
            start->setText(FSlideShow.StartCaption());
            start->setIcon(glyph);
            start->setEnabled(canStart);
        }
        if (QAction* pause = item(QStringLiteral("PauseSlideShow"))) {
            pause->setText(FSlideShow.PauseCaption());
            pause->setChecked(FSlideShow.PauseChecked());
            pause->setEnabled(FSlideShow.Running());
        }
        // The stored effect is checked first, "Random" over it when random is on.
        if (QAction* effect = item(QStringLiteral("TransitionEffect%1").arg(FTransitions.TransitionEffect())))
            effect->setChecked(true);
        if (QAction* random = item(QStringLiteral("RandomTransition")); random && FTransitions.RandomTransition())
            random->setChecked(true);
        // TransitionTime() is always 400, 800 or 1200, so one of the three speed items always
        // matches.
        if (QAction* time = item(QStringLiteral("TransitionTime%1").arg(FTransitions.TransitionTime())))
            time->setChecked(true);
        if (QAction* sound = item(QStringLiteral("TransitionSound%1").arg(FTransitions.TransitionSound())))
            sound->setChecked(true);
    }
}

// Returns nullptr when no item of that name was added for the chosen menu.
QAction* TSlideShowMenus::Item(const QString& objectName, bool popup) const
{
    const auto& items = popup ? FPopupItems : FMainItems;
    const auto found = items.find(objectName);
    return found == items.end() ? nullptr : found->second;
}

} // namespace orv
