#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtXml/QDomNode>

class QAction;

// Bits of an action factory's flag word (ActionFactoryInterface::hasFlags,
// ActionManagerInterface::appendItems).
namespace ActionFlag {
enum : uint {
    Shortcut = 0x01, // offered for keyboard shortcuts
    Toolbox = 0x02, // listed by the toolbox
    JoystickPair = 0x04, // driven by a pair of joystick axes (x, y)
    JoystickAxis = 0x08, // driven by one joystick axis
};
}

// Factory of one action or of a family of actions (a grouped factory: one
// action per window, per input context, per PTZ direction and so on).
//
// Lifetime: once registered, the action registry owns the factory.
// Threading: GUI thread only.
class ActionFactoryInterface
{
public:
    virtual ~ActionFactoryInterface() = default;

    // True when every bit set in `flags` is set in the factory's flag word.
    virtual bool hasFlags(uint flags) const = 0;
    // Makes the action for the full name, owned by `parent`; `params` is its
    // base context (window-bound actions read "window"). Null when refused.
    virtual QAction *createAction(QObject *parent, const QString &name,
                                  const QContextData &params) = 0;
    virtual bool isGroup() const = 0;
    // A grouped factory appends one "item" element ("object" = full action
    // name, "text", "icon") per action it can make; others append nothing.
    virtual void appendItems(QDomNode node) = 0;
};

// Registry of action factories, listed under categories like the view
// registry. Names are looked up by their part before the first ".".
//
// Threading: GUI thread only; no locks.
class ActionManagerInterface
{
public:
    // Deletes every factory still registered.
    virtual ~ActionManagerInterface() = default;

    // Appends attribute-only copies of the category elements; true even when
    // there is none.
    virtual bool appendCategories(QDomNode node) = 0;
    virtual bool addCategory(const QString &category, const QString &text,
                             const QString &icon) = 0;
    virtual bool removeCategory(const QString &category) = 0;
    // Like the view registry; a grouped factory lists its own actions instead
    // of its group item.
    virtual bool appendItems(QDomNode node, const QString &category, uint flags) = 0;
    virtual bool appendAllItems(QDomNode node) = 0;
    virtual bool registerFactory(const QString &id, const QString &category,
                                 const QString &text, const QString &icon,
                                 ActionFactoryInterface *factory) = 0;
    virtual bool unregisterFactory(const QString &id) = 0;
    virtual bool contains(const QString &name) const = 0;
    // Null when no factory serves the name's lookup key.
    virtual QAction *createAction(QObject *parent, const QString &name,
                                  const QContextData &params) = 0;
    // Text and icon of the registered item whose "object" is the full name.
    virtual QString text(const QString &name) const = 0;
    virtual QString icon(const QString &name) const = 0;
    // Creates, triggers once and deletes the action; false when the name is
    // not registered.
    virtual bool invokeAction(const QString &name) = 0;
};

#define ActionFactoryInterface_iid "com.tesmo.Kiv.ActionFactoryInterface/1.0"
Q_DECLARE_INTERFACE(ActionFactoryInterface, ActionFactoryInterface_iid)
#define ActionManagerInterface_iid "com.tesmo.Kiv.ActionManagerInterface/1.0"
Q_DECLARE_INTERFACE(ActionManagerInterface, ActionManagerInterface_iid)
