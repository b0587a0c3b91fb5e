#include "support/testfiles.h"
#include "viewer/programentry.h"

#include <QtTest>

using namespace orv;

class TestProgramEntry : public QObject {
    Q_OBJECT

    QTemporaryDir FRuntime;

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", FRuntime.path().toUtf8()); }

    void SecondStartCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("command");
        const QString picture = FRuntime.filePath("picture.jpg");
        QVERIFY(Touch(picture));
        QTest::newRow("no argument") << QStringList() << "";
        QTest::newRow("exit") << QStringList({"EXIT"}) << "EXIT";
        QTest::newRow("lower-case exit is a missing file") << QStringList({"exit"}) << "";
        QTest::newRow("picture") << QStringList({picture}) << picture;
        QTest::newRow("only the last argument counts") << QStringList({picture, "/no/such.jpg"}) << "";
        QTest::newRow("folder only brings the window forward") << QStringList({FRuntime.path()}) << "";
        QTest::newRow("browser hand-off") << QStringList({"IE\thttp://x/\tc=1"}) << "IE\thttp://x/\tc=1";
    }

    void SecondStartCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, command);
        QCOMPARE(TProgramEntry::CommandForSecondStart(arguments), command);
    }

    void RelativePicturePathsBecomeAbsolute()
    {
        QVERIFY(QDir::setCurrent(FRuntime.path()));
        QVERIFY(Touch("relative.png"));
        QCOMPARE(TProgramEntry::CommandForSecondStart({"relative.png"}), FRuntime.filePath("relative.png"));
    }

    void RolesFollowTheLockAndTheWindowSearch()
    {
        int searches = 0;
        TProgramEntry first("/opt/roles/OrvView4", [&] { return ++searches, false; });
        QCOMPARE(first.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QVERIFY(first.HoldsLock());
        QCOMPARE(searches, 0);

        TProgramEntry exiting("/opt/exit/OrvView4", [] { return false; });
        QCOMPARE(exiting.DecideRole({"EXIT", "more"}), TProgramEntry::TRole::ExitAtOnce);

        // The lock is taken: the window is found on the third look.
        TProgramEntry second("/opt/roles/OrvView4", [&] { return ++searches == 3; });
        QCOMPARE(second.DecideRole({"x.jpg"}), TProgramEntry::TRole::SecondInstance);
        QCOMPARE(searches, 3);

        // Never found: after 20 looks it runs beside the other one.
        searches = 0;
        TProgramEntry stray("/opt/roles/OrvView4", [&] { return ++searches, false; });
        QCOMPARE(stray.DecideRole({}), TProgramEntry::TRole::FirstInstance);
        QCOMPARE(searches, 20);
        QVERIFY(!stray.HoldsLock());
    }
};

QTEST_GUILESS_MAIN(TestProgramEntry)
#include "tst_programentry.moc"
