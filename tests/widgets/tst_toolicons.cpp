#include "widgets/toolicons.h"

#include <QtTest>

using namespace orv;

// Tool icons come from the icon theme even where no desktop names one (as off screen).
class TestToolIcons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As an X session without a desktop sets Qt up: only "hicolor" named, and an icon looked
        // up already (the style's), which fixes the themes Qt has read.
        QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
        QIcon::hasThemeIcon(QStringLiteral("folder-open"));
    }

    void FreedesktopNamesGiveIcons_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"window-close", "window-new", "view-restore", "view-sort-ascending", "view-refresh",
                                 "edit-copy", "edit-cut", "edit-paste", "edit-delete", "mail-send", "document-open",
                                 "go-previous", "go-next", "view-fullscreen", "zoom-fit-best", "zoom-in", "go-up",
                                 "go-down", "edit-find"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void FreedesktopNamesGiveIcons()
    {
        QFETCH(QString, name);
        const QIcon icon = ToolIcon(name.toLatin1().constData());
        QVERIFY(!icon.isNull());
        QVERIFY(!icon.pixmap(16).isNull());
    }

    void AnUnknownNameGivesNoIcon()
    {
        QVERIFY(ToolIcon("orvella-no-such-icon").isNull());
    }
};

QTEST_MAIN(TestToolIcons)
#include "tst_toolicons.moc"
