// Paints a handful of pictures in several formats so a fresh checkout has something to show.
#include "imaging/imageio.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Paints a landscape: a vertical sky gradient from a lightened sky colour through the sky colour
// at 60% down to the ground colour, a sun glow centred at (sunX, height / 3) with radius height /
// 6 that fades to transparent, and a darker band of hills closed along the bottom edge.
QImage Scene(int width, int height, QColor sky, QColor ground, int sunX)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient skyGradient(0, 0, 0, height);
    skyGradient.setColorAt(0, sky.lighter(140));
    skyGradient.setColorAt(0.6, sky);
    skyGradient.setColorAt(1, ground);
    painter.fillRect(image.rect(), skyGradient);
    QRadialGradient sun(sunX, height / 3, height / 6);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, Qt::transparent);
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(sunX, height / 3), height / 6, height / 6);
    painter.setBrush(ground.darker(130));
    QPolygon hills;
    hills << QPoint(0, height);
    // Hill points sit every width / 8 pixels, alternately below and above the two-thirds line; for
    // 1600 x 1067 the line is at 711, even points drop to 787 and odd ones rise to 605, giving
    // nine points from x 0 to 1600.
    for (int x = 0; x <= width; x += width / 8)
        hills << QPoint(x, height * 2 / 3 + ((x / (width / 8)) % 2 ? -height / 10 : height / 14));
    hills << QPoint(width, height);
    painter.drawPolygon(hills);
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    // A missing folder argument exits with 2, while a folder or file that cannot be written exits
    // with 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: orvsamples FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "orvsamples: cannot create %s\n", argv[1]);
        return 1;
    }
    struct Sample { const char* name; int width; int height; QColor sky; QColor ground; int sunX; };
    const Sample samples[] = {
        {"dawn.jpg", 1600, 1067, QColor(240, 150, 90), QColor(60, 50, 40), 300},
        {"noon.jpg", 1200, 900, QColor(90, 160, 235), QColor(70, 130, 60), 600},
        {"dusk.png", 1024, 768, QColor(120, 70, 150), QColor(40, 30, 60), 800},
        {"meadow.bmp", 800, 600, QColor(150, 200, 240), QColor(100, 170, 70), 200},
        {"tall-pine.jpg", 720, 1280, QColor(110, 170, 220), QColor(40, 90, 50), 500},
        {"night.ppm", 640, 480, QColor(20, 30, 70), QColor(10, 10, 20), 520},
    };
    for (const Sample& sample : samples) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(sample.name);
        // The format follows each name's suffix; the first failed write stops the program and
        // leaves the pictures already written in place.
        if (!Scene(sample.width, sample.height, sample.sky, sample.ground, sample.sunX).save(path)) {
            std::fprintf(stderr, "orvsamples: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // An animation and a paged TIFF, to show frames and pages.
    orv::TFrameList spin;
    orv::TFrameList pages;
    // Eight frames step the sky hue by 45 and the sun by 34 pixels from x 40; only i 0, 3 and 6
    // add a page, so the TIFF gets three pages.
    for (int i = 0; i < 8; ++i) {
        orv::TPicture frame{Scene(320, 240, QColor::fromHsv(i * 45, 160, 230), QColor(40, 60, 40), 40 + i * 34), {}};
        frame.Params.FrameDelay = 12;
        spin << frame;
        if (i % 3 == 0)
            pages << orv::TPicture{Scene(800, 600, QColor::fromHsv(i * 45, 120, 220), QColor(60, 40, 30), 100 + i * 80), {}};
    }
    for (const auto& [name, frames] : {std::pair{"spin.gif", &spin}, std::pair{"pages.tif", &pages}}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        // SaveFrames reports failure through its status, and ErrorText gives the reason that is
        // printed.
        if (const orv::TImageStatus saved = orv::SaveFrames(path, *frames); !saved) {
            std::fprintf(stderr, "orvsamples: cannot write %s: %s\n", qPrintable(path), qPrintable(saved.ErrorText()));
            return 1;
        }
    }
    return 0;
}
