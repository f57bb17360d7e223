/*
 * Turns a grid size and a list of rectangles into the geometry of one layout and a small picture
 * of it. The list has one slot per cell, counted row by row, and slots that hold no area contain a
 * null rectangle. Geometry comes from a layout element, the settings, another object or the edit
 * of a single area. Loading, copying and editing end in normalize() followed by a new preview, so
 * the picture matches the list.
 */
#include "client/layouts/qgriddata.h"

#include "client/base/settingsinterface.h"

#include <QtCore/QVariant>
#include <QtCore/QVariantList>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>

namespace {
const QString GridDataKey = QStringLiteral("gridData");
const QString GridDataSizeKey = QStringLiteral("gridDataSize");

// A decimal attribute; absent or not a number reads as 0.
int intAttribute(const QDomElement &element, const QString &name)
{
    return element.attribute(name, QStringLiteral("0")).toInt();
}

// Keeps a damaged layout file or settings value from allocating a slot list
// of billions of cells.
bool fitsCellLimit(int columns, int rows)
{
    // The product is formed in 64 bits, so 100000 x 100000 fails the test instead of wrapping. A
    // negative side can pass (-1 x 5 gives -5), so callers check the sign themselves.
    return qint64(columns) * rows <= QGridData::MaxCells;
}
} // namespace

QGridData::QGridData()
    : m_size(1, 1), m_rects{QRect(0, 0, 1, 1)}
{
    m_preview = makePreview(PreviewSize, PreviewInk);
}

QGridData::QGridData(const QDomElement &layout)
{
    // Another tag leaves the size invalid and the list empty, which normalize() turns into a 1 x 1
    // grid with one area.
    if (layout.tagName() == QLatin1String("layout")) {
        const int columns = intAttribute(layout, QStringLiteral("w"));
        const int rows = intAttribute(layout, QStringLiteral("h"));
        m_size = QSize(columns, rows);
        // A grid beyond the cell limit is read as no grid at all.
        if (!fitsCellLimit(columns, rows))
            m_size = QSize();
        else if (columns > 0 && rows > 0)
            m_rects.resize(qsizetype(columns) * rows);
        if (columns >= 0 && rows >= 0 && fitsCellLimit(columns, rows)) {
            for (QDomElement rect = layout.firstChildElement(QStringLiteral("rect"));
                 !rect.isNull(); rect = rect.nextSiblingElement(QStringLiteral("rect"))) {
                const int x = intAttribute(rect, QStringLiteral("x"));
                const int y = intAttribute(rect, QStringLiteral("y"));
                const int w = intAttribute(rect, QStringLiteral("w"));
                const int h = intAttribute(rect, QStringLiteral("h"));
                // Compared in 64 bits: x + w may overflow for hostile input.
                if (w < 1 || h < 1 || x < 0 || y < 0 || qint64(x) + w > columns
                    || qint64(y) + h > rows)
                    continue;
                // With 4 columns, an area at x = 1, y = 2 goes to slot 4 * 2 + 1 = 9. A later area
                // with the same corner replaces the earlier one.
                const qsizetype slot = qsizetype(columns) * y + x;
                if (slot < m_rects.size())
                    m_rects[slot] = QRect(x, y, w, h);
            }
        }
    }
    normalize();
    m_preview = makePreview(PreviewSize, PreviewInk);
}

QGridData::~QGridData() = default;

void QGridData::copyFrom(const GridDataInterface *other)
{
    if (!other || other == this)
        return;
    m_size = other->gridSize();
    m_rects = other->rects();
    changed();
}

// A new area may cover other areas whole but not cut through one. Beside an area (0, 0, 2, 1), the
// rectangle (1, 0, 2, 1) shares only one of its cells and is refused, while (0, 0, 3, 1) contains
// it and passes. QRect() is accepted for a valid index.
bool QGridData::checkRect(int index, const QRect &rect) const
{
    if (index < 0 || index >= m_rects.size())
        return false;
    if (!rect.isValid() && !rect.isNull())
        return false;
    const QRect grid(QPoint(0, 0), m_size);
    if ((rect & grid) != rect)
        return false;
    if (rect.isNull())
        return true;
    for (int j = 0; j < m_rects.size(); ++j) {
        if (j == index)
            continue;
        const QRect common = m_rects.at(j) & rect;
        if (!common.isEmpty() && common != m_rects.at(j))
            return false;
    }
    return true;
}

bool QGridData::setRect(int index, const QRect &rect)
{
    if (!checkRect(index, rect))
        return false;
    // The old area is needed after its slot is overwritten, to find the cells it gives up.
    const QRect old = m_rects.at(index);
    m_rects[index] = rect;
    // Areas the new one covers are cleared; the comparison with rect spares the slot just written.
    for (int j = 0; j < m_rects.size(); ++j) {
        if (m_rects.at(j).intersects(rect) && m_rects.at(j) != rect)
            m_rects[j] = QRect();
    }
    const int columns = m_size.width();
    // Cells given up become areas of one cell, so no hole is left. Shrinking (0, 0, 2, 1) to (0,
    // 0, 1, 1) puts (1, 0, 1, 1) into slot 1, and setting QRect() splits the old area into single
    // cells.
    for (int y = old.top(); y <= old.bottom(); ++y) {
        for (int x = old.left(); x <= old.right(); ++x) {
            const QRect cell(x, y, 1, 1);
            if (cell.intersects(rect))
                continue;
            const qsizetype slot = qsizetype(columns) * y + x;
            if (slot >= 0 && slot < m_rects.size())
                m_rects[slot] = cell;
        }
    }
    changed();
    return true;
}

void QGridData::loadSettings(SettingsInterface *settings)
{
    if (settings) {
        const QSize size = settings->value(GridDataSizeKey, QVariant()).toSize();
        if (!size.isEmpty() && fitsCellLimit(size.width(), size.height())) {
            const QVariantList stored = settings->value(GridDataKey, QVariant()).toList();
            QList<QRect> rects;
            rects.reserve(stored.size());
            // An entry that is not a rectangle converts to a null one, so those after it keep
            // their slots.
            for (const QVariant &value : stored)
                rects.append(value.toRect());
            if (!rects.isEmpty()) {
                m_rects = rects;
                m_size = size;
            }
        }
    }
    changed();
}

void QGridData::saveSettings(SettingsInterface *settings) const
{
    if (!settings)
        return;
    QVariantList stored;
    stored.reserve(m_rects.size());
    // Null slots are stored too, since the position in the list is the slot number.
    for (const QRect &rect : m_rects)
        stored.append(rect);
    settings->setValue(GridDataKey, stored);
    settings->setValue(GridDataSizeKey, m_size);
}

void QGridData::normalize()
{
    if (m_size.isEmpty())
        m_size = QSize(1, 1);
    if (m_rects.isEmpty())
        m_rects.append(QRect(0, 0, 1, 1));
    const QRect grid(QPoint(0, 0), m_size);
    const qint64 cells = qint64(m_size.width()) * m_size.height();
    for (qint64 i = 0; i < cells; ++i) {
        if (i < m_rects.size()) {
            QRect &slot = m_rects[qsizetype(i)];
            // On a 2 x 1 grid (1, 0, 3, 1) is cut to (1, 0, 1, 1); an area wholly outside becomes
            // null.
            if (!slot.isNull())
                slot = slot.normalized() & grid;
        } else {
            m_rects.append(QRect());
        }
    }
}

QImage QGridData::makePreview(int size, const QColor &pen) const
{
    // Lines two pixels wide on even pixel pairs: lists show the picture at
    // half its size, where each line stays one whole pixel of ink (a thinner
    // line there is a faint blur, lost on a selection's colour).
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    // Rounds to an even pixel and stays inside the image: at size 32, position 16 gives 16, and
    // the far edge 32 gives 30.
    const auto pairAt = [size](qreal at) {
        return 2 * std::clamp(int(std::lround(at / 2)), 0, size / 2 - 1);
    };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(pen, 2));
    painter.setBrush(Qt::NoBrush);
    const qreal sx = qreal(size) / m_size.width();
    const qreal sy = qreal(size) / m_size.height();
    for (const QRect &rect : m_rects) {
        if (rect.isNull())
            continue;
        const int left = pairAt(rect.left() * sx);
        // QRect::right() is the last column inside the area, so the edge is taken from left +
        // width. Neighbouring areas then get the same position and share one line.
        const int right = pairAt((rect.left() + rect.width()) * sx);
        const int top = pairAt(rect.top() * sy);
        const int bottom = pairAt((rect.top() + rect.height()) * sy);
        // Centred on the pairs; the corners slightly rounded.
        painter.drawRoundedRect(QRectF(left + 1, top + 1, right - left, bottom - top), 1.5, 1.5);
    }
    painter.end();
    return image;
}

void QGridData::changed()
{
    // Must come first: makePreview() divides by the grid's width and height, which are at least 1
    // only after this.
    normalize();
    m_preview = makePreview(PreviewSize, PreviewInk);
}
