/*
 * Offers the client's windows and layouts in two boxes and stores the chosen pair as the action's
 * target. The constructor fills both boxes from the application's managers, so the choices come
 * from this client and not from the scheduler. load() then only selects the stored pair in those
 * lists, and configureAction() reads the selection back when Ok is pressed.
 */
#include "client/scheduler/qschedulerlayoutactionconfigview.h"

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <QtXml/QDomDocument>

QSchedulerLayoutActionConfigView::QSchedulerLayoutActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerLayoutActionConfigView"));
    setWindowTitle(tr("Show layout"));
    resize(371, 141);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    // The application may be null: the form is still built, but without icons and with both boxes
    // left empty.
    IconManagerInterface *icons = application ? application->icons() : nullptr;

    auto *monitorRow = new QHBoxLayout;
    monitorRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *monitorLabel = new QLabel(tr("Monitor:"), this);
    monitorLabel->setObjectName(QStringLiteral("label_2"));
    // Each row is a layout of its own, so both labels get the same limit of 60 pixels and leave
    // the remaining width to the boxes.
    monitorLabel->setMaximumWidth(60);
    monitorRow->addWidget(monitorLabel);
    m_monitorBox = new QXmlComboBox(this, icons);
    m_monitorBox->setObjectName(QStringLiteral("monitorBox"));
    monitorRow->addWidget(m_monitorBox);
    layout->addLayout(monitorRow);

    auto *layoutRow = new QHBoxLayout;
    layoutRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *layoutLabel = new QLabel(tr("Layout:"), this);
    layoutLabel->setObjectName(QStringLiteral("label"));
    layoutLabel->setMaximumWidth(60);
    layoutRow->addWidget(layoutLabel);
    m_layoutBox = new QXmlComboBox(this, icons);
    m_layoutBox->setObjectName(QStringLiteral("layoutBox"));
    layoutRow->addWidget(m_layoutBox);
    layout->addLayout(layoutRow);

    // Creates the Ok button that the next statement connects; Cancel is already connected inside
    // the call.
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerLayoutActionConfigView::configureAction);

    // The window manager writes its entries below an element it is given, so a root "item" is made
    // for it first. The layout manager further down hands over a finished tree and needs no such
    // step.
    if (WindowManagerInterface *windows = application ? application->windows() : nullptr) {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("item"));
        document.appendChild(root);
        windows->windowListXml(root);
        m_monitorBox->setContent(root);
    }
    if (GridLayoutManagerInterface *layouts = application ? application->layouts() : nullptr)
        m_layoutBox->setContent(layouts->layoutTree());
}

void QSchedulerLayoutActionConfigView::load()
{
    // The selection is made only after the Get command succeeded. If it failed, the boxes stay as
    // the constructor left them, and pressing Ok sends whatever they show then.
    loadItem<IfGetLayoutAction>([this](const IfGetLayoutAction::Response &response) {
        m_monitorBox->setSelectedObject(response.monitor);
        m_layoutBox->setSelectedObject(response.layout);
    });
}

void QSchedulerLayoutActionConfigView::configureAction()
{
    // storeItem() has already set the task and item names when this runs, so only the action's own
    // two fields are filled in here.
    storeItem<IfSetLayoutAction>([this](IfSetLayoutAction::Request &request) {
        request.monitor = m_monitorBox->selectedObject();
        request.layout = m_layoutBox->selectedObject();
    });
}
