/*
 * Turns PTZ calls into core messages for the video channel held in m_channel. Requests share one
 * path: canSend checks the channel, continuous moves note their speed, and send creates, fills and
 * passes on the message. The noted speeds let one axis change without halting the other and show
 * what to stop when the camera changes. onVideoChannelChanged does that stopping before it looks
 * up the new channel.
 */
#include "client/app/qptzmanager.h"

#include "client/app/kivcore.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifvideochannel.h"

QPtzManager::QPtzManager(KivInterface *app, QObject *parent) : QObject(parent), m_app(app)
{
    // The interface is not itself a QObject, so a cross-cast finds the object that carries the
    // signal.
    if (auto *current = m_app ? dynamic_cast<QObject *>(m_app->current()) : nullptr)
        QObject::connect(current, SIGNAL(videoChannelChanged()), this,
                         SLOT(onVideoChannelChanged()));
    onVideoChannelChanged();
}

QPtzManager::~QPtzManager() = default;

void QPtzManager::setSpeed(int speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged(speed);
}

// The channel carries the PTZ kind through stateValid(); cameraType() is the
// motion word (see ifvideochannel.h).
bool QPtzManager::isPTZ()
{
    return m_channel && m_channel->stateValid() != 0;
}

bool QPtzManager::isAbsolutePosPTZ()
{
    return m_channel && m_channel->stateValid() == 2;
}

bool QPtzManager::canSend()
{
    return m_channel && m_channel->isConnected();
}

template <class I, class D, class Fill>
void QPtzManager::send(Fill &&fill)
{
    const auto message = QIfPtr<IfMsg>::query(createItem(m_app, I::IID).get());
    if (!message)
        return;
    fill(*static_cast<D *>(message->data()));
    // One-way: the outcome is neither awaited nor examined.
    m_channel->sendCommand(message);
}

// Repeats the last pan speed, because the message sets both axes. After movePan(300),
// moveTilt(-200) sends (300, -200), and movePan(0) then sends (0, -200).
void QPtzManager::moveTilt(int speed)
{
    move(m_lastPan, speed);
}

void QPtzManager::movePan(int speed)
{
    move(speed, m_lastTilt);
}

void QPtzManager::move(int panSpeed, int tiltSpeed)
{
    if (!canSend())
        return;
    m_lastPan = panSpeed;
    m_lastTilt = tiltSpeed;
    send<IfPtzMoveMsg, QPtzMove>([&](QPtzMove &d) {
        d.panSpeed = panSpeed;
        d.tiltSpeed = tiltSpeed;
    });
}

void QPtzManager::setDomePos(int x, int y)
{
    if (!canSend())
        return;
    send<IfPtzAbsoluteMoveMsg, QPtzAbsoluteMove>([&](QPtzAbsoluteMove &d) {
        d.panPos = x;
        d.tiltPos = y;
    });
}

void QPtzManager::setViewPos(int x, int y)
{
    if (!canSend())
        return;
    send<IfPtzCenterOnPosMsg, QPtzCenterOnPos>([&](QPtzCenterOnPos &d) {
        d.panPos = x;
        d.tiltPos = y;
    });
}

// Takes a position, not a speed, so nothing is noted and nothing needs stopping when the camera
// changes.
void QPtzManager::setDomeZoom(int zoom)
{
    if (!canSend())
        return;
    send<IfPtzAbsoluteZoomMsg, QPtzAbsoluteZoom>([&](QPtzAbsoluteZoom &d) { d.zoomPos = zoom; });
}

void QPtzManager::moveIris(int speed)
{
    if (!canSend())
        return;
    m_lastIris = speed;
    send<IfPtzIrisMsg, QPtzIris>([&](QPtzIris &d) { d.speed = speed; });
}

void QPtzManager::changeFocus(int speed)
{
    if (!canSend())
        return;
    m_lastFocus = speed;
    send<IfPtzFocusMsg, QPtzFocus>([&](QPtzFocus &d) { d.speed = speed; });
}

void QPtzManager::zoom(int speed)
{
    if (!canSend())
        return;
    m_lastZoom = speed;
    send<IfPtzZoomMsg, QPtzZoom>([&](QPtzZoom &d) { d.zoomSpeed = speed; });
}

void QPtzManager::recallPreset(int preset)
{
    if (!canSend())
        return;
    send<IfPtzPresetRecallMsg, QPtzPresetRecall>([&](QPtzPresetRecall &d) { d.position = preset; });
}

void QPtzManager::savePreset(int preset)
{
    if (!canSend())
        return;
    send<IfPtzPresetSaveMsg, QPtzPresetSave>([&](QPtzPresetSave &d) { d.position = preset; });
}

void QPtzManager::gotoHomePos()
{
    if (!canSend())
        return;
    send<IfPtzGotoHomePositionMsg, QPtzGotoHomePos>([](QPtzGotoHomePos &) {});
}

void QPtzManager::startPresetTour(int tour)
{
    if (!canSend())
        return;
    send<IfPtzStartPresetTourMsg, QPtzStartPresetTour>(
        [&](QPtzStartPresetTour &d) { d.tour = tour; });
}

void QPtzManager::stopPresetTour(int tour, bool pause)
{
    if (!canSend())
        return;
    send<IfPtzStopPresetTourMsg, QPtzStopPresetTour>([&](QPtzStopPresetTour &d) {
        d.pause = pause;
        d.tour = tour;
    });
}

void QPtzManager::stopPresetTour(int tour)
{
    stopPresetTour(tour, false);
}

void QPtzManager::onVideoChannelChanged()
{
    // Stop what still moves on the old camera.
    if (m_lastPan != 0 || m_lastTilt != 0)
        move(0, 0);
    // A running zoom is stopped in the same way as the other moves.
    if (m_lastZoom != 0)
        zoom(0);
    if (m_lastIris != 0)
        moveIris(0);
    if (m_lastFocus != 0)
        changeFocus(0);
    // Needed even after the stops above, which change nothing if the old channel is no longer
    // connected. A pan speed of 300 left here would go to the new camera with its first moveTilt.
    m_lastPan = m_lastTilt = m_lastZoom = m_lastIris = m_lastFocus = 0;
    m_channel.clear();

    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    // With no current item, no channel name or no matching object, m_channel stays null and
    // canSend() turns requests away.
    if (!current)
        return;
    const QString name = current->videoChannel();
    if (name.isEmpty())
        return;
    if (const auto channel = findObject<IfVideoChannel>(m_app, name))
        m_channel = channel;
}
