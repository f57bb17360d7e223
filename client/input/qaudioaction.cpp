/*
 * Links one audio channel to the application's current selection. The selection itself is kept by
 * the current item, not here: a trigger writes it there, and the icon follows the
 * audioChannelChanged signal, so the actions of other channels can update as well.
 */
#include "client/input/qaudioaction.h"

#include "client/base/currentiteminterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifaudiochannel.h"

QAudioAction::QAudioAction(KivInterface *application, const QString &name, const QContextData &,
                           QObject *parent)
    : QDeviceObjectAction(application, name, parent), m_channel(findObject<IfAudioChannel>())
{
    // For a channel that is not found, no name is followed and no trigger handler is connected
    // here.
    if (m_channel) {
        callbacks()->connect(m_channel->nameNotify(), this, &QAudioAction::onNameChanged);
        setText(m_channel->name());
        connect(this, &QAction::triggered, this, &QAudioAction::onTriggered);
    }
    if (QObject *current = application ? dynamic_cast<QObject *>(application->current()) : nullptr)
        connect(current, SIGNAL(audioChannelChanged()), this, SLOT(onStateChanged()));
    // Shown as selected or not from the start, found or not.
    onStateChanged();
}

void QAudioAction::onNameChanged()
{
    if (m_channel)
        setText(m_channel->name());
}

void QAudioAction::onStateChanged()
{
    // Selection is decided by comparing object keys, so it needs no channel object. With no
    // current item the state is off.
    CurrentItemInterface *current = application() ? application()->current() : nullptr;
    const bool selected = current && current->audioChannel() == objectKey();
    showState(selected ? IconManagerInterface::On : IconManagerInterface::Off);
}

void QAudioAction::onTriggered()
{
    CurrentItemInterface *current = application() ? application()->current() : nullptr;
    if (!current)
        return;
    // An empty key means no channel, so triggering the selected channel again clears the
    // selection.
    current->setAudioChannel(current->audioChannel() == objectKey() ? QString() : objectKey());
}
