/*
 * Wraps the SANE library: the constructor starts it, the destructor ends it, Sources lists
 * devices, and Acquire opens one device, reads every frame of a scan and closes it. Each SANE call
 * is made while FLock is held, so a scan on a worker thread and a device listing exclude each
 * other. Frames arrive as samples of 1, 8 or 16 bits. ToEightBit brings each sample to one byte,
 * and colour sent as three separate planes is interleaved into RGB after the last frame.
 */
#include "platform/scanner/scanner.h"

#include "platform/platformlog.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv {

namespace {

QString StatusText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// One frame's samples brought to 8 bits: 16-bit samples come in the host's byte order, and a
// 1-bit sample of 1 is black.
QByteArray ToEightBit(const QByteArray& raw, const SANE_Parameters& p, int samplesPerLine, int lines)
{
    // Rows in raw are bytes_per_line apart, which may be more than the samples need; the output
    // rows are packed at samplesPerLine bytes.
    QByteArray out(qsizetype(samplesPerLine) * lines, '\0');
    for (int y = 0; y < lines; ++y) {
        const char* row = raw.constData() + qsizetype(y) * p.bytes_per_line;
        char* target = out.data() + qsizetype(y) * samplesPerLine;
        for (int i = 0; i < samplesPerLine; ++i) {
            switch (p.depth) {
            case 1:
                // Bits are taken most significant first: sample 10 is bit 5 of byte 1, since 7 -
                // 10 % 8 = 5.
                target[i] = char((row[i / 8] >> (7 - i % 8)) & 1 ? 0 : 255);
                break;
            case 16: {
                quint16 sample;
                // Copied rather than cast because the row need not be aligned for a 16-bit read.
                // Only the high byte is kept, so 0xABCD becomes 0xAB.
                std::memcpy(&sample, row + 2 * i, 2);
                target[i] = char(sample >> 8);
                break;
            }
            default:
                target[i] = row[i];
            }
        }
    }
    return out;
}

} // namespace

TScanner::TScanner()
{
    QMutexLocker lock(&FLock);
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    // The reported version number is not used; only the status decides availability.
    FInitialised = status == SANE_STATUS_GOOD;
    if (!FInitialised)
        FInitError = StatusText(status);
}

TScanner::~TScanner()
{
    QMutexLocker lock(&FLock);
    if (FInitialised)
        sane_exit();
}

QList<TScanSource> TScanner::Sources()
{
    QList<TScanSource> sources;
    QMutexLocker lock(&FLock);
    if (!FInitialised)
        return sources;
    const SANE_Device** devices = nullptr;
    // The device list stays SANE's; its strings are copied into QStrings while the lock is still
    // held.
    if (sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices)
        return sources;
    for (int i = 0; devices[i]; ++i) {
        const SANE_Device* device = devices[i];
        QString caption = QStringLiteral("%1 %2").arg(QString::fromUtf8(device->vendor),
                                                      QString::fromUtf8(device->model)).trimmed();
        if (caption.isEmpty())
            caption = QString::fromUtf8(device->name);
        sources.append({QString::fromUtf8(device->name), caption});
    }
    return sources;
}

TScanImage TScanner::Acquire(const QString& deviceName, const std::function<void(int)>& progress,
                             const std::atomic<bool>* cancel, QString* errorText)
{
    auto fail = [errorText](const QString& text) {
        if (errorText)
            *errorText = text;
        return TScanImage();
    };
    // The lock is held for the whole scan, so Sources waits until Acquire returns.
    QMutexLocker lock(&FLock);
    if (!FInitialised)
        return fail(QStringLiteral("Scanners cannot be reached: %1").arg(FInitError));
    SANE_Handle handle = nullptr;
    SANE_Status status = sane_open(deviceName.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD)
        return fail(QStringLiteral("%1 cannot be opened: %2").arg(deviceName, StatusText(status)));

    TScanImage image;
    QByteArray planes[3];
    bool threePass = false;
    QString error;
    // One pass per frame. Grey and RGB scans send one frame, and a three-pass scanner sends red,
    // green and blue frames in turn. last_frame or any error ends the loop.
    for (bool lastFrame = false; !lastFrame && error.isEmpty();) {
        status = sane_start(handle);
        if (status != SANE_STATUS_GOOD) {
            error = StatusText(status);
            break;
        }
        SANE_Parameters p = {};
        status = sane_get_parameters(handle, &p);
        if (status != SANE_STATUS_GOOD) {
            error = StatusText(status);
            break;
        }
        lastFrame = p.last_frame;
        if (p.depth != 1 && p.depth != 8 && p.depth != 16) {
            error = QStringLiteral("The device sends %1 bits a sample, which is not supported.").arg(p.depth);
            break;
        }
        QByteArray raw;
        if (p.lines > 0)
            raw.reserve(qsizetype(p.lines) * p.bytes_per_line);
        std::vector<SANE_Byte> buffer(64 * 1024);
        for (;;) {
            if (cancel && cancel->load()) {
                sane_cancel(handle);
                error = QStringLiteral("The scan was cancelled.");
                break;
            }
            SANE_Int length = 0;
            status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                error = StatusText(status);
                break;
            }
            raw.append(reinterpret_cast<const char*>(buffer.data()), length);
            if (progress && p.lines > 0 && p.bytes_per_line > 0) {
                // The expected total counts three planes for separate-colour frames, and done adds
                // the planes already finished. With 8-bit planes of 1000 bytes, 500 bytes into
                // green gives 1500 of 3000, so 50.
                const qint64 total = qint64(p.lines) * p.bytes_per_line * (p.format == SANE_FRAME_GRAY
                                                                              || p.format == SANE_FRAME_RGB ? 1 : 3);
                const qint64 done = raw.size() + (threePass ? planes[0].size() + planes[1].size() : 0);
                progress(int(std::min<qint64>(100, done * 100 / std::max<qint64>(1, total))));
            }
        }
        if (!error.isEmpty())
            break;
        // A hand scanner does not know its length beforehand: the rows are what arrived.
        const int lines = p.bytes_per_line > 0 ? int(raw.size() / p.bytes_per_line) : 0;
        // Integer division keeps only whole rows, so a partial row at the end is dropped. Width
        // and height are set on every frame, and the last frame's values stand.
        image.Width = p.pixels_per_line;
        image.Height = lines;
        switch (p.format) {
        case SANE_FRAME_GRAY:
            image.Channels = 1;
            image.Pixels = ToEightBit(raw, p, p.pixels_per_line, lines);
            break;
        case SANE_FRAME_RGB:
            image.Channels = 3;
            image.Pixels = ToEightBit(raw, p, p.pixels_per_line * 3, lines);
            break;
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE:
            threePass = true;
            // SANE numbers red, green and blue consecutively, so the offset from SANE_FRAME_RED
            // indexes planes 0 to 2.
            planes[p.format - SANE_FRAME_RED] = ToEightBit(raw, p, p.pixels_per_line, lines);
            break;
        default:
            error = QStringLiteral("The device sends a kind of picture that is not supported.");
        }
    }
    // sane_cancel ends the scan whether it finished, failed or was cancelled, before the handle is
    // closed.
    sane_cancel(handle);
    sane_close(handle);
    if (!error.isEmpty())
        return fail(error);
    if (threePass) {
        const qsizetype pixels = qsizetype(image.Width) * image.Height;
        // Each plane must hold Width * Height bytes. Pixel i then becomes bytes 3i, 3i+1 and 3i+2,
        // taken from the red, green and blue planes.
        if (planes[0].size() < pixels || planes[1].size() < pixels || planes[2].size() < pixels)
            return fail(QStringLiteral("The device sent an incomplete colour picture."));
        image.Channels = 3;
        image.Pixels.resize(pixels * 3);
        for (qsizetype i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                image.Pixels[i * 3 + c] = planes[c][i];
    }
    // Catches scans that delivered no whole row or reported a zero width.
    if (image.IsNull())
        return fail(QStringLiteral("The device delivered no picture."));
    if (progress)
        progress(100);
    qCDebug(lcPlatform) << "scanned" << image.Width << "x" << image.Height << "from" << deviceName;
    return image;
}

} // namespace orv
