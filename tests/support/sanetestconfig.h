#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orv {

/// Makes folder a SANE configuration that offers only SANE's own test backend: two devices
/// scanning 80 x 100 mm at 50 dpi, in colour with its colour pattern; SANE_CONFIG_DIR then
/// points there. Without its test.conf the backend scans single pixels.
inline bool UseSaneTestBackend(const QString& folder)
{
    const auto write = [&folder](const char* name, const QByteArray& content) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    const bool written = write("dll.conf", "test\n")
        && write("test.conf", "number_of_devices 2\n"
                              "mode Color\n"
                              "depth 8\n"
                              "resolution_min 1.0\n"
                              "resolution_max 1200.0\n"
                              "resolution_quant 1.0\n"
                              "resolution 50.0\n"
                              "test-picture \"Color pattern\"\n"
                              "geometry_min 0.0\n"
                              "geometry_max 200.0\n"
                              "geometry_quant 1.0\n"
                              "tl_x 0.0\n"
                              "tl_y 0.0\n"
                              "br_x 80.0\n"
                              "br_y 100.0\n");
    return written && qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
}

} // namespace orv
