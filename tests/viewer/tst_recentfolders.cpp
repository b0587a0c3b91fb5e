/*
 * Tests the recent-folders list: how it orders and caps its entries, how it stores and reads them
 * back through registry hives, and the menu built from it. The menu side also covers checking a
 * chosen entry, where a scripted prompter stands in for the error box. Each test opens its own
 * hive file inside one shared temporary folder.
 */
#include "platform/registry/registryhives.h"
#include "support/scriptedprompter.h"
#include "viewer/recentfolders.h"

#include <QtTest>
#include <QAction>
#include <QMenu>

using namespace orv;

class TestRecentFolders : public QObject {
    Q_OBJECT

    QTemporaryDir FFolder;

    // Returns the menu's item captions in top-to-bottom order.
    static QStringList Captions(const QMenu& menu)
    {
        QStringList captions;
        for (const QAction* item : menu.actions())
            captions << item->text();
        return captions;
    }

private slots:
    void MostRecentFirstWithinTheMaximum()
    {
        TRegistryHives hives(FFolder.filePath("order"));
        TScriptedPrompter prompter;
        TRecentFolders recent(hives, prompter);
        recent.SetMaxItems(3);
        // With a maximum of 3 the list goes c,b,a after three adds. Adding /a again moves it to
        // the front (a,c,b), and /d then pushes out /b, leaving d,a,c.
        for (const char* entry : {"/a", "/b", "/c", "/a", "/d"})
            recent.Add(entry);
        QCOMPARE(recent.Items(), (QStringList{"/d", "/a", "/c"}));
        // A maximum of 0 switches the list off, and any later Add is ignored.
        recent.SetMaxItems(0);
        QVERIFY(!recent.IsOn());
        recent.Add("/e");
        QVERIFY(recent.Items().isEmpty());
    }

    void KeepsItsOrderInTheRegistry()
    {
        TRegistryHives hives(FFolder.filePath("stored"));
        TScriptedPrompter prompter;
        QStringList expected;
        {
            TRecentFolders recent(hives, prompter);
            for (int i = 0; i < 12; ++i)
                recent.Add(QStringLiteral("/photos/%1").arg(i));
            recent.Add("https://example.com/gallery/");
            // Write stores the list, and the second object sees only what Read brings back from
            // the hives.
            recent.Write();
            expected = recent.Items();
        }
        TRecentFolders again(hives, prompter);
        again.Read();
        QCOMPARE(again.Items(), expected); // "Item10" after "Item9", not after "Item1"
        again.SetMaxItems(5);
        // After lowering the maximum, Read keeps only the five newest entries.
        again.Read();
        QCOMPARE(again.Items(), expected.mid(0, 5));
    }

    void StaleEntryIsReportedAndRemovedEverywhere()
    {
        TRegistryHives hives(FFolder.filePath("stale"));
        TScriptedPrompter prompter;
        TRecentFolders recent(hives, prompter);
        QMenu menu;
        QStringList opened;
        recent.SetMenu(&menu, [&](const QString& entry) { opened << entry; });
        // An empty list still shows one item, "[Empty]", and it is disabled.
        QCOMPARE(Captions(menu), QStringList{"[Empty]"});
        QVERIFY(!menu.actions().first()->isEnabled());

        const QString gone = FFolder.filePath("gone");
        recent.Add(FFolder.path());
        recent.Add(gone);
        recent.Add("http://example.com/");
        recent.RebuildRecentMenu();
        QCOMPARE(Captions(menu), (QStringList{"http://example.com/", gone, FFolder.path()}));
        // Triggering an item passes that item's entry to the callback given to SetMenu.
        menu.actions().at(2)->trigger();
        QCOMPARE(opened, QStringList{FFolder.path()});

        QSignalSpy removed(&recent, &TRecentFolders::EntryRemoved);
        // Web addresses and existing folders pass without asking anything.
        QVERIFY(recent.ValidateRecentFolder("http://example.com/"));
        QVERIFY(recent.ValidateRecentFolder(FFolder.path()));
        QVERIFY(prompter.Questions().isEmpty());
        prompter.QueueAnswer(TModalResult::Ok);
        // A missing folder costs one Error question, returns false, emits EntryRemoved once and
        // disappears from the menu.
        QVERIFY(!recent.ValidateRecentFolder(gone));
        QCOMPARE(prompter.Questions().size(), 1);
        QCOMPARE(prompter.Questions().first().Message, QStringLiteral("Please choose a valid Folder"));
        QCOMPARE(prompter.Questions().first().DialogType, TMsgDlgType::Error);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(Captions(menu), (QStringList{"http://example.com/", FFolder.path()}));
    }
};

QTEST_MAIN(TestRecentFolders)
#include "tst_recentfolders.moc"
