/*
 * Geometric distortions built on one inverse-mapping step: each output pixel is given a source
 * position, and OpenCV's remap samples the working picture there. Radial adds the geometry of the
 * inscribed ellipse, turning a rule on normalised radius into source positions. The public effects
 * supply that rule, or for Wave a direct sideways shift of each row.
 */
#include "imaging/effects/distorteffects.h"

#include "imaging/effects/cvimage.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <functional>

namespace orv {

namespace {

// Samples the picture through maps of source positions, bilinear, edges repeated.
QImage Remapped(const QImage& image, const std::function<void(int x, int y, float& sx, float& sy)>& where)
{
    if (image.isNull())
        return image;
    const QImage source = WorkingImage(image);
    cv::Mat mapX(source.height(), source.width(), CV_32F), mapY(source.height(), source.width(), CV_32F);
    // Rows are filled in parallel, so where is called from several threads and must only read what
    // it captures.
    cv::parallel_for_(cv::Range(0, source.height()), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            float* xs = mapX.ptr<float>(y);
            float* ys = mapY.ptr<float>(y);
            for (int x = 0; x < source.width(); ++x)
                where(x, y, xs[x], ys[x]);
        }
    });
    QImage result = BlankLike(source, source.size());
    cv::Mat out = MatOf(result);
    cv::remap(ConstMatOf(source), out, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return result;
}

// A distortion of the ellipse inscribed in the picture: radial(r) gives the source radius and
// the turn (radians) for a pixel at normalised radius r < 1; pixels outside stay.
QImage Radial(const QImage& image, const std::function<void(double r, double& sourceR, double& turn)>& radial)
{
    // The centre lies between pixel centres and the radii are half the size, so r reaches 1
    // exactly on the rim of the inscribed ellipse.
    const double cx = (image.width() - 1) / 2.0, cy = (image.height() - 1) / 2.0;
    const double rx = image.width() / 2.0, ry = image.height() / 2.0;
    return Remapped(image, [&](int x, int y, float& sx, float& sy) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        const double r = std::sqrt(dx * dx + dy * dy);
        sx = float(x);
        sy = float(y);
        // r = 0 returns early because scale divides by r; the centre maps to itself in any case.
        if (r >= 1 || r == 0)
            return;
        double sourceR = r, turn = 0;
        radial(r, sourceR, turn);
        // The normalised offset is turned by turn and stretched by sourceR / r, then scaled back
        // to pixels by rx and ry.
        const double scale = sourceR / r, c = std::cos(turn), s = std::sin(turn);
        sx = float(cx + (dx * c - dy * s) * scale * rx);
        sy = float(cy + (dx * s + dy * c) * scale * ry);
    });
}

} // namespace

QImage FishEye(const QImage& image, double strength)
{
    if (strength == 0)
        return image;
    return Radial(image, [strength](double r, double& sourceR, double&) {
        // The rim stays put since asin(1) * 2 / pi = 1. With strength 1, a pixel at r = 0.5
        // samples from r = 0.333, so the middle is enlarged.
        sourceR = (1 - strength) * r + strength * std::asin(r) * 2 / M_PI;
    });
}

QImage VortexTwist(const QImage& image, double amount)
{
    if (amount == 0)
        return image;
    // At r = 0.5 the turn is a quarter of amount.
    return Radial(image, [amount](double r, double&, double& turn) { turn = amount * (1 - r) * (1 - r); });
}

QImage Lens(const QImage& image, double refraction)
{
    if (refraction == 1 || refraction <= 0)
        return image;
    // For r = 0.5 and refraction 1.5: z = 0.866, incidence is 0.524 and refracted is 0.340. So
    // sourceR = 0.5 - 0.866 * tan(0.184) = 0.339.
    return Radial(image, [refraction](double r, double& sourceR, double&) {
        // A spherical cap: the ray through the surface at r bends by Snell's law.
        const double z = std::sqrt(1 - r * r);
        const double incidence = std::asin(r);
        const double refracted = std::asin(std::sin(incidence) / refraction);
        sourceR = r - z * std::tan(incidence - refracted);
    });
}

QImage Wave(const QImage& image, int amplitude, int wavelength, int phase)
{
    if (amplitude == 0 || wavelength <= 0)
        return image;
    return Remapped(image, [=](int x, int y, float& sx, float& sy) {
        // With wavelength 40, phase 0 and y = 10, the sine is 1, so that row samples amplitude
        // pixels to its right.
        sx = float(x + amplitude * std::sin(2 * M_PI * y / wavelength + phase * M_PI / 180));
        sy = float(y);
    });
}

} // namespace orv
