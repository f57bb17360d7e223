/*
 * Edits which camera, which of its motion windows and what activation time a motion item uses. The
 * combo box drives the rest: a change of camera runs videoChannelChanged, which sets m_windowCount
 * and shows that many check boxes. Loading and storing both walk only the first m_windowCount
 * boxes, so the camera has to be selected before the window mask is applied.
 */
#include "client/scheduler/qschedulervideomotionconfigview.h"

#include "client/base/kivinterface.h"
#include "client/views/qxmlcombobox.h"
#include "core/objects/ifvideochannel.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

QSchedulerVideoMotionConfigView::QSchedulerVideoMotionConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerVideoMotionConfigView"));
    setWindowTitle(tr("Motion detection"));
    resize(474, 109);
    setMaximumSize(474, 257);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Video channel:"), this);
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label);
    m_comboBox = makeObjectBox();
    row->addWidget(m_comboBox);
    auto *delayLabel = new QLabel(tr("Activate after:"), this);
    delayLabel->setObjectName(QStringLiteral("label_3"));
    row->addWidget(delayLabel);
    m_spinBox = makeSecondsBox();
    m_spinBox->setMinimumSize(0, 0);
    m_spinBox->setMaximumWidth(70);
    row->addWidget(m_spinBox);
    layout->addLayout(row);
    m_gridLayout = new QGridLayout;
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    layout->addLayout(m_gridLayout);
    layout->addLayout(makeButtonRow());

    // All the boxes are made once and only shown or hidden later, so the index in m_windows always
    // equals the bit number in the mask. They fill rows of four: window 6 goes to row 1, column 1.
    for (int n = 1; n <= MaxWindows; ++n) {
        auto *box = new QCheckBox(tr("Motion window %1").arg(n), this);
        m_windows.append(box);
        m_gridLayout->addWidget(box, (n - 1) / 4, (n - 1) % 4);
        box->hide();
    }

    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerVideoMotionConfigView::configureEvent);
    // Connected here, before load() can fill the combo box, because the load callback relies on
    // this slot having set the window count.
    connect(m_comboBox, &QXmlComboBox::currentItemChanged, this,
            &QSchedulerVideoMotionConfigView::videoChannelChanged);
}

// Recomputes the window count for the given camera and shows the matching boxes. The count starts
// from 0, so an id for which no channel is found hides them all. Hiding a box does not clear its
// check mark.
void QSchedulerVideoMotionConfigView::videoChannelChanged(const QString &videoId)
{
    m_windowCount = 0;
    IfApp *core = application() ? application()->core() : nullptr;
    if (const QIfPtr<IfVideoChannel> channel
        = QSchedulerItemUtils::findObject<IfVideoChannel>(core, videoId)) {
        // No recorder reports how many motion windows a camera has: the
        // recorder plug-in sets this value to 1 for every camera whenever the
        // recorder's server state arrives (one motion bit per camera), and it
        // is 0 once the camera is gone. So a recorder's camera offers one
        // window; the clamp keeps any other provider within the 32 boxes.
        m_windowCount = std::clamp(channel->stateBitA(), 0, int(MaxWindows));
    }
    // Only the windows the chosen camera has are offered.
    for (int i = 0; i < MaxWindows; ++i)
        m_windows.at(i)->setVisible(i < m_windowCount);
}

void QSchedulerVideoMotionConfigView::load()
{
    loadItem<IfGetVideoMotionEvent>([this](const IfGetVideoMotionEvent::Response &response) {
        // Selecting the camera runs videoChannelChanged, which sets the count.
        fillObjects(m_comboBox, response.objects, response.videoId);
        m_spinBox->setValue(response.activationTime);
        for (int i = 0; i < m_windowCount; ++i) {
            // Bit i stands for the box labelled i + 1: a mask of 5 checks windows 1 and 3. The
            // unsigned constant keeps the shift defined up to bit 31.
            if (response.windowMask & (1u << i))
                m_windows.at(i)->setChecked(true);
        }
    });
}

void QSchedulerVideoMotionConfigView::configureEvent()
{
    storeItem<IfSetVideoMotionEvent>([this](IfSetVideoMotionEvent::Request &request) {
        request.videoId = m_comboBox->selectedObject();
        request.activationTime = m_spinBox->value();
        quint32 mask = 0;
        // Boxes beyond the count may still be checked from another camera, so they are left out
        // here. With three windows shown and the second and third checked, the mask is 2 + 4 = 6.
        for (int i = 0; i < m_windowCount; ++i) {
            if (m_windows.at(i)->checkState() == Qt::Checked)
                mask |= 1u << i;
        }
        request.windowMask = mask;
    });
}
