/*
 * Tests two widget helpers on a fake offscreen screen of 144 logical dpi over a 96 dpi base, which
 * main sets up before the application starts. ScaleToScreen is checked for its scaling and
 * rounding, and SetEnabledTree for which widgets in a tree it switches and which exceptions it
 * leaves alone. Each scaling row first confirms the fake resolution, so a failed setup shows up as
 * that failure instead of a wrong number.
 */
#include "widgets/controlroutines.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;

class TestControlRoutines : public QObject
{
    Q_OBJECT

private slots:
    void scaleToScreen_data();
    void scaleToScreen();
    void setEnabledTreeSkipsOnlyTheExceptions();
};

// At 144 dpi over 96 the factor is 1.5: 10 gives 15, 7 gives 10.5 which rounds up to 11, and 0
// stays 0.
void TestControlRoutines::scaleToScreen_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("scaled");
    QTest::newRow("whole") << 10 << 15;
    QTest::newRow("half rounds up") << 7 << 11;
    QTest::newRow("zero") << 0 << 0;
}

void TestControlRoutines::scaleToScreen()
{
    QFETCH(int, value);
    QFETCH(int, scaled);
    QWidget form;
    // Confirms that the fake screen took effect before any scaled value is compared.
    QCOMPARE(form.logicalDpiX(), 144);
    QCOMPARE(ScaleToScreen(&form, value), scaled);
}

// An exception keeps only itself out of the change: the group stays enabled while the button
// inside it is disabled with the rest.
void TestControlRoutines::setEnabledTreeSkipsOnlyTheExceptions()
{
    QWidget form;
    auto* button = new QPushButton(&form);
    auto* group = new QGroupBox(&form);
    auto* inner = new QPushButton(group);
    // Set by setEnabled(false) itself, not by a disabled parent.
    const auto disabled = [](const QWidget* widget) {
        return widget->testAttribute(Qt::WA_ForceDisabled);
    };

    SetEnabledTree(&form, false, {group});
    QVERIFY(disabled(&form));
    QVERIFY(disabled(button));
    QVERIFY(!disabled(group));
    QVERIFY(disabled(inner));

    // Enabling skips the button named as the exception, so it keeps the disabled state from the
    // first call.
    SetEnabledTree(&form, true, {button});
    QVERIFY(!disabled(&form));
    QVERIFY(disabled(button));
    QVERIFY(!disabled(inner));
}

int main(int argc, char* argv[])
{
    // A 144 dpi screen that Qt leaves unscaled, so forms report it as their own resolution.
    QTemporaryDir dir;
    QFile config(dir.filePath("screen.json"));
    // The test cannot run without its screen file, so main exits with 1.
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                    "logicalDpi": 144, "logicalBaseDpi": 96}]})");
    config.close();
    // The platform plugin reads these variables when QApplication is built, so they must be set
    // before the next line.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");

    QApplication app(argc, argv);
    TestControlRoutines test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_controlroutines.moc"
