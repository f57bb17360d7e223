/*
 * Builds the dialog that picks a camera, a preset number and a wait. load() copies the Get
 * response into the combo box, line edit and spin box, and pressing Ok lets configureAction() copy
 * them back into a Set request. The preset is held as text in between, so it is converted on the
 * way in and on the way out.
 */
#include "client/scheduler/qschedulerptzpresetactionconfigview.h"

#include "client/views/qxmlcombobox.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

QSchedulerPtzPresetActionConfigView::QSchedulerPtzPresetActionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerPtzPresetActionConfigView"));
    setWindowTitle(tr("Recall preset"));
    resize(364, 134);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *channelRow = new QHBoxLayout;
    channelRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Video channel:"), this);
    label->setObjectName(QStringLiteral("label"));
    channelRow->addWidget(label);
    m_comboBox = makeObjectBox();
    // Lets the box take the row's spare width, so the label keeps its natural size.
    m_comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    channelRow->addWidget(m_comboBox);
    layout->addLayout(channelRow);

    auto *presetRow = new QHBoxLayout;
    presetRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto *presetLabel = new QLabel(tr("Preset:"), this);
    presetLabel->setObjectName(QStringLiteral("label_4"));
    presetRow->addWidget(presetLabel);
    m_presetEdit = new QLineEdit(this);
    m_presetEdit->setObjectName(QStringLiteral("presetEdit"));
    presetRow->addWidget(m_presetEdit);
    auto *waitLabel = new QLabel(tr("Recall after:"), this);
    waitLabel->setObjectName(QStringLiteral("label_3"));
    presetRow->addWidget(waitLabel);
    m_spinBox = makeSecondsBox();
    presetRow->addWidget(m_spinBox);
    layout->addLayout(presetRow);

    layout->addLayout(makeButtonRow());
    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerPtzPresetActionConfigView::configureAction);
}

void QSchedulerPtzPresetActionConfigView::load()
{
    loadItem<IfGetPtzPreset>([this](const IfGetPtzPreset::Response &response) {
        fillObjects(m_comboBox, response.objects, response.videoId);
        m_spinBox->setValue(response.waitTime);
        // Gives plain digits without group separators, so that toInt() in configureAction() reads
        // the same number back: 1200 shows as "1200".
        m_presetEdit->setText(QString::number(response.preset));
    });
}

void QSchedulerPtzPresetActionConfigView::configureAction()
{
    storeItem<IfSetPtzPreset>([this](IfSetPtzPreset::Request &request) {
        request.videoId = m_comboBox->selectedObject();
        // Base 10 is fixed, so "010" gives 10 and not an octal 8. Text that is not a whole number,
        // an empty field included, gives 0; the null pointer means that no success flag is asked
        // for.
        request.preset = m_presetEdit->text().toInt(nullptr, 10);
        request.waitTime = m_spinBox->value();
    });
}
