#pragma once

#include "imaging/imageio.h"

#include <QBuffer>
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace orv {

// The body of every fuzz target: the bytes read as a file of the given extension, header and
// picture, as the program reads them. Metafile text needs fonts, so a GUI application is made
// once (off-screen).
inline int FuzzLoad(const uint8_t* data, size_t size, const char* ext)
{
    static std::unique_ptr<QGuiApplication> app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    const QString name = QStringLiteral("fuzz") + QLatin1String(ext);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (const TImageCodec* codec = TCodecRegistry::Standard().ForExtension(QLatin1String(ext))) {
        TIOParams params;
        codec->ReadHeader(buffer, params);
        buffer.seek(0);
    }
    TPicture picture;
    LoadPicture(buffer, name, 0, picture);
    return 0;
}

} // namespace orv
