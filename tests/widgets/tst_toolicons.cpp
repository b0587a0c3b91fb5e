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

    void ToolBarIconsLookEnabled_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"go-previous", "go-next", "media-playback-start", "media-playback-stop",
                                 "object-rotate-right", "document-open"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void ToolBarIconsLookEnabled()
    {
        // An enabled button's icon has dark or coloured ink; one of pale greys alone reads as disabled.
        QFETCH(QString, name);
        const QImage drawn = ToolIcon(name.toLatin1().constData()).pixmap(24).toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0, ink = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = QColor::fromRgba(drawn.pixel(x, y));
                if (pixel.alpha() < 128)
                    continue;
                ++opaque;
                if (qGray(pixel.rgb()) < 110 || pixel.hslSaturationF() > 0.4)
                    ++ink;
            }
        QVERIFY(opaque > 0);
        QVERIFY2(ink * 100 >= opaque * 12, qPrintable(QStringLiteral("%1 of %2").arg(ink).arg(opaque)));
    }

    void AnUnknownNameGivesNoIcon()
    {
        QVERIFY(ToolIcon("orvella-no-such-icon").isNull());
    }
};

QTEST_MAIN(TestToolIcons)
#include "tst_toolicons.moc"
