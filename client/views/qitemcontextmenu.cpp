/*
 * Builds the exclusive groups of checkable entries that edit an area's context. The constructor
 * loads the area's choices into m_context; buildAdvancedMenu then reads them to set the check
 * marks and adds one group for each of its flags that the view type has. Each entry carries its
 * value as action data, and a pick sends it through the group's triggered signal to a setter,
 * which writes it into m_context for context() to return.
 */
#include "client/views/qitemcontextmenu.h"

#include "client/base/archiveinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/base/windowmanagerinterface.h"

#include <QtGui/QActionGroup>

QItemContextMenu::QItemContextMenu(const QContextData &contextData, KivInterface *application,
                                   const QString &viewId, QWidget *parent)
    : QMenu(parent), m_application(application), m_viewId(viewId)
{
    setTitle(tr("Advanced properties"));
    m_context.setOverride(contextData);
}

// False without an application or view manager, which is why buildAdvancedMenu can use
// m_application unchecked inside its branches.
bool QItemContextMenu::viewHasFlag(uint flag) const
{
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    return views && views->hasFlags(m_viewId, flag);
}

QAction *QItemContextMenu::addChoice(QActionGroup *group, const QString &text,
                                     const QVariant &data, bool checked)
{
    QAction *action = addAction(text);
    action->setData(data);
    action->setCheckable(true);
    // setChecked does not emit triggered, so marking the current choice while the menu is built
    // writes nothing to the context.
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

void QItemContextMenu::buildAdvancedMenu()
{
    if (viewHasFlag(ViewFlag::Window)) {
        m_windowGroup = new QActionGroup(this);
        m_windowGroup->setExclusive(true);
        const QString window = m_context.window();
        // An empty name stands for the area's own window. A stored name that is not in the list
        // leaves the group with no mark.
        QAction *own = addChoice(m_windowGroup, tr("Control this window"), QString(), window.isEmpty());
        if (IconManagerInterface *icons = m_application->icons())
            own->setIcon(icons->icon(QStringLiteral("window"), IconManagerInterface::Plain));
        if (WindowManagerInterface *windows = m_application->windows()) {
            for (const QString &name : windows->windows())
                addChoice(m_windowGroup, windows->windowTitle(name), name, name == window);
        }
        connect(m_windowGroup, &QActionGroup::triggered, this, &QItemContextMenu::setWindow);
        addSeparator();
    }
    if (viewHasFlag(ViewFlag::ArchiveMode)) {
        m_archiveModeGroup = new QActionGroup(this);
        m_archiveModeGroup->setExclusive(true);
        // Modes run from -1 and list positions from 0: mode 0 gives position 1, "Show live view",
        // whose data is 1 - 1 = 0 again.
        const int checked = m_context.archMode() + 1;
        const QStringList texts{tr("Show default stream"), tr("Show live view"), tr("Show archive view")};
        for (int i = 0; i < texts.size(); ++i)
            addChoice(m_archiveModeGroup, texts.at(i), i - 1, i == checked);
        connect(m_archiveModeGroup, &QActionGroup::triggered, this, &QItemContextMenu::setArchiveMode);
        addSeparator();
    }
    if (viewHasFlag(ViewFlag::ArchivePlayer)) {
        m_archiveNumberGroup = new QActionGroup(this);
        m_archiveNumberGroup->setExclusive(true);
        const int checked = m_context.archNumber() + 1;
        addChoice(m_archiveNumberGroup, tr("Use default archive player"), -1, checked == 0);
        ArchiveInterface *archive = m_application->archive();
        const int players = archive ? archive->playerCount() : 0;
        for (int i = 0; i < players; ++i) {
            ArchivePlayerInterface *player = archive->player(i);
            // A null player still gets an entry, with an empty text, so the data stays the
            // player's index. With 2 stored, checked is 3 and the entry for i = 2 is marked.
            addChoice(m_archiveNumberGroup, player ? player->name() : QString(), i, i + 1 == checked);
        }
        connect(m_archiveNumberGroup, &QActionGroup::triggered, this,
                &QItemContextMenu::setArchiveNumber);
    }
}

void QItemContextMenu::setWindow(QAction *action)
{
    m_context.setWindow(action->data().toString());
}

void QItemContextMenu::setArchiveMode(QAction *action)
{
    m_context.setArchMode(action->data().toInt());
}

void QItemContextMenu::setArchiveNumber(QAction *action)
{
    m_context.setArchNumber(action->data().toInt());
}
