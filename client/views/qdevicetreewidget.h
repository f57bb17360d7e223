#pragma once

#include "client/base/qitemcontext.h"
#include "client/views/qxmltreewidget.h"

#include <QtCore/QHash>

class ActionShortcutManagerInterface;
class IfDeviceInfo;
class KivInterface;
class QAction;

// The objects of one recorder as a two-level tree: one heading per object
// type, under it one entry per object present in the tree's mode (live,
// archive or both, from the context's "archmode"), named by its object key.
// Every entry is bound to the action the action registry makes for its key:
// the entry shows the action's icon, a left double click triggers it, and a
// second column (when the tree has one) shows the action's keyboard shortcut.
// GUI thread only.
class QDeviceTreeWidget : public QXmlTreeWidget
{
    Q_OBJECT

public:
    // Modes of the tree, as the device description's mask kinds.
    enum Mode { LiveMode = 1, ArchiveMode = 2, BothModes = 3 };
    static constexpr int ShortcutColumnWidth = 50;

    QDeviceTreeWidget(QWidget *parent = nullptr, KivInterface *application = nullptr,
                      const QContextData &contextData = QContextData());
    ~QDeviceTreeWidget() override;

    // Takes the application (may be null): its icons, the keyboard shortcut
    // manager and the input context's changes.
    void connectShortcuts(KivInterface *application);
    // Sets the context's base; existing actions are made again for it.
    void setContext(const QContextData &contextData);
    const QItemContext &context() const { return m_context; }
    Mode mode() const;
    // Fills the tree with the objects of `device`; archive keys name
    // `archivePlayer` when it is 0 or more.
    void rebuild(IfDeviceInfo *device, int archivePlayer);

    QAction *actionFor(const QString &objectKey) const { return m_actions.value(objectKey); }
    int actionCount() const { return int(m_actions.size()); }

protected slots:
    void refreshIcons();
    void refreshShortcuts();
    void actionChanged();

protected:
    void rebuildActions();
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void deleteActions();
    void dropEntries();

    KivInterface *m_application = nullptr;                 // not owned
    QItemContext m_context;
    ActionShortcutManagerInterface *m_shortcuts = nullptr; // not owned
    QHash<QString, QAction *> m_actions;                   // children
    // The entries of each object key: an action's change reaches its entries
    // without a walk of the whole tree. Made again by the first change after
    // the tree's rows changed (dropped whenever rows come or go).
    QMultiHash<QString, QXmlTreeWidgetItem *> m_entries;
    bool m_entriesValid = false;
};
