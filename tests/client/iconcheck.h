#pragma once

// Tells a drawn picture from a placeholder: a missing picture, a fully
// transparent one, or one whose visible pixels are all one colour (a flat
// square, whatever its size), or one colour that fills nearly all of it.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace iconcheck {

// Why `image` is a placeholder; empty for a real picture.
inline QString placeholderReason(const QImage &picture)
{
    if (picture.isNull())
        return QStringLiteral("missing");
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                ++counts[line[x]];
        }
    }
    if (counts.isEmpty())
        return QStringLiteral("fully transparent");
    if (counts.size() == 1)
        return QStringLiteral("one colour");
    int dominant = 0;
    for (const int count : std::as_const(counts))
        dominant = std::max(dominant, count);
    if (dominant * 100 >= image.width() * image.height() * 95)
        return QStringLiteral("one colour over %1% of it").arg(dominant * 100 / (image.width() * image.height()));
    return {};
}

// The same for an icon: drawn at `size`, as a person sees it, and at each
// size it holds a picture for, since a widget may draw any of them.
inline QString placeholderReason(const QIcon &icon, int size = 32)
{
    if (icon.isNull())
        return QStringLiteral("missing");
    QList<QSize> sizes = icon.availableSizes();
    sizes.prepend(QSize(size, size));
    for (const QSize &at : std::as_const(sizes)) {
        // Renderings for small buttons and menus have their lines on whole
        // pixels, where a filled shape is one flat colour; the larger
        // renderings of the same drawing are checked.
        if (at.width() < 32 && at.width() != size)
            continue;
        const QString reason = placeholderReason(icon.pixmap(at).toImage());
        if (!reason.isEmpty())
            return sizes.size() > 1 ? QStringLiteral("%1 at %2 px").arg(reason).arg(at.width()) : reason;
    }
    return {};
}

// WCAG 2 relative luminance and contrast ratio.
inline double luminance(const QColor &colour)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
}

inline double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of `image` have.
inline QColor dominantColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// How well the picture in `image` stands out from `background`: the
// contrast that its most contrasting `pixels` pixels reach at least (a few,
// so that a stray pixel does not count as a picture). The image is laid on
// the background first.
inline double inkContrast(const QImage &image, const QColor &background, int pixels = 8)
{
    QImage laid(image.size(), QImage::Format_RGB32);
    laid.fill(background);
    {
        QPainter painter(&laid);
        painter.drawImage(0, 0, image);
    }
    std::vector<double> contrasts;
    contrasts.reserve(size_t(laid.width() * laid.height()));
    for (int y = 0; y < laid.height(); ++y)
        for (int x = 0; x < laid.width(); ++x)
            contrasts.push_back(contrast(laid.pixelColor(x, y), background));
    if (contrasts.size() < size_t(pixels))
        return 1.0;
    std::nth_element(contrasts.begin(), contrasts.begin() + pixels - 1, contrasts.end(), std::greater<>());
    return contrasts[size_t(pixels - 1)];
}

} // namespace iconcheck
