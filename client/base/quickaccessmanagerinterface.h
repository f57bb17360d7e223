#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomNode>

// One numbered list of the quick access pop-up: windows, layouts, cameras,
// presets and so on. GUI thread only; owned by the quick access manager.
class QuickAccessItemInterface
{
public:
    virtual ~QuickAccessItemInterface() = default;

    // Translated title shown in the pop-up and as the quick access action's text.
    virtual QString title() = 0;
    // Icon manager name of the item's icon.
    virtual QString iconName() = 0;
    // Appends one "item" element ("object", "icon", "text") per entry, in
    // entry order; what invoke() refers to is the list last filled.
    virtual void fillItems(QDomNode node) = 0;
    // Performs entry n (0-based); false when n is outside the last list.
    virtual bool invoke(int n) = 0;
};

// The registry of quick access items, registered in the client plug-in
// registry as "QuickAccessManager". GUI thread only.
class QuickAccessManagerInterface
{
public:
    virtual ~QuickAccessManagerInterface() = default;

    // Registered ids, in ascending order.
    virtual QStringList itemIds() = 0;
    // Takes ownership on success; false for a null item or a used id (the
    // item is then not taken).
    virtual bool registerItem(const QString &id, QuickAccessItemInterface *item) = 0;
    // Null for an unknown id.
    virtual QuickAccessItemInterface *item(const QString &id) = 0;
};

#define QuickAccessManagerInterface_iid "com.tesmo.Kiv.QuickAccessManagerInterface/1.0"
Q_DECLARE_INTERFACE(QuickAccessManagerInterface, QuickAccessManagerInterface_iid)
