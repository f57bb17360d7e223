#pragma once

// Tells a drawn picture from a placeholder: a missing picture, a fully
// transparent one, or one whose visible pixels are all one colour (a flat
// square, whatever its size), or one colour that fills nearly all of it.

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QImage>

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
        const QString reason = placeholderReason(icon.pixmap(at).toImage());
        if (!reason.isEmpty())
            return sizes.size() > 1 ? QStringLiteral("%1 at %2 px").arg(reason).arg(at.width()) : reason;
    }
    return {};
}

} // namespace iconcheck
