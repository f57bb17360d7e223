/*
 * Builds the dialog for an output action and moves its three values between the widgets and the
 * item. The constructor lays out an output box, a seconds box and a check box. load() fills them
 * from the Get response; pressing Ok runs configureAction(), which copies them into the Set
 * request. The two lambdas have to cover the same fields, or a value would be shown without being
 * stored.
 */
#include "client/scheduler/qscheduleroutputactionconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerOutputActionConfigView::QSchedulerOutputActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerOutputActionConfigView"));
    setWindowTitle(tr("Configure action"));
    resize(310, 190);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout_3"));
    auto *label = new QLabel(tr("Output:"), this);
    label->setObjectName(QStringLiteral("label"));
    // The 50 pixels cap the width alone: 16777215 is Qt's default maximum size, so the height
    // stays unbounded.
    label->setMaximumSize(50, 16777215);
    m_comboBox = makeObjectBox();
    form->addRow(label, m_comboBox);
    auto *delayLabel = new QLabel(tr("Delay time:"), this);
    delayLabel->setObjectName(QStringLiteral("label_3"));
    m_spinBox = makeSecondsBox();
    form->addRow(delayLabel, m_spinBox);
    layout->addLayout(form);
    m_checkBox = new QCheckBox(tr("Change permamently"), this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    layout->addWidget(m_checkBox);
    // okButton() is asked for after this row is made; keep that order.
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerOutputActionConfigView::configureAction);
}

void QSchedulerOutputActionConfigView::load()
{
    loadItem<IfGetSchedulerOutputAction>([this](const IfGetSchedulerOutputAction::Response &r) {
        fillObjects(m_comboBox, r.objects, r.outputId);
        // A delay outside the spin box's range is clamped by setValue(), and Ok would then store
        // the clamped number.
        m_spinBox->setValue(r.delayTime);
        m_checkBox->setChecked(r.persistent);
    });
}

void QSchedulerOutputActionConfigView::configureAction()
{
    storeItem<IfSetSchedulerOutputAction>([this](IfSetSchedulerOutputAction::Request &request) {
        request.outputId = m_comboBox->selectedObject();
        request.delayTime = m_spinBox->value();
        request.persistent = m_checkBox->isChecked();
    });
}
