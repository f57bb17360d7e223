/*
 * Shows the e-map tree and keeps it in step with the e-map manager and the window. resetEmapTree()
 * refills the widget at construction and on emapTreeChanged(), while onViewChanged() moves the
 * current item when the window switches to another e-map. In the other direction, a left click
 * goes to the window state through showEmapOnMonitor(). If the manager or the window state is
 * missing, the view still works without that link.
 */
#include "client/views/qemapmanagerview.h"

#include "client/base/emapmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/views/qxmltreewidget.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QHeaderView>

QEmapManagerView::QEmapManagerView(KivInterface *application, const QString &id,
                                   LocalSettingsInterface *localSettings,
                                   GlobalSettingsInterface *globalSettings,
                                   const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent),
      m_tree(new QXmlTreeWidget(this)),
      m_layout(new QVBoxLayout(this))
{
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_layout->setObjectName(QStringLiteral("verticalLayout"));
    m_layout->setSpacing(6);
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->addWidget(m_tree);

    m_tree->header()->hide();
    m_tree->setIconManager(application ? application->icons() : nullptr);
    resetEmapTree();
    connect(m_tree, &QXmlTreeWidget::itemLeftClicked, this, &QEmapManagerView::showEmapOnMonitor);

    WindowManagerInterface *windows = application ? application->windows() : nullptr;
    m_windowState = windows ? windows->windowState(context().window()) : nullptr;
    // A dynamic_cast of null gives null, so without a window state no connection is made, and
    // clicks have no effect.
    if (auto *state = dynamic_cast<QObject *>(m_windowState))
        connect(state, SIGNAL(currentViewChanged(QString)), this, SLOT(onViewChanged(QString)));

    if (auto *emaps = dynamic_cast<QObject *>(application ? application->emaps() : nullptr))
        connect(emaps, SIGNAL(emapTreeChanged()), this, SLOT(resetEmapTree()));
}

QEmapManagerView::~QEmapManagerView() = default;

void QEmapManagerView::resetEmapTree()
{
    EmapManagerInterface *emaps = application() ? application()->emaps() : nullptr;
    const QDomElement root = emaps ? emaps->emapTree() : QDomElement();
    // A null root, as before the first rebuild, empties the widget instead of leaving an older
    // tree in it.
    if (root.isNull())
        m_tree->clear();
    else
        m_tree->setContent(root, true);
    m_tree->expandAll();
}

void QEmapManagerView::showEmapOnMonitor(const QString &id)
{
    // A heading names no e-map.
    if (m_windowState && !id.isEmpty())
        m_windowState->setView(id);
}

void QEmapManagerView::onViewChanged(const QString &view)
{
    // A view whose id lacks "emap." leaves the current item as it was.
    if (view.contains(QLatin1String("emap.")))
        m_tree->setCurrentObject(view);
}
