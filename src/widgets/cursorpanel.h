#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace orv {

/// The cursor tool bar: tool buttons in groups, laid out in a grid of square cells as many
/// columns wide as the panel holds. Each group starts on a new row, with a line between groups.
class TCursorPanel : public QWidget {
    Q_OBJECT

public:
    explicit TCursorPanel(QWidget* parent = nullptr);

    void AddGroup(const QList<QAbstractButton*>& buttons);
    /// The side of a cell: 23 pixels at 96 pixels per inch.
    int CellSize() const;
    /// How many columns the width holds, at least one.
    int Columns() const;
    /// The widest the panel may be dragged: five columns.
    int MaximumPanelWidth() const;
    /// Where the separator lines lie (y), top to bottom.
    QList<int> SeparatorLines() const { return FLines; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Arrange();

    QList<QList<QAbstractButton*>> FGroups;
    QList<int> FLines;
};

} // namespace orv
