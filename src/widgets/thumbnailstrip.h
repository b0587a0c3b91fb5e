#pragma once

#include "widgets/thumbnailhint.h"
#include "widgets/thumbnailloader.h"

#include <QCache>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace orv {

/// One cell of the strip: the picture file its thumbnail is made from, and the caption under it.
struct TThumbnailItem {
    QString Path;
    QString Caption;
};

/// One row of square thumbnails on black, as the docked folder view shows its pictures. It shows
/// the items it is given, in their order, and knows nothing of folders. Thumbnails are made in the
/// background, only for the cells in sight and a few ahead, and kept in a memory budget, so a
/// folder of any size costs the same. The strip never selects on a mouse click: it reports presses
/// and moves, and its owner decides; only the keyboard moves the selection itself. It has no
/// scroll bars: the owner scrolls it through ViewX.
class TThumbnailStrip : public QWidget {
    Q_OBJECT

public:
    enum class TThumbnailState { Waiting, Ready, Broken };

    explicit TThumbnailStrip(QWidget* parent = nullptr);
    ~TThumbnailStrip() override;

    /// Replaces the items. Thumbnails already made for paths that stay are kept, so a new order
    /// costs nothing. The highlight is cleared.
    void SetItems(const QList<TThumbnailItem>& items);
    const QList<TThumbnailItem>& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    void InsertItem(int index, const TThumbnailItem& item);
    void RemoveItem(int index);
    void SetCaption(int index, const QString& caption);
    /// Makes the item's thumbnail again, for a file that changed.
    void ReloadThumbnail(int index);

    /// Captions take a line under the thumbnails when shown; without them the pictures use the
    /// whole cell.
    bool CaptionsVisible() const { return FCaptionsVisible; }
    void SetCaptionsVisible(bool visible);

    /// The side of the square cells. A shrink of more than 200 below the largest size so far
    /// discards every thumbnail; growth discards those that would now look blurred.
    int ThumbnailSize() const { return FSize; }
    void SetThumbnailSize(int size);

    /// Highlights the items at indexes, the last one being the focused one.
    void SetHighlighted(const QList<int>& indexes);
    const QList<int>& Highlighted() const { return FHighlighted; }
    int FocusIndex() const { return FFocus; }

    /// The horizontal scroll offset in pixels, kept within 0..MaxViewX().
    int ViewX() const { return FViewX; }
    void SetViewX(int viewX);
    int MaxViewX() const;
    int ContentWidth() const;
    int ClientWidth() const { return width(); }

    /// The left edge of the item's cell in content coordinates (add -ViewX for the widget's).
    int CellLeft(int index) const;
    /// The item whose cell holds point (widget coordinates), or -1.
    int IndexAt(const QPoint& point) const;

    TThumbnailState ThumbnailState(int index) const;
    /// The item's stored thumbnail, null until made or when its file could not be read.
    QImage Thumbnail(int index) const;
    /// The picture drawn for a file that could not be read, fitting a square of side size.
    static QImage BrokenThumbnail(int size);

    /// The owner's hint for an item: the tooltip and the long hint for the status bar.
    void SetHintProvider(std::function<TThumbnailHint(int)> provider);

    /// The memory that stored thumbnails may take; the cells in sight are kept even beyond it.
    qint64 CacheBudget() const { return FBudget; }
    void SetCacheBudget(qint64 bytes);
    qint64 CachedBytes() const { return FCache.totalCost(); }
    /// Thumbnails asked for and not yet delivered, and cache entries still to be written.
    int PendingLoads() const { return FLoader.PendingCount(); }
    /// Thumbnails asked for and not yet delivered.
    int PendingRequests() const { return FLoader.PendingRequests(); }
    /// Whether the thumbnails come from and go to the desktop's thumbnail cache (the default).
    void SetUsesThumbnailCache(bool uses) { FLoader.SetUsesCache(uses); }
    /// Asks now for the thumbnails that changes of items or position left to ask for, instead of
    /// at the next turn of the event loop: for an owner about to keep this thread busy (a picture
    /// decoded for the viewer), so the workers make them meanwhile.
    void LoadPending();

signals:
    /// A mouse button went down or up over the strip, on the item at index or on no item (-1).
    void ItemPressed(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);
    void ItemReleased(int index, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position);
    void PointerMoved(const QPoint& position, Qt::KeyboardModifiers modifiers);
    void PointerLeft();
    /// The keyboard moved the selection; indexes in order, the last one focused.
    void KeyboardSelectionChanged(const QList<int>& indexes);
    void ViewXChanged(int viewX);
    void ThumbnailReady(int index);
    /// The long hint of the item under the pointer changed (empty over no item).
    void HintChanged(const QString& longHint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct TStored {
        QImage Image;
        QSize OriginalSize;
        bool Broken = false;
    };

    void ItemsChanged();
    void CellsChanged(); ///< what follows any change of the items, once their indexes are right
    void ClampViewX();
    QRect CellRect(int index) const;
    QRect PictureBox(const QRect& cell) const;
    void FirstAndLastVisible(int& first, int& last) const;
    void ScheduleLoad();
    void LoadVisible();
    void OnLoaded(const QString& path, int size, const QImage& image, bool failed, const QSize& originalSize);
    void UpdateHint(const QPoint& position, const QPoint& globalPosition);
    void MoveFocusTo(int index, bool extend);

    QList<TThumbnailItem> FItems;
    QHash<QString, int> FIndexOfPath;
    QList<int> FHighlighted;
    std::vector<bool> FHighlightMask; // by index
    int FFocus = -1;
    int FSize = 96;
    int FLargestSize = 96;
    int FViewX = 0;
    bool FCaptionsVisible = false;

    QCache<QString, TStored> FCache;
    qint64 FBudget = 48 * 1024 * 1024;
    TThumbnailLoader FLoader;
    bool FLoadScheduled = false;

    std::function<TThumbnailHint(int)> FHintProvider;
    TThumbnailHint FHint;
    int FHintIndex = -1;
    int FLastHintX = -1;
};

} // namespace orv
