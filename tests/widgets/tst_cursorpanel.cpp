/*
 * Checks how the cursor panel arranges groups of square buttons into columns according to its
 * width. Each test builds a new panel with three groups of five, five and three tool buttons,
 * keeps the groups so their geometry can be compared, and shows the panel so resizes reach its
 * layout. The expected positions are worked out from CellSize, the number of rows above each group
 * and fixed gaps between groups.
 */
#include "widgets/cursorpanel.h"

#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace orv;

class TestCursorPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<TCursorPanel> FPanel;
    // The button groups in the order they were added to the panel.
    QList<QList<QAbstractButton*>> FGroups;

private slots:
    void init()
    {
        FPanel = std::make_unique<TCursorPanel>();
        FGroups.clear();
        for (int size : {5, 5, 3}) {
            QList<QAbstractButton*> group;
            for (int i = 0; i < size; ++i)
                group.append(new QToolButton(FPanel.get()));
            FPanel->AddGroup(group);
            FGroups.append(group);
        }
        FPanel->show(); // a hidden widget hears of its new size only when shown
    }

    void cleanup() { FPanel.reset(); }

    // groupTops counts the rows above each group: five buttons take 5 rows in one column, 3 rows
    // in two columns (5 / 2 rounded up) and 1 row in five columns.
    void ColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<int>>("groupTops"); // in cells and gaps: rows above each group
        QTest::newRow("one column") << 1 << 1 << QList<int>{0, 5, 10};
        QTest::newRow("two columns") << 2 << 2 << QList<int>{0, 3, 6};
        QTest::newRow("five columns") << 5 << 5 << QList<int>{0, 1, 2};
    }

    void ColumnsFollowTheWidth()
    {
        QFETCH(int, cells);
        QFETCH(int, columns);
        QFETCH(QList<int>, groupTops);
        const int cell = FPanel->CellSize();
        // Adding half a cell gives room for exactly cells columns but not one more.
        FPanel->resize(cells * cell + cell / 2, 400);
        QCOMPARE(FPanel->Columns(), columns);
        QList<int> lines;
        for (int group = 0; group < 3; ++group) {
            // Each group starts on a new row, 6 pixels down to its line and 5 more to the next group.
            const int top = groupTops[group] * cell + group * (6 + 5);
            for (int i = 0; i < FGroups[group].size(); ++i)
                QCOMPARE(FGroups[group][i]->geometry(),
                         QRect((i % columns) * cell, top + (i / columns) * cell, cell, cell));
            if (group < 2)
                lines.append(groupTops[group + 1] * cell + group * 11 + 6);
        }
        QCOMPARE(FPanel->SeparatorLines(), lines);
    }

    void PanelWidthStaysBetweenOneAndFiveColumns()
    {
        // A cell is 23 pixels at 96 dpi, scaled to the panel's resolution: at 144 dpi 34.5 rounds
        // to 35.
        QCOMPARE(FPanel->CellSize(), qRound(23 * FPanel->logicalDpiX() / 96.0));
        QCOMPARE(FPanel->minimumSizeHint().width(), FPanel->CellSize());
        QCOMPARE(FPanel->maximumWidth(), qRound(117 * FPanel->logicalDpiX() / 96.0));
        // A width far beyond the maximum is clamped to it, and the clamped width holds five
        // columns.
        FPanel->resize(1000, 300);
        QCOMPARE(FPanel->width(), FPanel->maximumWidth());
        QCOMPARE(FPanel->Columns(), 5);
    }
};

QTEST_MAIN(TestCursorPanel)
#include "tst_cursorpanel.moc"
