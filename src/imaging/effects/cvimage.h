#pragma once

#include <QImage>

#include <opencv2/core.hpp>

namespace orv {

/// The picture in the memory layout the effects work on: 32-bit BGRA (RGB32, or ARGB32 when it
/// has an alpha channel). Pictures already in it are shared, not copied.
QImage WorkingImage(const QImage& image);

/// A Mat over the pixels of a picture of 8, 24 or 32 bits per pixel, without a copy; the picture
/// must outlive it. The writable form detaches the picture first.
cv::Mat MatOf(QImage& image);
cv::Mat ConstMatOf(const QImage& image);

/// A new picture with uninitialised pixels. Large ones are mapped on huge pages: first touches
/// of fresh memory in 4 KiB pages cost more than a blur or a quarter turn itself.
QImage NewImage(QSize size, QImage::Format format);

/// An empty picture of the size and format of another, with its colour table.
QImage BlankLike(const QImage& image, QSize size);

/// The alpha (or padding) byte of source copied into target: effects that work on all four
/// channels must not change it.
void KeepAlpha(const QImage& source, QImage& target);

/// A 1-bit picture (Format_Mono) from a Mat of 0 and 1 values, with the given two colours.
QImage PackBits(const cv::Mat& indices, const QList<QRgb>& colorTable);

} // namespace orv
