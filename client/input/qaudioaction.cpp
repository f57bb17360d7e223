#include "client/input/qaudioaction.h"

#include "client/base/currentiteminterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifaudiochannel.h"

QAudioAction::QAudioAction(KivInterface *application, const QString &name, const QContextData &,
                           QObject *parent)
    : QAction(parent), m_application(application), m_object(name),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    IfApp *core = m_application ? m_application->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (objects && objects->queryObject(m_object, IfAudioChannel::IID, &out) && out)
        m_channel = static_cast<IfAudioChannel *>(out);

    if (m_channel) {
        m_callbacks->connect(m_channel->connectionNotify(), this,
                             &QAudioAction::onConnectionChanged);
        m_callbacks->connect(m_channel->nameNotify(), this, &QAudioAction::onNameChanged);
        setText(m_channel->name());
        connect(this, &QAction::triggered, this, &QAudioAction::onTriggered);
    } else {
        setEnabled(false);
    }
    if (QObject *current
        = m_application ? dynamic_cast<QObject *>(m_application->current()) : nullptr)
        connect(current, SIGNAL(audioChannelChanged()), this, SLOT(onAudioChannelChanged()));
    if (QObject *icons = m_application ? dynamic_cast<QObject *>(m_application->icons()) : nullptr)
        connect(icons, SIGNAL(iconChanged(QString)), this, SLOT(onIconChanged(QString)));
    // Shown as selected or not from the start, found or not.
    onAudioChannelChanged();
}

QAudioAction::~QAudioAction()
{
    m_callbacks.reset();
    if (m_channel)
        m_channel->release();
}

void QAudioAction::showState(int state)
{
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(m_object, state));
}

void QAudioAction::onConnectionChanged()
{
    if (!m_channel)
        return;
    if (m_channel->isConnected()) {
        setEnabled(true);
        onAudioChannelChanged();
    } else {
        setEnabled(false);
        showState(IconManagerInterface::Unconfirmed);
    }
}

void QAudioAction::onNameChanged()
{
    if (m_channel)
        setText(m_channel->name());
}

void QAudioAction::onAudioChannelChanged()
{
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    const bool selected = current && current->audioChannel() == m_object;
    showState(selected ? IconManagerInterface::On : IconManagerInterface::Off);
}

void QAudioAction::onTriggered()
{
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    if (!current)
        return;
    current->setAudioChannel(current->audioChannel() == m_object ? QString() : m_object);
}

void QAudioAction::onIconChanged(const QString &object)
{
    if (object == m_object)
        onAudioChannelChanged();
}
