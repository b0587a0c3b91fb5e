/*
 * Tests the scanner wrapper against SANE's test backend. initTestCase points SANE at a temporary
 * configuration folder before any TScanner is made. Each test then builds its own scanner and
 * checks, in turn, the source list, a full acquisition with progress, a scan cancelled before it
 * starts and an unknown device.
 */
#include "platform/scanner/scanner.h"

#include "support/sanetestconfig.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

// SANE's own test backend stands in for a scanner; the configuration folder names only it.
class TestScanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listsTheTestSources();
    void acquiresAPicture();
    void cancelledScanGivesNothing();
    void unknownDeviceReportsWhy();

private:
    // Lives as long as the test object, so the configuration written in initTestCase stays on disk
    // through every test.
    QTemporaryDir FConfig;
};

void TestScanner::initTestCase()
{
    QVERIFY(FConfig.isValid());
    QVERIFY(UseSaneTestBackend(FConfig.path()));
}

void TestScanner::listsTheTestSources()
{
    TScanner scanner;
    QVERIFY2(scanner.IsAvailable(), qPrintable(scanner.InitError()));
    const QList<TScanSource> sources = scanner.Sources();
    QVERIFY2(!sources.isEmpty(), "SANE's test backend (package libsane1) is not installed");
    QCOMPARE(sources.first().Name, QStringLiteral("test:0"));
    QVERIFY(!sources.first().Caption.isEmpty());
}

void TestScanner::acquiresAPicture()
{
    TScanner scanner;
    QList<int> progress;
    QString error;
    // Each progress value is recorded so the test can check that they rise and end at 100; no
    // cancel flag is passed.
    const TScanImage image = scanner.Acquire(QStringLiteral("test:0"), [&](int p) { progress.append(p); }, nullptr,
                                             &error);
    QVERIFY2(!image.IsNull(), qPrintable(error));
    QVERIFY2(image.Width > 10 && image.Height > 10, qPrintable(QStringLiteral("%1x%2").arg(image.Width).arg(image.Height)));
    QCOMPARE(image.Channels, 3);
    QCOMPARE(image.Width, 157); // 80 mm at 50 dpi
    // Pixels is tightly packed, one byte per channel: at width 157 and 3 channels each row takes
    // 471 bytes with no padding.
    QCOMPARE(image.Pixels.size(), qsizetype(image.Width) * image.Height * image.Channels);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), 100);
    QVERIFY(std::is_sorted(progress.begin(), progress.end()));
}

void TestScanner::cancelledScanGivesNothing()
{
    TScanner scanner;
    // The flag is set before Acquire starts, so the scan must stop with no picture and an error
    // that says it was cancelled.
    std::atomic<bool> cancel{true};
    QString error;
    const TScanImage image = scanner.Acquire(QStringLiteral("test:0"), {}, &cancel, &error);
    QVERIFY(image.IsNull());
    QVERIFY(error.contains(QLatin1String("cancelled")));
}

void TestScanner::unknownDeviceReportsWhy()
{
    TScanner scanner;
    QString error;
    // An unknown device must fail, and its error must quote the device name back.
    QVERIFY(scanner.Acquire(QStringLiteral("nosuch:7"), {}, nullptr, &error).IsNull());
    QVERIFY(error.contains(QLatin1String("nosuch:7")));
}

QTEST_GUILESS_MAIN(TestScanner)
#include "tst_scanner.moc"
