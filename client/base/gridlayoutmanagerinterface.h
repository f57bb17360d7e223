#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

class GridDataInterface;
class GridLayoutSettingsInterface;

// The client's owner of layouts. It keeps two trees of "item" elements
// ("text", "icon", "object"; groups carry "group"):
// - the standard layouts (grid shapes read from "layouts.xml" or the built-in
//   set), each with a GridDataInterface geometry and a preview icon named by
//   its id;
// - the recorder layout tree of the connected profile: root "group.root",
//   recorders and recorder groups ("layoutGroup." + id), layouts ("layout."
//   ids, with "type" = standard layout and "time" = display seconds).
// It hands out one settings object per layout id (never null).
//
// The implementing object (QDvrGridLayoutManager) is a QObject with the
// signals layoutChanged(QString id, int reason) (0 tree reloaded, empty id;
// 2 added; 3 removed; 4 moved; 5 text; 6 display time; 7 icon) and
// layoutsForDeviceChanged(QString deviceId); reach it with
// dynamic_cast<QObject *>.
//
// Threading: GUI thread only. Lifetime: owned by the client application.
// "Find" below means the tree root itself or the first element under it, in
// document order, whose "object" equals the id.
class GridLayoutManagerInterface
{
public:
    virtual ~GridLayoutManagerInterface() = default;

    // Root of the standard tree; null when no layout file could be read.
    virtual const QDomElement &standardLayouts() = 0;
    // Geometry of a standard layout id; null when unknown.
    virtual GridDataInterface *gridData(const QString &id) = 0;
    // Root of the recorder tree; null before the first profile load.
    virtual const QDomElement &layoutTree() = 0;
    // Appends a deep copy of the recorder tree under `parent`.
    virtual void copyLayoutTree(QDomNode &parent) = 0;

    virtual bool canAddChild(const QString &group) = 0;
    virtual bool canDelete(const QString &element) = 0;
    virtual bool canModifyData(const QString &element) = 0;
    virtual bool canMove(const QString &element, const QString &afterElement) = 0;
    // Kept for callers of the interface; always answers an empty string.
    virtual QString defaultLayout(const QString &group, const QString &deviceId, int areaCount) = 0;

    // Creates layout baseLayout + "." + name in a layout group, fills it with
    // the group's cameras and stores the group; the new id, or empty.
    virtual QString addLayout(const QString &name, const QString &baseLayout, const QString &text,
                              int time, const QString &group) = 0;
    virtual void removeElement(const QString &id) = 0;
    // Moves `element` after `afterElement`, or to the front of a group (after
    // its All cameras layout) when `afterElement` is a layout group.
    virtual void moveElement(const QString &element, const QString &afterElement) = 0;
    virtual void setText(const QString &id, const QString &text) = 0;
    virtual QString text(const QString &id) = 0;
    virtual void setDisplayTime(const QString &id, int seconds) = 0;
    virtual int displayTime(const QString &id) = 0;
    // Sets (or, for an empty icon, resets) the object's icon alias.
    virtual void setIcon(const QString &id, const QString &icon) = 0;
    virtual bool contains(const QString &id) = 0;
    virtual bool isGroup(const QString &id) = 0;
    virtual QString parentOf(const QString &id) = 0;
    // "group.root".
    virtual QString rootId() = 0;
    // (layout id, display seconds) of a group's layouts with a positive time,
    // sub-groups flattened in place.
    virtual QList<QPair<QString, int>> groupLayouts(const QString &id) = 0;
    // (layout id, text) of a group's layouts, sub-groups flattened in place.
    virtual QList<QPair<QString, QString>> childItems(const QString &id) = 0;
    // Appends a copy of the recorder's element ("layoutGroup." + deviceId).
    virtual void copyDeviceLayouts(const QString &deviceId, QDomNode &parent) = 0;
    // The settings object of any layout id, made on first request; never null.
    virtual GridLayoutSettingsInterface *layoutSettings(const QString &id) = 0;
};

#define GridLayoutManagerInterface_iid "com.tesmo.Kiv.GridLayoutManagerInterface/1.0"
Q_DECLARE_INTERFACE(GridLayoutManagerInterface, GridLayoutManagerInterface_iid)
