#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtXml/QDomElement>
#include <QtXml/QDomNode>

class QGraphicsScene;

// The client's e-maps: one e-map per group and per recorder of the central
// server's recorder tree (ids "emap." + the tree id after its first "."), each
// a graphics scene on which its members are placed. Without the recorder
// controller there are no e-maps: every query answers empty, null or false.
//
// The implementing object (QEmapManager) is a QObject with the signal
// emapTreeChanged(); reach it with dynamic_cast<QObject *>.
// Threading: GUI thread only. Lifetime: owned by the client application.
class EmapManagerInterface
{
public:
    virtual ~EmapManagerInterface() = default;

    // Root of the e-map tree; null while there is none.
    virtual QDomElement emapTree() = 0;
    // Appends a deep copy of the root to `node`.
    virtual void copyEmapTree(QDomNode node) = 0;
    // "emap.root".
    virtual QString rootId() = 0;
    // The id of the parent of the e-map `id`; empty when there is none.
    virtual QString emapObject(const QString &id) = 0;
    virtual QString emapText(const QString &id) = 0;
    virtual QString emapIcon(const QString &id) = 0;
    // The first e-map that shows the object; empty when none.
    virtual QString emapOfObject(const QString &objectId) = 0;
    // Places the object at (0, 0) with the default view; false for an empty
    // object id or an unknown e-map.
    virtual bool addObject(const QString &emapId, const QString &objectId) = 0;
    // Removes the object's first item; false for an empty object id or an
    // unknown e-map.
    virtual bool removeObject(const QString &emapId, const QString &objectId) = 0;
    // The e-map's scene, owned by the manager; null when unknown.
    virtual QGraphicsScene *scene(const QString &id) = 0;
};

#define EmapManagerInterface_iid "com.tesmo.Kiv.EmapManagerInterface/1.0"
Q_DECLARE_INTERFACE(EmapManagerInterface, EmapManagerInterface_iid)
