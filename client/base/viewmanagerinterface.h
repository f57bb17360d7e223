#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtXml/QDomNode>

class QWidget;
class QViewWidget;
class LocalSettingsInterface;
class GlobalSettingsInterface;

// Bits of a view type's flag word (ViewFactoryInterface::hasFlags,
// ViewManagerInterface::appendItems).
namespace ViewFlag {
enum : uint {
    PanelTab = 0x01, // may be a tab of a side-panel item
    Toolbox = 0x02, // listed by the toolbox
    MainTab = 0x04, // may be a main tab of a window
    Window = 0x08, // can be bound to another window ("window" in its context)
    ArchiveMode = 0x10, // offers live or archive video ("archmode")
    ArchivePlayer = 0x20, // offers the choice of archive player ("archnum")
};
}

// Factory of one view class, kept by the view registry.
//
// Lifetime: once registered, the registry owns the factory and deletes it
// when it is destroyed (or hands it back on unregisterFactory).
// Threading: GUI thread only.
class ViewFactoryInterface
{
public:
    virtual ~ViewFactoryInterface() = default;

    // True when every bit set in `flags` is set in the factory's own flag
    // word; 0 is always true.
    virtual bool hasFlags(uint flags) const = 0;

    // Makes the view for the full view id. The new view adopts both settings
    // objects (either may be null); the global one becomes its persistent
    // settings. Returns the view or null.
    virtual QViewWidget *createView(QWidget *parent, const QString &id,
                                    LocalSettingsInterface *localSettings,
                                    GlobalSettingsInterface *globalSettings,
                                    const QContextData &context) = 0;
};

// Registry of view factories, listed under categories in a small XML tree of
// "item" elements ("category", "object", "text", "icon" attributes).
//
// Names are looked up by their part before the first "." (the whole name
// without a "."); the factory always receives the full name.
// Threading: GUI thread only; no locks.
class ViewManagerInterface
{
public:
    // Deletes every factory still registered.
    virtual ~ViewManagerInterface() = default;

    // Appends attribute-only copies of the category elements; false and
    // nothing appended when there is no category.
    virtual bool appendCategories(QDomNode node) = 0;
    // False when the category exists already.
    virtual bool addCategory(const QString &category, const QString &text,
                             const QString &icon) = 0;
    // Removes the category and its items from the tree; the factories stay
    // creatable by name. False when there is no such category.
    virtual bool removeCategory(const QString &category) = 0;
    // Appends a copy of each matching category (all when `category` is empty)
    // with the items whose factory has all `flags`; empty categories are left
    // out. Returns true.
    virtual bool appendItems(QDomNode node, const QString &category, uint flags) = 0;
    virtual bool appendAllItems(QDomNode node) = 0;
    // Refused (false, the factory stays the caller's) for a registered id or a
    // non-empty category that does not exist. An empty category registers the
    // factory without a tree item.
    virtual bool registerFactory(const QString &id, const QString &category,
                                 const QString &text, const QString &icon,
                                 ViewFactoryInterface *factory) = 0;
    // Removes the whole id from the table without deleting the factory.
    virtual bool unregisterFactory(const QString &id) = 0;
    virtual bool contains(const QString &name) const = 0;
    virtual bool hasFlags(const QString &name, uint flags) const = 0;
    // Makes the view through the factory of the id's lookup key. When no view
    // results the settings objects are deleted here (global, then local): the
    // caller hands them over unconditionally.
    virtual QViewWidget *createView(QWidget *parent, const QString &id,
                                    LocalSettingsInterface *localSettings,
                                    GlobalSettingsInterface *globalSettings,
                                    const QContextData &context) = 0;
    // Display text and icon name registered for the name's lookup key.
    virtual QString text(const QString &name) const = 0;
    virtual QString icon(const QString &name) const = 0;
};

#define ViewFactoryInterface_iid "com.tesmo.Kiv.ViewFactoryInterface/1.0"
Q_DECLARE_INTERFACE(ViewFactoryInterface, ViewFactoryInterface_iid)
#define ViewManagerInterface_iid "com.tesmo.Kiv.ViewManagerInterface/1.0"
Q_DECLARE_INTERFACE(ViewManagerInterface, ViewManagerInterface_iid)
