/*
 * Tests the tab menu's Rename Folder and Delete Folder items, and files dropped on the tab strip,
 * against real folders on disk. Each test builds folders with MakeFolder and opens them with
 * OpenFolder. It queues Prompter answers or dialog keystrokes for the questions it expects, then
 * triggers the menu item or sends the events. Finally it checks the disk, the open views and the
 * recorded questions. init and cleanup make a new TFolderWindow for each test and destroy it
 * afterwards.
 */
#include "folders/folderviewform.h"
#include "widgets/imageview.h"
#include "support/modalanswer.h"
#include "support/trashfixture.h"
#include "viewer/folderwindow.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>

using namespace orv;

// The folder file commands as the main window offers them: the tab menu's folder items and drops
// on the tab strip.
class TstFolderFileOps : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TFolderWindow> W;

    // Matches the whole caption exactly, including any trailing "...", and returns nullptr when no
    // item matches so callers can QVERIFY the result.
    QAction* TabItem(const QString& caption)
    {
        for (QAction* action : W->Tabs().TabPopupMenu->actions())
            if (action->text() == caption)
                return action;
        return nullptr;
    }

private slots:
    void init() { W = std::make_unique<TFolderWindow>(); }
    void cleanup() { W.reset(); }

    void renameFolderFromTheTabMenu()
    {
        const QString folder = W->MakeFolder(QStringLiteral("holiday"), {QStringLiteral("a.png")});
        // The trailing slash opens the folder itself as a tab instead of naming a file in its
        // parent.
        TFolderViewForm* view = W->OpenFolder(folder + QLatin1Char('/'));
        QVERIFY(view);
        QAction* rename = TabItem(QStringLiteral("Rename Folder..."));
        QVERIFY(rename);
        // The answer is arranged before trigger() because the rename dialog opens inside that
        // call.
        AnswerNextDialog(QStringLiteral("Summer 2026"), Qt::Key_Return);
        rename->trigger();
        const QString renamed = W->Root.filePath(QStringLiteral("Summer 2026"));
        QCOMPARE(view->GetFolder(), renamed);
        QVERIFY(QFileInfo::exists(renamed + QStringLiteral("/a.png")));
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(!W->Prompter->AskedUnexpectedly());
    }

    void renameFolderToATakenNameIsRefused()
    {
        const QString folder = W->MakeFolder(QStringLiteral("one"), {QStringLiteral("a.png")});
        W->MakeFolder(QStringLiteral("two"), {});
        TFolderViewForm* view = W->OpenFolder(folder + QLatin1Char('/'));
        // This Ok is for the error message about the taken name; the rename dialog itself gets
        // "two" and Return.
        W->Prompter->QueueAnswer(TModalResult::Ok);
        AnswerNextDialog(QStringLiteral("two"), Qt::Key_Return);
        // The dialog comes back after the error; that time it is cancelled.
        QTimer watch;
        bool answered = false;
        // Polls every 10 ms. Once the error has been recorded as the first question, it sends
        // Escape to the reopened rename dialog; answered keeps this to a single Escape.
        connect(&watch, &QTimer::timeout, [&] {
            if (!answered && W->Prompter->Questions().size() == 1) {
                answered = true;
                AnswerNextDialog(QString(), Qt::Key_Escape);
            }
        });
        watch.start(10);
        TabItem(QStringLiteral("Rename Folder..."))->trigger();
        // One question only, the error, and the folder keeps its old name and content.
        QCOMPARE(W->Prompter->Questions().size(), 1);
        QCOMPARE(W->Prompter->Questions().first().DialogType, TMsgDlgType::Error);
        QCOMPARE(view->GetFolder(), folder);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/a.png")));
    }

    void deleteFolderMovesItToTheTrashAndClosesItsTab()
    {
        TTemporaryTrash trash;
        const QString folder = W->MakeFolder(QStringLiteral("old"), {QStringLiteral("a.png")});
        QVERIFY(W->OpenFolder(folder + QLatin1Char('/')));
        W->Prompter->QueueAnswer(TModalResult::Yes);
        TabItem(QStringLiteral("Delete Folder"))->trigger();
        QVERIFY(W->Prompter->Questions().first().Message.contains(QStringLiteral("old")));
        QVERIFY(!QFileInfo::exists(folder));
        // trash.Files() gives the trash's file directory as bytes; the folder arrives there whole,
        // under its own name.
        QVERIFY(QFileInfo::exists(QFile::decodeName(trash.Files()) + QStringLiteral("/old/a.png")));
        // Polled rather than compared at once, since the tab need not be gone when trigger()
        // returns.
        QTRY_COMPARE(W->Tabs().FolderViews().size(), 0);
        QCOMPARE(W->Prompter->Questions().size(), 1);
        QVERIFY(!W->Prompter->AskedUnexpectedly());
    }

    void theViewerPassesDeleteToTheCurrentFolderView()
    {
        TTemporaryTrash trash;
        const QString folder = W->MakeFolder(QStringLiteral("one"), {QStringLiteral("a.png"), QStringLiteral("b.png")});
        // Opening a file path opens its folder with that file selected.
        TFolderViewForm* view = W->OpenFolder(folder + QStringLiteral("/a.png"));
        QCOMPARE(W->Selected(), QStringList{QStringLiteral("a.png")});
        // The Delete key goes to the picture view, and the window passes it on to the current
        // folder view.
        W->Form->ImageEnView1->setFocus();
        W->Prompter->QueueAnswer(TModalResult::Yes);
        QTest::keyClick(W->Form->ImageEnView1, Qt::Key_Delete);
        QCOMPARE(W->Prompter->Questions().size(), 1);
        QVERIFY(W->Prompter->Questions().first().Message.contains(QStringLiteral("a.png")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/a.png")));
        QVERIFY(QFileInfo::exists(QFile::decodeName(trash.Files()) + QStringLiteral("/a.png")));
        // The model drops the deleted name, leaving only b.png.
        QCOMPARE(view->Model().Names(), QStringList{QStringLiteral("b.png")});
    }

    void filesDroppedOnATabGoToThatTabsFolder_data()
    {
        QTest::addColumn<bool>("shift");
        QTest::newRow("copied") << false;
        QTest::newRow("moved with Shift") << true;
    }

    // The drag-enter and drop events are sent straight to the tab bar at tab 1's centre while tab
    // 0 is current. This exercises both tab activation and the copy-or-move choice.
    void filesDroppedOnATabGoToThatTabsFolder()
    {
        QFETCH(bool, shift);
        const QString one = W->MakeFolder(QStringLiteral("one"), {QStringLiteral("a.png")});
        const QString two = W->MakeFolder(QStringLiteral("two"), {});
        W->OpenFolder(one + QLatin1Char('/'));
        TFolderViewForm* target = W->OpenFolder(two + QLatin1Char('/'));
        auto* tabs = W->Form->findChild<QTabWidget*>();
        QVERIFY(tabs);
        // Starting on tab 0 lets the test see the drag switch to tab 1.
        tabs->setCurrentIndex(0);
        QTabBar* bar = tabs->tabBar();
        // The point is in tab-bar coordinates, because both events are delivered to the bar.
        const QPoint onTwo = bar->tabRect(1).center();
        QMimeData mime;
        // A single URL in a uri-list, ending with CRLF.
        mime.setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(one + QStringLiteral("/a.png")).toEncoded() + "\r\n");
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // Both copy and move are offered, so the drop's choice between them rests on the Shift
        // modifier alone.
        QDragEnterEvent enter(onTwo, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(bar, &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(tabs->currentIndex(), 1); // dragging over a tab activates it
        QDropEvent drop(QPointF(onTwo), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(bar, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(target->Model().Names(), QStringList{QStringLiteral("a.png")});
        QVERIFY(QFileInfo::exists(two + QStringLiteral("/a.png")));
        // A copy leaves the source in place; a move removes it.
        QCOMPARE(QFileInfo::exists(one + QStringLiteral("/a.png")), !shift);
    }
};

QTEST_MAIN(TstFolderFileOps)
#include "tst_folderfileops.moc"
