#pragma once

#include "client/base/griddatainterface.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QImage>

class QDomElement;
class SettingsInterface;

// The geometry of one layout (see GridDataInterface): created by the layout
// manager per standard layout from the layout file, and owned by every grid
// layout settings object as the geometry of the layout it shows.
//
// No lock of its own: the owner serialises access.
class QGridData : public QObject, public GridDataInterface
{
    Q_OBJECT
    Q_INTERFACES(GridDataInterface)

public:
    // Edge of the stored preview in pixels.
    static constexpr int PreviewSize = 32;
    // Ink of the preview: the light look's (the icon manager draws it in the
    // dark look's under Dark).
    static constexpr QRgb PreviewInk = 0xff31363b;
    // Largest number of cells read from a layout element or the settings;
    // larger grids are ignored as unreadable.
    static constexpr qint64 MaxCells = 10000;

    // 1 x 1 grid with the single area (0, 0, 1, 1).
    QGridData();
    // Reads a "layout" element: "w" and "h" give the grid, each valid "rect"
    // child ("x", "y", "w", "h") an area stored at its top-left cell's slot.
    explicit QGridData(const QDomElement &layout);
    ~QGridData() override;

    // GridDataInterface
    void copyFrom(const GridDataInterface *other) override;
    const QSize &gridSize() const override { return m_size; }
    const QList<QRect> &rects() const override { return m_rects; }
    QImage preview() const override { return m_preview; }
    bool checkRect(int index, const QRect &rect) const override;
    bool setRect(int index, const QRect &rect) override;

    // "gridDataSize" (QSize) and "gridData" (list of QRect, one per slot).
    // Loading keeps the geometry when the stored size is empty or the stored
    // list is empty.
    void loadSettings(SettingsInterface *settings);
    void saveSettings(SettingsInterface *settings) const;

    // Repairs an empty grid or list and clips every area to the grid.
    void normalize();
    // Outlines of every area, scaled to size x size.
    QImage makePreview(int size, const QColor &pen) const;

private:
    void changed();

    QImage m_preview;
    QSize m_size;
    QList<QRect> m_rects;
};
