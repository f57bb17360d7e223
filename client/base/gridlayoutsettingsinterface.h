#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QVariant>

class GridDataInterface;
class GlobalSettingsInterface;
class LocalSettingsInterface;

// What one shown layout displays: its grid and, per area (index 0 ..
// areaCount() - 1, the grid slot), a view id, a stream index, a digital zoom
// rectangle (0..10000 scale of the picture), a context and free values; plus
// layout-wide parameters. Pseudo layouts (ids beginning "video." or "emap.",
// the empty id and "empty") have one area that shows the id itself.
//
// The implementing object (QGridLayoutSettings) is a QObject with the signals
// gridChanged(), paramChanged(QString), viewChanged(int,QString),
// contextChanged(int), streamChanged(int,int), zoomChanged(int,QRect) and
// valueChanged(int,QString,QVariant); reach it with dynamic_cast<QObject *>.
//
// Threading: every operation may be called from any thread; the object guards
// its state with its own recursive mutex and emits its signals after
// releasing it, so directly connected slots may call back. Out-of-range areas
// answer neutral values and are ignored by setters.
// Lifetime: owned by the layout manager.
class GridLayoutSettingsInterface
{
public:
    virtual ~GridLayoutSettingsInterface() = default;

    // False while saving is switched off (layout removed from the tree).
    virtual bool enabled() = 0;
    // 0 for ids holding ".local.", else 1 for ".global.", else 2.
    virtual int scope() = 0;
    virtual QString id() = 0;
    // columns x rows of the grid.
    virtual int areaCount() = 0;
    virtual void gridData(QSize &size, QList<QRect> &rects) = 0;
    // Copies this layout's grid into `grid`; nothing for null.
    virtual void gridData(GridDataInterface *grid) = 0;
    virtual void setView(int area, const QString &name) = 0;
    virtual QString view(int area) = 0;
    virtual void setZoom(int area, const QRect &zoom) = 0;
    // QRect(0, 0, 10000, 10000) when out of range or not zoomed.
    virtual QRect zoom(int area) = 0;
    virtual bool isZoom(int area) = 0;
    virtual void setParam(const QString &name, const QVariant &value) = 0;
    virtual QVariant param(const QString &name) = 0;
    virtual void setValue(int area, const QString &name, const QVariant &value) = 0;
    virtual QVariant value(int area, const QString &name) = 0;
    // Accepts any integer; always answers false.
    virtual bool setStream(int area, int stream) = 0;
    virtual int stream(int area) = 0;
    virtual void setContext(int area, const QContextData &context) = 0;
    virtual QContextData context(int area) = 0;
    // The cell is covered by a larger area (its slot is empty); true out of range.
    virtual bool isAreaEmpty(int area) = 0;
    // Exchanges two whole area records; false when either is out of range.
    virtual bool swap(int area1, int area2) = 0;
};

// The editing face: per-area settings groups ("a%1") and grid changes.
class GridLayoutSettingsInterfaceEx : public GridLayoutSettingsInterface
{
public:
    // New child groups "a%1" of the layout's global / local group; the caller
    // owns them. These four do not take the mutex.
    virtual GlobalSettingsInterface *areaGlobalSettings(int area) = 0;
    virtual LocalSettingsInterface *areaLocalSettings(int area) = 0;
    virtual void removeAreaGlobalSettings(int area) = 0;
    virtual void removeAreaLocalSettings(int area) = 0;
    // The grid's setRect / checkRect under the mutex; a pseudo layout answers
    // true to setRect without changing anything.
    virtual bool setRect(int item, const QRect &rect) = 0;
    virtual bool checkRect(int item, const QRect &rect) = 0;
};

#define GridLayoutSettingsInterface_iid "com.tesmo.Kiv.GridLayoutSettingsInterface/1.0"
#define GridLayoutSettingsInterfaceEx_iid "com.tesmo.Kiv.GridLayoutSettingsInterfaceEx/1.0"
Q_DECLARE_INTERFACE(GridLayoutSettingsInterface, GridLayoutSettingsInterface_iid)
Q_DECLARE_INTERFACE(GridLayoutSettingsInterfaceEx, GridLayoutSettingsInterfaceEx_iid)
