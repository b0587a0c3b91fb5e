#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;

namespace orv {

class TImageView;
class TSettingsStore;

/// The viewer's background colour and style, zoom filter and transparency display. Each command
/// exists in the main menu and in the viewer's context menu; every copy of an item shares one
/// handler and the check marks of all copies always agree. Applies to every viewer it was given
/// (the main viewer and the magnifier).
class TViewerAppearance : public QObject {
    Q_OBJECT

public:
    /// Asks for a custom colour, preset with the current one; none when cancelled.
    using TColorChooser = std::function<std::optional<QColor>(const QColor& current)>;

    TViewerAppearance(TSettingsStore& settings, TColorChooser chooseColor, QObject* parent = nullptr);

    /// Reads "BackGroundColor", "BackGroundStyle", "ZoomFilter" and "AlphaChannel".
    void ReadSettings();
    void WriteSettings() const;

    /// A viewer that follows every appearance value; applied at once.
    void AddViewer(TImageView* viewer);
    /// The magnifier follows the zoom filter and the transparency only: its background is the
    /// main viewer's, painted into its bitmap.
    void AddMagnifier(TImageView* magnifier);
    /// The empty viewer's hint: white on black, black on any other background.
    void SetHintLabel(QLabel* label);

    /// Fills one copy of each menu (either may be null).
    void AddBackgroundColorItems(QMenu* menu);
    void AddBackgroundStyleItems(QMenu* menu);
    void AddZoomFilterItems(QMenu* menu);
    /// "Enable Transparency" for a menu.
    void AddTransparencyItem(QMenu* menu);

    /// Stored colour number: 0x00BBGGRR or 0x8000000F for the window colour.
    qint32 BackgroundColorNumber() const { return FColorNumber; }
    int BackgroundStyle() const { return FStyle; }
    int ZoomFilter() const { return FFilter; }
    bool Transparency() const { return FTransparency; }

    void SetBackgroundColor(qint32 colorNumber);
    void SetBackgroundStyle(int style);
    void SetZoomFilter(int filterCode);
    void SetTransparency(bool on);
    /// "Custom Color...": the colour dialog, preset with the current colour.
    void ChooseCustomColor();

private:
    QActionGroup* NewGroup(QMenu* menu, const QList<std::pair<QString, int>>& items, const char* kind,
                           const std::function<void(int)>& handler);
    void Apply();
    void UpdateChecks();

    TSettingsStore& FSettings;
    TColorChooser FChooseColor;
    QList<TImageView*> FViewers;
    QList<TImageView*> FMagnifiers;
    QLabel* FHintLabel = nullptr;
    QList<QActionGroup*> FColorGroups;
    QList<QActionGroup*> FStyleGroups;
    QList<QActionGroup*> FFilterGroups;
    QList<QAction*> FTransparencyItems;
    qint32 FColorNumber = 0;
    int FStyle = 0;
    int FFilter = 0;
    bool FTransparency = true;
};

} // namespace orv
