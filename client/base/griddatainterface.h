#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QImage>

// The geometry of one layout: a grid of columns x rows equal cells grouped
// into rectangular areas. Rectangles are in cell units; the list has one slot
// per cell, slot = y * columns + x of an area's top-left cell, and a null
// QRect where no area begins. The slot index is the area number everywhere
// (layout settings, display tiles, per-area settings).
//
// Invariants: at least 1 x 1; at least columns x rows slots; every non-null
// slot normalised and inside the grid.
//
// Threading: no lock of its own; the owner guards it (the layout settings
// object holds its mutex around every use). Lifetime: owned by its creator.
class GridDataInterface
{
public:
    virtual ~GridDataInterface() = default;

    // Takes the grid size and slots of another grid; nothing for null.
    virtual void copyFrom(const GridDataInterface *other) = 0;
    // Width = columns, height = rows.
    virtual const QSize &gridSize() const = 0;
    // All slots, null ones included.
    virtual const QList<QRect> &rects() const = 0;
    // A copy of the 32 x 32 preview of the arrangement.
    virtual QImage preview() const = 0;
    // Whether `rect` (null allowed) may be stored in slot `index`: inside the
    // grid and cutting no other area (swallowing one whole is allowed).
    virtual bool checkRect(int index, const QRect &rect) const = 0;
    // Stores `rect` in slot `index` when checkRect allows it; swallowed areas
    // disappear and cells the old area no longer covers become single areas.
    virtual bool setRect(int index, const QRect &rect) = 0;
};

#define GridDataInterface_iid "com.tesmo.Kiv.GridDataInterface/1.0"
Q_DECLARE_INTERFACE(GridDataInterface, GridDataInterface_iid)
