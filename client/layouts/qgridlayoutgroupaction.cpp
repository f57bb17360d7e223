/*
 * Offers one layout group as a combo box in each place the action is shown, and keeps the boxes in
 * step by signals instead of a list of widgets. createWidget() connects each new box to the
 * action's signals, and changes in the layout manager or the window's view are relayed by emitting
 * them. A pick in a box goes straight to the window's state, while a plain trigger shows the group
 * itself.
 */
#include "client/layouts/qgridlayoutgroupaction.h"

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qxmlutils.h"
#include "client/base/windowstateinterface.h"
#include "client/layouts/qlayoutwindow.h"
#include "client/views/qxmlcombobox.h"

QGridLayoutGroupAction::QGridLayoutGroupAction(KivInterface *application, const QString &name,
                                               const QItemContext &context, QObject *parent)
    : QWidgetAction(parent), m_application(application), m_context(context)
{
    // The content signal sent from here reaches no box yet, which is why createWidget() emits it
    // again.
    setGroup(name);
    m_defaultView = name;
    GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("folder"), IconManagerInterface::Plain));
    setText(layouts ? layouts->text(name) : QString());
    // The window is resolved once here: the combo boxes follow that window.
    if (QObject *state = QLayoutWindow::stateObject(m_application, m_context.window()))
        connect(state, SIGNAL(currentViewChanged(QString)), this, SLOT(setCurrentObject(QString)));
    if (auto *manager = dynamic_cast<QObject *>(layouts))
        connect(manager, SIGNAL(layoutChanged(QString, int)), this, SLOT(setupComboBox()));
    connect(this, &QAction::triggered, this, &QGridLayoutGroupAction::selectDefault);
}

QDomElement QGridLayoutGroupAction::groupElement() const
{
    GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
    if (!layouts)
        return {};
    return findObjectElement(layouts->layoutTree(), m_group, true);
}

void QGridLayoutGroupAction::setGroup(const QString &group)
{
    m_group = group;
    emit contentChanged(groupElement(), true);
    updateLayoutEnabled();
}

QWidget *QGridLayoutGroupAction::createWidget(QWidget *parent)
{
    auto *box = new QXmlComboBox(nullptr);
    box->setParent(parent);
    box->setIconManager(m_application ? m_application->icons() : nullptr);
    if (QObject *state = QLayoutWindow::stateObject(m_application, m_context.window()))
        connect(box, SIGNAL(currentItemChanged(QString)), state, SLOT(setView(QString)));
    connect(this, &QGridLayoutGroupAction::actionEnabled, box, &QXmlComboBox::setEnabled);
    // The box is set without signals, so a view change reported by the window is not sent back to
    // setView() as if the user had picked it.
    connect(this, &QGridLayoutGroupAction::selectedObjectChanged, box,
            &QXmlComboBox::setSelectedObjectNoSignals);
    connect(this, &QGridLayoutGroupAction::contentChanged, box, &QXmlComboBox::setContent);
    // Fills the new box; boxes made earlier receive the same content once more.
    emit contentChanged(groupElement(), true);
    updateLayoutEnabled();
    return box;
}

void QGridLayoutGroupAction::setupComboBox()
{
    // The group is looked up anew on each change, so no element of an older tree is kept.
    emit contentChanged(groupElement(), true);
}

void QGridLayoutGroupAction::setCurrentObject(const QString &object)
{
    emit selectedObjectChanged(object);
}

void QGridLayoutGroupAction::selectDefault()
{
    if (WindowStateInterface *state = QLayoutWindow::state(m_application, m_context.window()))
        state->setView(m_defaultView);
}

void QGridLayoutGroupAction::updateLayoutEnabled()
{
    setEnabled(true);
    emit actionEnabled(true);
}
