/*
 * Draws a horizontally scrolled row of square thumbnail cells on black and keeps their images in a
 * cost-limited cache keyed by path. Item edits rebuild the path index and highlight mask, then
 * CellsChanged repaints and asks for loading. Scrolling, resizing, showing and painting a missing
 * cell also go through ScheduleLoad, which folds into one posted LoadVisible that hands the cells
 * in and near sight to the loader. OnLoaded stores results and drops those for an old size or a
 * path no longer listed. Clicks and moves are passed on as signals; highlighting, keyboard focus
 * and hints are kept here.
 */
#include "widgets/thumbnailstrip.h"

#include "widgets/filmstriproutines.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace orv {

namespace {

// paintEvent insets the frame by 1.5, half of this width.
constexpr int SelectionFrameWidth = 3;
const QColor SelectionColor(192, 192, 192);
// What a failed file costs in the cache, so a folder of broken files still ages out.
constexpr int BrokenCost = 256;

// A grey sheet at most 48 pixels high and three quarters as wide, centred in box, with a red
// zigzag across it; under 6 pixels nothing is drawn. A 100x80 box gives side 48 and a 36x48 sheet.
void DrawBrokenPicture(QPainter& painter, const QRect& box)
{
    const int side = std::min({box.width(), box.height(), 48});
    if (side < 6)
        return;
    const int sheetWidth = side * 3 / 4;
    const QRect sheet(box.center().x() - sheetWidth / 2, box.center().y() - side / 2, sheetWidth, side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(QColor(224, 224, 224));
    // Shrunk by one so that the one-pixel outline stays within the sheet's width and height.
    painter.drawRect(sheet.adjusted(0, 0, -1, -1));
    // A torn line across the sheet.
    QPolygon tear;
    const int steps = 6;
    // Seven points across the width, alternating side/10 below and above the centre line; for side
    // 48 that is 4 pixels each way, with a 3-pixel pen.
    for (int i = 0; i <= steps; ++i)
        tear << QPoint(sheet.left() + sheet.width() * i / steps, sheet.center().y() + ((i % 2) ? -side / 10 : side / 10));
    painter.setPen(QPen(QColor(200, 0, 0), std::max(1, side / 16)));
    painter.drawPolyline(tear);
    painter.restore();
}

} // namespace

TThumbnailStrip::TThumbnailStrip(QWidget* parent) : QWidget(parent)
{
    // Declared opaque because paintEvent fills the whole exposed rectangle black first; mouse
    // tracking feeds UpdateHint on moves with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    FCache.setMaxCost(FBudget);
    connect(&FLoader, &TThumbnailLoader::Loaded, this, &TThumbnailStrip::OnLoaded);
}

TThumbnailStrip::~TThumbnailStrip() = default;

void TThumbnailStrip::SetItems(const QList<TThumbnailItem>& items)
{
    // Highlight and focus are cleared, since old indexes mean nothing in the new list.
    FItems = items;
    FHighlighted.clear();
    FFocus = -1;
    ItemsChanged();
}

void TThumbnailStrip::InsertItem(int index, const TThumbnailItem& item)
{
    index = std::clamp(index, 0, Count());
    if (index == Count()) {
        // A web folder grows at its end a picture at a time: the indexes of the others stand, and
        // rebuilding them for each arrival would make a long crawl quadratic.
        FItems.append(item);
        // As in ItemsChanged, a path listed twice maps to its later index, because insert replaces
        // the value.
        FIndexOfPath.insert(item.Path, index);
        FHighlightMask.push_back(false);
        CellsChanged();
        return;
    }
    FItems.insert(index, item);
    // Highlighted and focused indexes at or after the insertion point move up by one so they stay
    // on the same items.
    for (int& highlighted : FHighlighted)
        if (highlighted >= index)
            ++highlighted;
    if (FFocus >= index)
        ++FFocus;
    ItemsChanged();
}

void TThumbnailStrip::RemoveItem(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.removeAt(index);
    // The removed index leaves the highlight and later ones move down; highlighted 2 and 5,
    // removing 2, leaves 4, which becomes the focus.
    FHighlighted.removeAll(index);
    for (int& highlighted : FHighlighted)
        if (highlighted > index)
            --highlighted;
    FFocus = FHighlighted.isEmpty() ? -1 : FHighlighted.last();
    ItemsChanged();
}

void TThumbnailStrip::SetCaption(int index, const QString& caption)
{
    if (index < 0 || index >= Count())
        return;
    FItems[index].Caption = caption;
    update(CellRect(index));
}

void TThumbnailStrip::ReloadThumbnail(int index)
{
    if (index < 0 || index >= Count())
        return;
    const QString& path = FItems.at(index).Path;
    // Dropping the cached image makes the next LoadVisible request it; Invalidate makes the loader
    // discard any result already being made and build the next one from the file.
    FCache.remove(path);
    FLoader.Invalidate(path);
    update(CellRect(index));
    ScheduleLoad();
}

void TThumbnailStrip::ItemsChanged()
{
    // Every index in FHighlighted must already lie within the list, because the mask below is
    // indexed without a check.
    FIndexOfPath.clear();
    FIndexOfPath.reserve(FItems.size());
    for (int i = 0; i < Count(); ++i)
        FIndexOfPath.insert(FItems.at(i).Path, i);
    FHighlightMask.assign(FItems.size(), false);
    for (const int index : std::as_const(FHighlighted))
        FHighlightMask[index] = true;
    CellsChanged();
}

void TThumbnailStrip::CellsChanged()
{
    // Clearing both makes the next pointer move look the hint up afresh, even at the same x.
    FHintIndex = -1;
    FLastHintX = -1;
    ClampViewX();
    update();
    ScheduleLoad();
}

void TThumbnailStrip::SetCaptionsVisible(bool visible)
{
    if (FCaptionsVisible == visible)
        return;
    FCaptionsVisible = visible;
    update();
}

void TThumbnailStrip::SetThumbnailSize(int size)
{
    size = std::max(size, 1);
    if (size == FSize)
        return;
    // With Smaller, broken entries, entries that already hold the whole picture, and those at
    // least size wide or high stay; at size 200 a 160x120 entry of a 1000x750 picture goes.
    switch (ThumbnailDiscardFor(size, FSize, FLargestSize)) {
    case TThumbnailDiscard::All:
        FCache.clear();
        break;
    case TThumbnailDiscard::Smaller:
        // keys() returns a copy of the list, so removing entries inside the loop is allowed.
        for (const QString& path : FCache.keys()) {
            const TStored* stored = FCache.object(path);
            // A thumbnail that already holds the whole picture cannot get sharper.
            const bool whole = stored->OriginalSize.isValid() && stored->Image.width() >= stored->OriginalSize.width()
                && stored->Image.height() >= stored->OriginalSize.height();
            if (!stored->Broken && !whole && stored->Image.width() < size && stored->Image.height() < size)
                FCache.remove(path);
        }
        break;
    case TThumbnailDiscard::None:
        break;
    }
    FSize = size;
    ClampViewX();
    update();
    ScheduleLoad();
}

void TThumbnailStrip::SetHighlighted(const QList<int>& indexes)
{
    // Select All in a large folder passes every index: a mask keeps this linear.
    std::vector<bool> mask(FItems.size(), false);
    QList<int> kept;
    kept.reserve(indexes.size());
    for (const int index : indexes)
        if (index >= 0 && index < Count() && !mask[index]) {
            mask[index] = true;
            kept.append(index);
        }
    // Nothing is emitted here; an identical list in the same order does not even repaint.
    if (kept == FHighlighted)
        return;
    FHighlighted = kept;
    FHighlightMask = std::move(mask);
    FFocus = kept.isEmpty() ? -1 : kept.last();
    update();
}

void TThumbnailStrip::SetViewX(int viewX)
{
    viewX = std::clamp(viewX, 0, MaxViewX());
    if (viewX == FViewX)
        return;
    FViewX = viewX;
    // The content under the pointer has moved, so the next move must look up the hint again.
    FLastHintX = -1;
    update();
    ScheduleLoad();
    emit ViewXChanged(FViewX);
}

void TThumbnailStrip::ClampViewX()
{
    // Repaint and loading are left to the callers, which all request them after this.
    const int clamped = std::clamp(FViewX, 0, MaxViewX());
    if (clamped != FViewX) {
        FViewX = clamped;
        emit ViewXChanged(FViewX);
    }
}

int TThumbnailStrip::MaxViewX() const
{
    // Zero when all cells fit, so the view cannot scroll past either end.
    return std::max(0, ContentWidth() - ClientWidth());
}

int TThumbnailStrip::ContentWidth() const
{
    // One gap before the first cell and one after each: n cells of size s with gap g take g + n(s
    // + g).
    return FItems.isEmpty() ? 0 : FilmHorizontalGap + Count() * (FSize + FilmHorizontalGap);
}

int TThumbnailStrip::CellLeft(int index) const
{
    return FilmHorizontalGap + index * (FSize + FilmHorizontalGap);
}

int TThumbnailStrip::IndexAt(const QPoint& point) const
{
    // x is measured from the first cell's left edge in content coordinates. With size 100 and a
    // gap of 10, x 205 is cell 1 at offset 95, while x 105 falls in the gap after cell 0 and gives
    // -1.
    const int x = point.x() + FViewX - FilmHorizontalGap;
    if (x < 0 || point.y() < FilmVerticalGap || point.y() >= FilmVerticalGap + FSize)
        return -1;
    const int index = x / (FSize + FilmHorizontalGap);
    if (index >= Count() || x - index * (FSize + FilmHorizontalGap) >= FSize)
        return -1;
    return index;
}

QRect TThumbnailStrip::CellRect(int index) const
{
    return QRect(CellLeft(index) - FViewX, FilmVerticalGap, FSize, FSize);
}

QRect TThumbnailStrip::PictureBox(const QRect& cell) const
{
    // The caption takes the font height plus 2 at the bottom, but only when captions are shown and
    // the cell is taller than that.
    const int captionHeight = fontMetrics().height() + 2;
    if (!FCaptionsVisible || captionHeight >= cell.height())
        return cell;
    return cell.adjusted(0, 0, 0, -captionHeight);
}

void TThumbnailStrip::FirstAndLastVisible(int& first, int& last) const
{
    const int pitch = FSize + FilmHorizontalGap;
    // For first, the max catches a view that starts inside the leading gap; last can be a cell
    // just past the right edge, which paintEvent skips by its rectangle.
    first = std::max(0, (FViewX - FilmHorizontalGap) / pitch);
    last = std::min(Count() - 1, (FViewX + ClientWidth()) / pitch);
}

TThumbnailStrip::TThumbnailState TThumbnailStrip::ThumbnailState(int index) const
{
    // Out of range, and not in the cache (never loaded or evicted by the budget), both read as
    // Waiting.
    if (index < 0 || index >= Count())
        return TThumbnailState::Waiting;
    const TStored* stored = FCache.object(FItems.at(index).Path);
    if (!stored)
        return TThumbnailState::Waiting;
    return stored->Broken ? TThumbnailState::Broken : TThumbnailState::Ready;
}

QImage TThumbnailStrip::Thumbnail(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    const TStored* stored = FCache.object(FItems.at(index).Path);
    // A broken entry is stored with a null image, so this is null for it as well.
    return stored ? stored->Image : QImage();
}

QImage TThumbnailStrip::BrokenThumbnail(int size)
{
    // A black square of at least one pixel with the broken sheet drawn in its centre.
    QImage image(std::max(size, 1), std::max(size, 1), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    DrawBrokenPicture(painter, image.rect());
    return image;
}

void TThumbnailStrip::SetHintProvider(std::function<TThumbnailHint(int)> provider)
{
    FHintProvider = std::move(provider);
    // Resetting the hint state makes the next move ask the new provider.
    FHintIndex = -1;
    FLastHintX = -1;
}

void TThumbnailStrip::SetCacheBudget(qint64 bytes)
{
    // LoadVisible can still raise the cache's maximum above this budget to fit the cells it wants.
    FBudget = std::max<qint64>(bytes, 0);
    FCache.setMaxCost(FBudget);
    ScheduleLoad();
}

void TThumbnailStrip::ScheduleLoad()
{
    // The flag folds any number of requests before the posted call runs into a single LoadVisible.
    if (FLoadScheduled)
        return;
    FLoadScheduled = true;
    // A posted call, not a zero timer: it runs before work posted after it (the picture a folder
    // opens with), so the workers start on the cells in sight while that runs.
    QMetaObject::invokeMethod(this, [this] { LoadPending(); }, Qt::QueuedConnection);
}

void TThumbnailStrip::LoadPending()
{
    // LoadVisible clears the flag, so a run made before this posted call arrives makes it do
    // nothing.
    if (FLoadScheduled)
        LoadVisible();
}

void TThumbnailStrip::LoadVisible()
{
    FLoadScheduled = false;
    if (!isVisible() || FItems.isEmpty()) {
        // An empty queue drops requests that have not started; those already running still
        // deliver.
        FLoader.SetQueue({});
        return;
    }
    int first = 0;
    int last = 0;
    FirstAndLastVisible(first, last);
    // The cells in sight first, then half a view ahead on either side, nearest first.
    const int ahead = std::max(2, (last - first + 1) / 2);
    QList<int> wanted;
    for (int i = first; i <= last; ++i)
        wanted.append(i);
    for (int step = 1; step <= ahead; ++step) {
        if (last + step < Count())
            wanted.append(last + step);
        if (first - step >= 0)
            wanted.append(first - step);
    }
    // The budget never pushes out what is in sight, or the cells would keep reloading each other.
    const qint64 cellBytes = qint64(FSize) * FSize * 4;
    FCache.setMaxCost(std::max(FBudget, (wanted.size() + 1) * cellBytes));
    QList<TThumbnailRequest> requests;
    for (const int index : wanted) {
        const QString& path = FItems.at(index).Path;
        // Broken entries are stored too, so a failed file is not requested again until it is
        // reloaded or evicted.
        if (!FCache.object(path))
            requests.append(TThumbnailRequest{path, FSize});
    }
    FLoader.SetQueue(requests);
}

void TThumbnailStrip::OnLoaded(const QString& path, int size, const QImage& image, bool failed, const QSize& originalSize)
{
    // A result for an older size, or for a path removed meanwhile, is dropped.
    const int index = FIndexOfPath.value(path, -1);
    if (size != FSize || index < 0)
        return;
    auto* stored = new TStored{failed ? QImage() : image, originalSize, failed};
    // A broken entry costs BrokenCost; an image costs its bytes, but never less than BrokenCost.
    FCache.insert(path, stored, failed ? BrokenCost : std::max<qint64>(image.sizeInBytes(), BrokenCost));
    update(CellRect(index));
    emit ThumbnailReady(index);
}

void TThumbnailStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Needed because the widget is marked opaque: nothing else clears what the cells leave
    // uncovered.
    painter.fillRect(event->rect(), Qt::black);
    if (FItems.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int first = 0;
    int last = 0;
    FirstAndLastVisible(first, last);
    bool missing = false;
    for (int i = first; i <= last; ++i) {
        const QRect cell = CellRect(i);
        if (!cell.intersects(event->rect()))
            continue;
        const QRect box = PictureBox(cell);
        const TStored* stored = FCache.object(FItems.at(i).Path);
        if (!stored) {
            // Set when a cell is not cached, such as one evicted after its load; loading is asked
            // for once, after the loop.
            missing = true;
        } else if (stored->Broken) {
            DrawBrokenPicture(painter, box);
        } else if (!stored->Image.isNull()) {
            // Stored thumbnails are drawn at most at their own size, centred in the box.
            const QSize drawn = stored->Image.size().boundedTo(box.size()) == stored->Image.size()
                ? stored->Image.size()
                : stored->Image.size().scaled(box.size(), Qt::KeepAspectRatio);
            const QRect target(box.left() + (box.width() - drawn.width()) / 2, box.top() + (box.height() - drawn.height()) / 2,
                drawn.width(), drawn.height());
            painter.drawImage(target, stored->Image);
        }
        if (FCaptionsVisible && box != cell) {
            // The caption takes the strip from just below the picture box to the bottom of the
            // cell.
            const QRect captionRect(cell.left(), box.bottom() + 1, cell.width(), cell.bottom() - box.bottom());
            painter.setPen(Qt::white);
            painter.drawText(captionRect, Qt::AlignCenter,
                fontMetrics().elidedText(FItems.at(i).Caption, Qt::ElideRight, cell.width()));
        }
        // The mask has one entry per item, kept in step by ItemsChanged, InsertItem and
        // SetHighlighted.
        if (FHighlightMask[i]) {
            painter.setPen(QPen(SelectionColor, SelectionFrameWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.setBrush(Qt::NoBrush);
            // The pen straddles the path: inset by half the width keeps the frame inside the cell.
            painter.drawRect(QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }
    if (missing)
        ScheduleLoad();
}

void TThumbnailStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width changes MaxViewX and the range of cells in sight.
    ClampViewX();
    ScheduleLoad();
}

void TThumbnailStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ScheduleLoad();
}

void TThumbnailStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // A gap or empty area is reported as index -1; what a press does is left to the receiver.
    emit ItemPressed(IndexAt(position), event->button(), event->modifiers(), position);
}

void TThumbnailStrip::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    emit ItemReleased(IndexAt(position), event->button(), event->modifiers(), position);
}

void TThumbnailStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    UpdateHint(position, event->globalPosition().toPoint());
    emit PointerMoved(position, event->modifiers());
}

void TThumbnailStrip::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Forgetting the x makes re-entering at the same column look the hint up again.
    FLastHintX = -1;
    if (!FHint.IsEmpty()) {
        FHint = {};
        FHintIndex = -1;
        emit HintChanged(QString());
    }
    emit PointerLeft();
}

void TThumbnailStrip::UpdateHint(const QPoint& position, const QPoint& globalPosition)
{
    // Only a move along the strip can reach another thumbnail.
    if (position.x() == FLastHintX)
        return;
    FLastHintX = position.x();
    const int index = IndexAt(position);
    const TThumbnailHint hint = (index >= 0 && FHintProvider) ? FHintProvider(index) : TThumbnailHint();
    // The same hint on the same cell leaves the tooltip as it is and emits nothing.
    if (hint == FHint && index == FHintIndex)
        return;
    FHint = hint;
    FHintIndex = index;
    if (FHint.Tooltip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPosition, FHint.Tooltip, this, CellRect(index));
    emit HintChanged(FHint.LongHint);
}

bool TThumbnailStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The hint is shown by the pointer moves; this only brings back one that timed out.
        auto* help = static_cast<QHelpEvent*>(event);
        if (FHint.Tooltip.isEmpty() || IndexAt(help->pos()) != FHintIndex)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), FHint.Tooltip, this, CellRect(FHintIndex));
        // Returning true keeps QWidget's own tooltip handling out.
        return true;
    }
    return QWidget::event(event);
}

void TThumbnailStrip::keyPressEvent(QKeyEvent* event)
{
    // With no items the keys go to the default handling.
    if (FItems.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With no focus, Left, Up and Right all reach index 0: from is -1, so from + 1 is 0.
    const int from = FFocus < 0 ? -1 : FFocus;
    int to = from;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        to = from < 0 ? 0 : from - 1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        to = from + 1;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = Count() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Clamping keeps Left at the first cell and Right at the last; holding Shift extends the
    // selection instead of replacing it.
    MoveFocusTo(std::clamp(to, 0, Count() - 1), event->modifiers() & Qt::ShiftModifier);
}

void TThumbnailStrip::MoveFocusTo(int index, bool extend)
{
    QList<int> selection;
    // When extending, the anchor is the first highlighted index: highlighted 3 and 4 with
    // Shift+Right gives 3, 4, 5, and Shift+Left from 3 alone gives 3, 2, in that order.
    const int anchor = (extend && !FHighlighted.isEmpty()) ? FHighlighted.first() : index;
    const int direction = index >= anchor ? 1 : -1;
    for (int i = anchor; i != index + direction; i += direction)
        selection.append(i);
    const int cellX = CellLeft(index);
    // The view is moved before the comparison, so a key that leaves the selection unchanged still
    // brings the focused cell into sight.
    SetViewX(ScrollIntoView(cellX, FViewX, ClientWidth(), FSize, false));
    if (selection == FHighlighted)
        return;
    // SetHighlighted puts the focus on the last index, which is always the target cell here.
    SetHighlighted(selection);
    emit KeyboardSelectionChanged(FHighlighted);
}

} // namespace orv
