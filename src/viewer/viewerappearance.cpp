/*
 * Holds the four appearance values, pushes them to the registered viewers, magnifiers and hint
 * label, and keeps the check marks of every menu copy in line with them. Each Add call builds one
 * exclusive action group per menu, and its actions carry their colour number, style or filter code
 * as data. Triggering an action calls a setter; the setter stores the value and calls Apply, and
 * Apply ends with UpdateChecks. The values are read from the settings store on construction and
 * written back only by WriteSettings. Viewers, magnifiers and menus added later get the current
 * values at once.
 */
#include "viewer/viewerappearance.h"

#include "core/settingsstore.h"
#include "imaging/resample.h"
#include "widgets/colornumbers.h"
#include "widgets/imageview.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>

namespace orv {

namespace {

// The custom item carries no colour number of its own.
constexpr int CustomColorTag = -1;

// A custom colour equal to one of these numbers checks that item; any other number falls back to
// "Custom Color..." in UpdateChecks.
const QList<std::pair<QString, int>>& ColorItems()
{
    static const QList<std::pair<QString, int>> items{
        {QStringLiteral("Black"), 0},
        {QStringLiteral("White"), 0xFFFFFF},
        {QStringLiteral("Gray"), 0x808080},
        {QStringLiteral("Window Color"), ButtonFaceColorNumber},
        {QStringLiteral("Custom Color..."), CustomColorTag},
    };
    return items;
}

const QList<std::pair<QString, int>>& StyleItems()
{
    // The style codes are stored under "BackGroundStyle" and handed to each viewer unchanged.
    static const QList<std::pair<QString, int>> items{
        {QStringLiteral("Solid"), 0},           {QStringLiteral("Horizontal"), 1},
        {QStringLiteral("Vertical"), 2},        {QStringLiteral("Forward Diagonal"), 3},
        {QStringLiteral("Backward Diagonal"), 4}, {QStringLiteral("Cross"), 5},
        {QStringLiteral("Diagonal Cross"), 6},  {QStringLiteral("Chessboard"), 7},
        {QStringLiteral("Diagonals"), 8},       {QStringLiteral("Bevel Frame"), 9},
        {QStringLiteral("Shadow Frame"), 10},
    };
    return items;
}

// Fastest first, as the captions' "(Fastest)" and "(Slowest)" suggest.
const QList<std::pair<QString, int>>& FilterItems()
{
    // Each tag is the TResampleFilter value itself, the same form FFilter holds, so CheckTag can
    // compare FFilter with the tags directly.
    static const QList<std::pair<QString, int>> items{
        {QStringLiteral("None (Fastest)"), int(TResampleFilter::None)},
        {QStringLiteral("Nearest Neighbor"), int(TResampleFilter::NearestNeighbor)},
        {QStringLiteral("Fast Linear"), int(TResampleFilter::FastLinear)},
        {QStringLiteral("Linear"), int(TResampleFilter::Linear)},
        {QStringLiteral("Bilinear"), int(TResampleFilter::Bilinear)},
        {QStringLiteral("Triangle"), int(TResampleFilter::Triangle)},
        {QStringLiteral("Hermite"), int(TResampleFilter::Hermite)},
        {QStringLiteral("Bell"), int(TResampleFilter::Bell)},
        {QStringLiteral("BSpline"), int(TResampleFilter::BSpline)},
        {QStringLiteral("Lanczos3"), int(TResampleFilter::Lanczos3)},
        {QStringLiteral("Mitchell (Slowest)"), int(TResampleFilter::Mitchell)},
    };
    return items;
}

// In every group, checks the action whose data equals tag, otherwise the one equal to fallbackTag.
// If neither matches, nothing is set, and an exclusive group keeps its earlier check.
void CheckTag(const QList<QActionGroup*>& groups, int tag, int fallbackTag)
{
    for (QActionGroup* group : groups) {
        const QList<QAction*> actions = group->actions();
        auto match = std::find_if(actions.begin(), actions.end(), [tag](QAction* a) { return a->data().toInt() == tag; });
        if (match == actions.end())
            match = std::find_if(actions.begin(), actions.end(),
                                 [fallbackTag](QAction* a) { return a->data().toInt() == fallbackTag; });
        if (match != actions.end())
            (*match)->setChecked(true);
    }
}

} // namespace

TViewerAppearance::TViewerAppearance(TSettingsStore& settings, TColorChooser chooseColor, QObject* parent)
    : QObject(parent), FSettings(settings), FChooseColor(std::move(chooseColor))
{
    ReadSettings();
}

void TViewerAppearance::ReadSettings()
{
    FColorNumber = FSettings.ReadInt("BackGroundColor");
    FStyle = FSettings.ReadInt("BackGroundStyle");
    // Passed through ResampleFilterFromCode, as SetZoomFilter does, so FFilter always holds that
    // function's result.
    FFilter = int(ResampleFilterFromCode(FSettings.ReadInt("ZoomFilter")));
    FTransparency = FSettings.ReadBool("AlphaChannel");
    Apply();
}

void TViewerAppearance::WriteSettings() const
{
    FSettings.WriteInt("BackGroundColor", FColorNumber);
    FSettings.WriteInt("BackGroundStyle", FStyle);
    FSettings.WriteInt("ZoomFilter", FFilter);
    FSettings.WriteBool("AlphaChannel", FTransparency);
}

void TViewerAppearance::AddViewer(TImageView* viewer)
{
    FViewers << viewer;
    // Apply sends every value to all viewers again, the new one included, and refreshes the
    // checks.
    Apply();
}

void TViewerAppearance::AddMagnifier(TImageView* magnifier)
{
    FMagnifiers << magnifier;
    Apply();
}

void TViewerAppearance::SetHintLabel(QLabel* label)
{
    FHintLabel = label;
    Apply();
}

QActionGroup* TViewerAppearance::NewGroup(QMenu* menu, const QList<std::pair<QString, int>>& items, const char* kind,
                                          const std::function<void(int)>& handler)
{
    // The menu becomes the group's parent, so the group is deleted with the menu.
    auto* group = new QActionGroup(menu);
    for (const auto& [caption, tag] : items) {
        QAction* action = menu->addAction(caption);
        // The kind and the caption are joined: "Color" and "Black" give "ColorBlack".
        action->setObjectName(QString::fromLatin1(kind) + caption);
        action->setCheckable(true);
        action->setData(tag);
        group->addAction(action);
        // triggered, not toggled: choosing "Custom Color..." again must open the dialog again.
        connect(action, &QAction::triggered, this, [handler, tag] { handler(tag); });
    }
    return group;
}

void TViewerAppearance::AddBackgroundColorItems(QMenu* menu)
{
    if (!menu)
        return;
    // "Custom Color..." opens the chooser; for every other item the tag is the colour number to
    // set.
    FColorGroups << NewGroup(menu, ColorItems(), "Color", [this](int tag) {
        if (tag == CustomColorTag)
            ChooseCustomColor();
        else
            SetBackgroundColor(tag);
    });
    UpdateChecks();
}

void TViewerAppearance::AddBackgroundStyleItems(QMenu* menu)
{
    if (!menu)
        return;
    FStyleGroups << NewGroup(menu, StyleItems(), "Style", [this](int tag) { SetBackgroundStyle(tag); });
    UpdateChecks();
}

void TViewerAppearance::AddZoomFilterItems(QMenu* menu)
{
    if (!menu)
        return;
    FFilterGroups << NewGroup(menu, FilterItems(), "Filter", [this](int tag) { SetZoomFilter(tag); });
    UpdateChecks();
}

void TViewerAppearance::AddTransparencyItem(QMenu* menu)
{
    if (!menu)
        return;
    QAction* item = menu->addAction(QStringLiteral("Enable Transparency"));
    item->setObjectName(QStringLiteral("EnableTransparency"));
    item->setCheckable(true);
    // triggered carries the item's new checked state, so toggling the item sets transparency to
    // that state.
    connect(item, &QAction::triggered, this, [this](bool on) { SetTransparency(on); });
    FTransparencyItems << item;
    UpdateChecks();
}

void TViewerAppearance::SetBackgroundColor(qint32 colorNumber)
{
    FColorNumber = colorNumber;
    Apply();
}

void TViewerAppearance::SetBackgroundStyle(int style)
{
    FStyle = style;
    Apply();
}

void TViewerAppearance::SetZoomFilter(int filterCode)
{
    FFilter = int(ResampleFilterFromCode(filterCode));
    Apply();
}

void TViewerAppearance::SetTransparency(bool on)
{
    FTransparency = on;
    Apply();
}

void TViewerAppearance::ChooseCustomColor()
{
    // The chooser is preset with the colour the current number stands for, including the window
    // colour.
    if (const std::optional<QColor> chosen = FChooseColor(ColorFromNumber(FColorNumber)))
        SetBackgroundColor(NumberFromColor(*chosen));
    else
        UpdateChecks(); // the group checked "Custom Color..." already; put the mark back
}

void TViewerAppearance::Apply()
{
    const QColor background = ColorFromNumber(FColorNumber);
    for (TImageView* viewer : FViewers) {
        viewer->SetBackgroundColor(background);
        viewer->SetBackgroundStyle(FStyle);
        viewer->SetZoomFilter(TResampleFilter(FFilter));
        viewer->SetShowsAlpha(FTransparency);
    }
    for (TImageView* magnifier : FMagnifiers) {
        magnifier->SetZoomFilter(TResampleFilter(FFilter));
        magnifier->SetShowsAlpha(FTransparency);
    }
    if (FHintLabel) {
        // Compared as a colour, so any number that gives black gets white text. For example, 0
        // gives "color: white; background: black", and 0x808080 gives black text on "#808080".
        const bool black = background == QColor(Qt::black);
        FHintLabel->setStyleSheet(black ? QStringLiteral("color: white; background: black")
                                        : QStringLiteral("color: black; background: %1").arg(background.name()));
    }
    UpdateChecks();
}

void TViewerAppearance::UpdateChecks()
{
    CheckTag(FColorGroups, FColorNumber, CustomColorTag);
    // No style item carries -2, so an unknown style leaves the style groups as they were.
    CheckTag(FStyleGroups, FStyle, -2);
    CheckTag(FFilterGroups, FFilter, -2);
    for (QAction* item : FTransparencyItems)
        item->setChecked(FTransparency);
}

} // namespace orv
