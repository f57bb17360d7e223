/*
 * Builds the form shared by the dialogs that pair one object with a duration. The constructor
 * creates the boxes and wires the button; the header's templates later fill and read them, so both
 * boxes must exist before a subclass calls loadObjectDelay() or storeObjectDelay().
 */
#include "client/scheduler/qschedulerobjectdelayconfigview.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

QSchedulerObjectDelayConfigView::QSchedulerObjectDelayConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData,
    const QString &objectLabel, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    // Kept as a member so that a subclass can adjust it through objectLabel(), as the output event
    // dialog does.
    m_objectLabel = new QLabel(objectLabel, this);
    m_objectLabel->setObjectName(QStringLiteral("label"));
    m_comboBox = makeObjectBox();
    form->addRow(m_objectLabel, m_comboBox);
    auto *delayLabel = new QLabel(tr("Activate after:"), this);
    delayLabel->setObjectName(QStringLiteral("label_3"));
    m_spinBox = makeSecondsBox();
    form->addRow(delayLabel, m_spinBox);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    // Looked up when pressed, so the subclass's override runs.
    connect(okButton(), &QPushButton::pressed, this, [this] { configureEvent(); });
}
