#include "client/scheduler/qschedulernodeviceconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerNoDeviceConfigView::QSchedulerNoDeviceConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerNoDeviceConfigView"));
    setWindowTitle(tr("No connection"));
    resize(400, 138);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *label = new QLabel(tr("Device:"), this);
    label->setObjectName(QStringLiteral("label"));
    m_comboBox = makeObjectBox();
    form->addRow(label, m_comboBox);
    auto *delayLabel = new QLabel(tr("Activate after:"), this);
    delayLabel->setObjectName(QStringLiteral("label_3"));
    m_spinBox = makeSecondsBox();
    form->addRow(delayLabel, m_spinBox);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this, &QSchedulerNoDeviceConfigView::configureEvent);
}

void QSchedulerNoDeviceConfigView::load()
{
    loadItem<IfGetNoDeviceEvent>([this](const IfGetNoDeviceEvent::Response &response) {
        fillObjects(m_comboBox, response.objects, response.deviceId);
        m_spinBox->setValue(response.activationTime);
    });
}

void QSchedulerNoDeviceConfigView::configureEvent()
{
    storeItem<IfSetNoDeviceEvent>([this](IfSetNoDeviceEvent::Request &request) {
        request.deviceId = m_comboBox->selectedObject();
        request.activationTime = m_spinBox->value();
    });
}
