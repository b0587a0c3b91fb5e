/*
 * Lays out tool buttons in square cells. AddGroup takes the buttons as children and calls Arrange,
 * and resizeEvent calls Arrange again. Arrange fills each group row by row across as many columns
 * as the width holds and records the y of a separator between consecutive groups. paintEvent draws
 * each separator as a dark line over a light one.
 */
#include "widgets/cursorpanel.h"

#include "widgets/controlroutines.h"

#include <QAbstractButton>
#include <QPainter>

#include <algorithm>

namespace orv {

namespace {

constexpr int LineGap = 6;  // from a group's last row down to its separator line
constexpr int GroupGap = 5; // from the line down to the next group

} // namespace

TCursorPanel::TCursorPanel(QWidget* parent) : QWidget(parent)
{
    // 117 pixels at 96 dpi is five cells of 23 with two pixels to spare.
    setMinimumWidth(CellSize());
    setMaximumWidth(MaximumPanelWidth());
}

int TCursorPanel::CellSize() const
{
    return ScaleToScreen(this, 23);
}

int TCursorPanel::MaximumPanelWidth() const
{
    return ScaleToScreen(this, 117);
}

int TCursorPanel::Columns() const
{
    // The division truncates: a width of 70 with 23-pixel cells gives 3 columns. A width below one
    // cell still gives 1.
    return std::max(1, width() / CellSize());
}

QSize TCursorPanel::sizeHint() const
{
    return QSize(ScaleToScreen(this, 25), CellSize() * 8);
}

QSize TCursorPanel::minimumSizeHint() const
{
    return QSize(CellSize(), 0);
}

void TCursorPanel::AddGroup(const QList<QAbstractButton*>& buttons)
{
    for (QAbstractButton* button : buttons)
        button->setParent(this);
    FGroups.append(buttons);
    Arrange();
}

void TCursorPanel::Arrange()
{
    const int cell = CellSize();
    const int columns = Columns();
    FLines.clear();
    int top = 0;
    for (qsizetype group = 0; group < FGroups.size(); ++group) {
        const QList<QAbstractButton*>& buttons = FGroups[group];
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            buttons[i]->setGeometry(int(i % columns) * cell, top + int(i / columns) * cell, cell, cell);
            buttons[i]->show();
        }
        // The division rounds up: 7 buttons in 3 columns take 3 rows. An empty group takes 0 rows.
        const int rows = int((buttons.size() + columns - 1) / columns);
        // No line follows the last group. With 3 rows of 23 pixels from top 0, the line lies at 75
        // and the next group starts at 80.
        if (group + 1 < FGroups.size()) {
            FLines.append(top + rows * cell + LineGap);
            top = FLines.last() + GroupGap;
        }
    }
    update();
}

void TCursorPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Arrange();
}

void TCursorPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The lines span only the columns in use, not the whole panel width.
    const int right = Columns() * CellSize();
    for (int y : FLines) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(0, y, right - 1, y);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(0, y + 1, right - 1, y + 1);
    }
}

} // namespace orv
