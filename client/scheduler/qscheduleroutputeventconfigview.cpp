#include "client/scheduler/qscheduleroutputeventconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerOutputEventConfigView::QSchedulerOutputEventConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerOutputEventConfigView"));
    setWindowTitle(tr("Configure event"));
    resize(375, 150);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *label = new QLabel(tr("Output:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setMaximumSize(50, 16777215);
    m_comboBox = makeObjectBox();
    form->addRow(label, m_comboBox);
    auto *delayLabel = new QLabel(tr("Activate after:"), this);
    delayLabel->setObjectName(QStringLiteral("label_3"));
    m_spinBox = makeSecondsBox();
    form->addRow(delayLabel, m_spinBox);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerOutputEventConfigView::configureEvent);
}

void QSchedulerOutputEventConfigView::load()
{
    loadItem<IfGetSchedulerOutputEvent>(
        [this](const IfGetSchedulerOutputEvent::Response &response) {
            fillObjects(m_comboBox, response.objects, response.outputId);
            m_spinBox->setValue(response.activationTime);
        });
}

void QSchedulerOutputEventConfigView::configureEvent()
{
    storeItem<IfSetSchedulerOutputEvent>([this](IfSetSchedulerOutputEvent::Request &request) {
        request.outputId = m_comboBox->selectedObject();
        request.activationTime = m_spinBox->value();
    });
}
