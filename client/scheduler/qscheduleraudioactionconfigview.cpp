/*
 * Builds the small form for choosing an audio channel and ties it to the get and set commands.
 * load() fetches the candidates together with the stored choice and fills the combo box from that
 * one response; pressing OK runs configureAction(), which sends the selected object back. Both
 * need m_comboBox, which the constructor creates.
 */
#include "client/scheduler/qscheduleraudioactionconfigview.h"

#include "client/scheduler/qscheduleractioncommands.h"
#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

QSchedulerAudioActionConfigView::QSchedulerAudioActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerAudioActionConfigView"));
    setWindowTitle(tr("Set audio channel"));
    resize(294, 121);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Audio channel:"), this);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label);
    m_comboBox = makeObjectBox();
    row->addWidget(m_comboBox);
    layout->addLayout(row);
    layout->addLayout(makeButtonRow());
    // Connected to pressed, so the choice is stored as the button goes down, not when it is
    // released.
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerAudioActionConfigView::configureAction);
}

void QSchedulerAudioActionConfigView::load()
{
    loadItem<IfGetAudioAction>([this](const IfGetAudioAction::Response &response) {
        fillObjects(m_comboBox, response.objects, response.audio);
    });
}

void QSchedulerAudioActionConfigView::configureAction()
{
    // The lambda sets just the channel, the one request field that belongs to this action type.
    storeItem<IfSetAudioAction>([this](IfSetAudioAction::Request &request) {
        request.audio = m_comboBox->selectedObject();
    });
}
