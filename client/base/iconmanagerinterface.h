#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QIcon>
#include <QtGui/QImage>

// Every icon of the client by name, in four states, and the operator's choice
// of icon per object (camera, input, output), kept in the local settings.
//
// Threading: GUI thread only. Lifetime: owned by the application object.
class IconManagerInterface
{
public:
    // States of icon(): the plain picture, and the "on", "off" and
    // "unconfirmed" variants, drawn from the plain picture when no image of
    // their own exists.
    enum State { Plain = 0, On = 1, Off = 2, Unconfirmed = 3 };

    virtual ~IconManagerInterface() = default;

    // Names offered for choice: built-in, module folder and added icons,
    // without reserved names, sorted.
    virtual QStringList iconNames() = 0;
    // Adds (or replaces) the picture of `name`.
    virtual void addIcon(const QString &name, const QImage &image) = 0;
    // Stores the object's icon choice; emits iconChanged(object) on a change.
    virtual void setObjectIcon(const QString &object, const QString &icon) = 0;
    // Removes the object's icon choice; emits iconChanged(object) when there
    // was one.
    virtual void resetObjectIcon(const QString &object) = 0;
    // The icon of a name or object id in a state; a null icon when no picture
    // exists. A dotted name falls back to shorter prefixes.
    virtual QIcon icon(const QString &name, int state = Plain) = 0;
};

#define IconManagerInterface_iid "com.tesmo.Kiv.IconManagerInterface/1.0"
Q_DECLARE_INTERFACE(IconManagerInterface, IconManagerInterface_iid)
