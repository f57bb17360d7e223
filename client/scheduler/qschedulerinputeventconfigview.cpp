#include "client/scheduler/qschedulerinputeventconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerInputEventConfigView::QSchedulerInputEventConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerInputEventConfigView"));
    setWindowTitle(tr("Configure event"));
    resize(358, 157);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *label = new QLabel(tr("Input:"), this);
    label->setObjectName(QStringLiteral("label"));
    m_comboBox = makeObjectBox();
    form->addRow(label, m_comboBox);
    auto *delayLabel = new QLabel(tr("Activate after:"), this);
    delayLabel->setObjectName(QStringLiteral("label_3"));
    m_spinBox = makeSecondsBox();
    form->addRow(delayLabel, m_spinBox);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerInputEventConfigView::configureEvent);
}

void QSchedulerInputEventConfigView::load()
{
    loadItem<IfGetSchedulerInputEvent>([this](const IfGetSchedulerInputEvent::Response &response) {
        fillObjects(m_comboBox, response.objects, response.inputId);
        m_spinBox->setValue(response.activationTime);
    });
}

void QSchedulerInputEventConfigView::configureEvent()
{
    storeItem<IfSetSchedulerInputEvent>([this](IfSetSchedulerInputEvent::Request &request) {
        request.inputId = m_comboBox->selectedObject();
        request.activationTime = m_spinBox->value();
    });
}
