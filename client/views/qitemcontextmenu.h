#pragma once

#include "client/base/qitemcontext.h"

#include <QtWidgets/QMenu>

class KivInterface;
class QActionGroup;

// The context menu of a layout area. Its owner adds the area's own entries;
// while the administrator is logged in, buildAdvancedMenu adds the choices of
// the area's context (controlled window, live or archive view, archive
// player), as far as the area's view type takes them. The edited choices are
// read back with context(). Lives for one context-menu event. GUI thread only.
class QItemContextMenu : public QMenu
{
    Q_OBJECT

public:
    // `contextData` (the area's context) becomes the menu context's override.
    QItemContextMenu(const QContextData &contextData, KivInterface *application,
                     const QString &viewId, QWidget *parent = nullptr);

    void buildAdvancedMenu();
    // The override part of the context, as edited.
    QContextData context() const { return m_context.overrideData(); }

private slots:
    void setWindow(QAction *action);
    void setArchiveMode(QAction *action);
    void setArchiveNumber(QAction *action);

private:
    bool viewHasFlag(uint flag) const;
    QAction *addChoice(QActionGroup *group, const QString &text, const QVariant &data, bool checked);

    KivInterface *m_application; // not owned
    QString m_viewId;
    QItemContext m_context;
    QActionGroup *m_windowGroup = nullptr;
    QActionGroup *m_archiveModeGroup = nullptr;
    QActionGroup *m_archiveNumberGroup = nullptr;
};
