/*
 * Turns, mirrors, scales and crops pictures. Rotate first reduces the angle to the range 0 to 360.
 * Exact multiples of 90 go to Turn, which moves 1-bit pictures bit by bit in TurnBits and hands
 * other pictures to cv::rotate, writing into a blank of the turned size. Any other angle goes
 * through cv::warpAffine onto an enlarged canvas. Flip, Resize and Crop pass the work to Qt or
 * Resample, guarding against null or empty input.
 */
#include "imaging/effects/geometryeffects.h"

#include "imaging/effects/cvimage.h"
#include "imaging/resample.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace orv {

namespace {

bool Bit(const uchar* line, int x)
{
    // Bits are packed most significant first: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
    return (line[x >> 3] >> (7 - (x & 7))) & 1;
}

void SetBit(uchar* line, int x)
{
    // This only sets bits, never clears them, so the target line must start at zero.
    line[x >> 3] |= uchar(0x80 >> (x & 7));
}

// A quarter or half turn of a 1-bit picture, bit by bit: OpenCV has no packed-bit rotation.
QImage TurnBits(const QImage& source, int quarters)
{
    // Any other 1-bit format is converted to Format_Mono, so that Bit and SetBit read and write in
    // the same bit order.
    const QImage image = source.format() == QImage::Format_Mono ? source : source.convertToFormat(QImage::Format_Mono);
    const int w = image.width(), h = image.height();
    const QSize size = quarters == 2 ? QSize(w, h) : QSize(h, w);
    QImage turned = BlankLike(image, size);
    // SetBit can only set bits, so the blank starts all zero, and only the source's set bits are
    // carried over.
    turned.fill(0);
    for (int y = 0; y < h; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            if (!Bit(line, x))
                continue;
            switch (quarters) {
            case 1: // counter-clockwise
                // Pixel (x, y) moves to row w - 1 - x, column y. With w = 4, the top right pixel
                // (3, 0) lands at the top left (0, 0).
                SetBit(turned.scanLine(w - 1 - x), y);
                break;
            case 2:
                SetBit(turned.scanLine(h - 1 - y), w - 1 - x);
                break;
            default:
                // For quarters 3 (clockwise), pixel (x, y) moves to row x, column h - 1 - y.
                SetBit(turned.scanLine(x), h - 1 - y);
                break;
            }
        }
    }
    return turned;
}

QImage Turn(const QImage& image, int quarters)
{
    if (image.depth() == 1)
        return TurnBits(image, quarters);
    // When ConstMatOf gives no matrix for the picture's format, the picture goes through
    // WorkingImage first, so cv::rotate has a matrix to read.
    const QImage source = ConstMatOf(image).empty() ? WorkingImage(image) : image;
    const QSize size = quarters == 2 ? source.size() : source.size().transposed();
    QImage turned = BlankLike(source, size);
    cv::Mat out = MatOf(turned);
    // Indexed by quarters - 1, so quarters must be 1, 2 or 3. Rotate passes exactly these, and 1
    // is the counter-clockwise turn that positive angles ask for.
    static const cv::RotateFlags flags[] = {cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
    cv::rotate(ConstMatOf(source), out, flags[quarters - 1]);
    return turned;
}

} // namespace

QImage Rotate(const QImage& image, double angle, bool antiAlias, QColor background)
{
    if (image.isNull())
        return image;
    // std::fmod keeps the sign of angle, so -90 gives -90, which becomes 270 here, a quarter turn
    // clockwise done as three counter-clockwise quarters.
    double turn = std::fmod(angle, 360.0);
    if (turn < 0)
        turn += 360;
    if (turn == 0)
        return image;
    // Only exact multiples take the lossless path; 90.000001 degrees is interpolated.
    if (std::fmod(turn, 90.0) == 0)
        return Turn(image, int(turn / 90));

    QImage source = WorkingImage(image);
    // Corners filled with a translucent background need an alpha channel, which RGB32 lacks.
    if (background.alpha() < 255 && source.format() == QImage::Format_RGB32)
        source = source.convertToFormat(QImage::Format_ARGB32);
    const double radians = turn * M_PI / 180;
    // The absolute values make the bounding-box sums hold in every quadrant. At 45 degrees a 100 ×
    // 50 picture gives 106 × 106.
    const double c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
    const int w = source.width(), h = source.height();
    const int width = std::max(1, int(std::lround(w * c + h * s)));
    const int height = std::max(1, int(std::lround(w * s + h * c)));
    cv::Mat matrix = cv::getRotationMatrix2D(cv::Point2f((w - 1) / 2.0f, (h - 1) / 2.0f), turn, 1.0);
    // Shifts by half the growth on each axis, so the old centre lands on the centre of the
    // enlarged canvas.
    matrix.at<double>(0, 2) += (width - w) / 2.0;
    matrix.at<double>(1, 2) += (height - h) / 2.0;
    QImage turned = BlankLike(source, QSize(width, height));
    cv::Mat out = MatOf(turned);
    // The border colour is given as blue, green, red, alpha for channels 0 to 3 of the matrix.
    cv::warpAffine(ConstMatOf(source), out, matrix, out.size(), antiAlias ? cv::INTER_LINEAR : cv::INTER_NEAREST,
                   cv::BORDER_CONSTANT,
                   cv::Scalar(background.blue(), background.green(), background.red(), background.alpha()));
    return turned;
}

QImage Flip(const QImage& image, bool vertical)
{
    // Mirrors along exactly one axis: horizontal when vertical is false.
    return image.mirrored(!vertical, vertical);
}

QImage Resize(const QImage& image, int width, int height, int filterCode)
{
    if (image.isNull() || width <= 0 || height <= 0)
        return image;
    return Resample(image, QSize(width, height), ResampleFilterFromCode(filterCode));
}

QImage Crop(const QImage& image, const QRect& rect)
{
    const QRect part = rect.intersected(image.rect());
    // A rect that lies wholly outside the picture returns the whole picture, not an empty one.
    return part.isEmpty() ? image : image.copy(part);
}

} // namespace orv
