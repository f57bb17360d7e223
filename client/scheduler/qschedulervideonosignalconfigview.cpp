#include "client/scheduler/qschedulervideonosignalconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerVideoNoSignalConfigView::QSchedulerVideoNoSignalConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerVideoNoSignalConfigView"));
    setWindowTitle(tr("No video signal"));
    resize(388, 150);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *label = new QLabel(tr("Video channel:"), this);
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
            &QSchedulerVideoNoSignalConfigView::configureEvent);
}

void QSchedulerVideoNoSignalConfigView::load()
{
    loadItem<IfGetVideoNoSignalEvent>([this](const IfGetVideoNoSignalEvent::Response &response) {
        fillObjects(m_comboBox, response.objects, response.videoId);
        m_spinBox->setValue(response.activationTime);
    });
}

void QSchedulerVideoNoSignalConfigView::configureEvent()
{
    storeItem<IfSetVideoNoSignalEvent>([this](IfSetVideoNoSignalEvent::Request &request) {
        request.videoId = m_comboBox->selectedObject();
        request.activationTime = m_spinBox->value();
    });
}
