#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomNode>

class WindowStateInterface;

// The named application windows (monitors) of the client: which exist, their
// toolkit objects, which one is current, and one state (current view and
// context) per window.
//
// Threading: GUI thread only; signals are emitted synchronously.
// Lifetime: owned by the application object; window objects are not owned.
class WindowManagerInterface
{
public:
    virtual ~WindowManagerInterface() = default;

    // Emits currentWindowChanged(name) on a change.
    virtual void setCurrent(const QString &name) = 0;
    virtual QString current() const = 0;
    // Registered names containing "window.n", in ascending order.
    virtual QStringList windows() const = 0;
    // One "item" element ("object", "icon", "text") per window of windows()
    // that has an object.
    virtual void windowListXml(QDomNode node) = 0;
    // The window object's "icon" / "title" text property; "windows" / the
    // name itself otherwise.
    virtual QString windowIcon(const QString &name) const = 0;
    virtual QString windowTitle(const QString &name) const = 0;
    // The window's object; null when unknown or registered without one.
    virtual QObject *toObject(const QString &name) const = 0;
    // False when the name is registered already.
    virtual bool registerWindow(const QString &name, const QContextData &context,
                                QObject *object) = 0;
    // False when the name is not registered; the window's state stays.
    virtual bool unregisterWindow(const QString &name) = 0;
    virtual bool hasWindow(const QString &name) const = 0;
    // The window's state, made on first request for any name; never null.
    virtual WindowStateInterface *windowState(const QString &name) = 0;
};

#define WindowManagerInterface_iid "com.tesmo.Kiv.WindowManagerInterface/1.0"
Q_DECLARE_INTERFACE(WindowManagerInterface, WindowManagerInterface_iid)
