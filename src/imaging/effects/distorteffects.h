#pragma once

#include <QImage>

namespace orv {

/// Magnifies the middle of the ellipse inscribed in the picture, as a fish-eye lens does;
/// strength 0 changes nothing, 1 magnifies the centre by pi / 2. Outside the ellipse the pixels
/// stay.
QImage FishEye(const QImage& image, double strength);
/// Twists the inscribed ellipse around the centre: amount radians at the centre, falling to
/// none at the rim.
QImage VortexTwist(const QImage& image, double amount);
/// A lens of refraction over the inscribed ellipse: 1 changes nothing, above 1 magnifies.
QImage Lens(const QImage& image, double refraction);
/// Rows shifted sideways by a sine wave of amplitude and wavelength (pixels), starting at phase
/// (degrees); the edge pixels repeat.
QImage Wave(const QImage& image, int amplitude, int wavelength, int phase);

} // namespace orv
