/*
 * Builds the dialog for an action that recalls one preset, then another after a wait. The
 * constructor adds the labelled rows through a small helper. load() spreads the Get response over
 * the widgets, and pressing Ok runs configureAction(), which gathers them into the Set request;
 * both presets are held as text in between.
 */
#include "client/scheduler/qschedulerptzpresetsactionconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerPtzPresetsActionConfigView::QSchedulerPtzPresetsActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerPtzPresetsActionConfigView"));
    setWindowTitle(tr("Configure action"));
    resize(417, 205);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    // Rows appear in the order of the calls. labelName is read as Latin-1, so pass plain ASCII
    // literals.
    const auto addRow = [this, form](const QString &text, const char *labelName, QWidget *field) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        form->addRow(label, field);
    };
    m_comboBox = makeObjectBox();
    addRow(tr("Video channel:"), "label", m_comboBox);
    m_preset1Edit = new QLineEdit(this);
    m_preset1Edit->setObjectName(QStringLiteral("preset1Edit"));
    addRow(tr("First preset:"), "label_4", m_preset1Edit);
    m_preset2Edit = new QLineEdit(this);
    m_preset2Edit->setObjectName(QStringLiteral("preset2Edit"));
    addRow(tr("Second preset:"), "label_5", m_preset2Edit);
    m_spinBox = makeSecondsBox();
    addRow(tr("Recall second preset after:"), "label_3", m_spinBox);
    layout->addLayout(form);
    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerPtzPresetsActionConfigView::configureAction);
}

void QSchedulerPtzPresetsActionConfigView::load()
{
    loadItem<IfGetPtzPresets>([this](const IfGetPtzPresets::Response &response) {
        fillObjects(m_comboBox, response.objects, response.videoId);
        // A wait outside the spin box's range is clamped here, and Ok then stores the clamped
        // value.
        m_spinBox->setValue(response.waitTime);
        m_preset1Edit->setText(QString::number(response.preset1));
        m_preset2Edit->setText(QString::number(response.preset2));
    });
}

void QSchedulerPtzPresetsActionConfigView::configureAction()
{
    storeItem<IfSetPtzPresets>([this](IfSetPtzPresets::Request &request) {
        request.videoId = m_comboBox->selectedObject();
        // Each preset is parsed on its own: "3" and "x" give 3 and 0, since toInt() returns 0 for
        // text it cannot read.
        request.preset1 = m_preset1Edit->text().toInt(nullptr, 10);
        request.preset2 = m_preset2Edit->text().toInt(nullptr, 10);
        request.waitTime = m_spinBox->value();
    });
}
