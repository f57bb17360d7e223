/*
 * Turns a direction name into a pair of pan and tilt factors once, at construction, and scales
 * that pair by the speed at each performAction call. The joystick route bypasses both the table
 * and the speed.
 */
#include "client/input/ptz/qptzmoveaction.h"

#include "client/base/ptzmanagerinterface.h"

#include <cmath>

namespace {

struct Direction
{
    const char *name;
    double dx;
    double dy;
    const char *text;
};

// Close to 1 / sqrt(2), which keeps a diagonal about as fast as a straight move: at speed 400 each
// axis gets 282, together about 399.
constexpr double Diagonal = 0.707;

const Direction Directions[] = {
    {"left", -1, 0, QT_TRANSLATE_NOOP("QPtzMoveAction", "Left")},
    {"right", 1, 0, QT_TRANSLATE_NOOP("QPtzMoveAction", "Right")},
    {"up", 0, 1, QT_TRANSLATE_NOOP("QPtzMoveAction", "Up")},
    {"down", 0, -1, QT_TRANSLATE_NOOP("QPtzMoveAction", "Down")},
    {"up_left", -Diagonal, Diagonal, QT_TRANSLATE_NOOP("QPtzMoveAction", "Up Left")},
    {"up_right", Diagonal, Diagonal, QT_TRANSLATE_NOOP("QPtzMoveAction", "Up Right")},
    {"down_left", -Diagonal, -Diagonal, QT_TRANSLATE_NOOP("QPtzMoveAction", "Down Left")},
    {"down_right", Diagonal, -Diagonal, QT_TRANSLATE_NOOP("QPtzMoveAction", "Down Right")},
};

} // namespace

QPtzMoveAction::QPtzMoveAction(KivInterface *application, const QString &name,
                               const QContextData &params, QObject *parent)
    : QPtzAction(application, name, params, parent)
{
    for (const Direction &direction : Directions) {
        if (name == QLatin1String(direction.name)) {
            m_dx = direction.dx;
            m_dy = direction.dy;
            setText(tr(direction.text));
            break;
        }
    }
}

void QPtzMoveAction::setXyPosition(int x, int y)
{
    if (PTZManagerInterface *manager = ptz())
        manager->move(x, y);
}

void QPtzMoveAction::performAction(bool ok)
{
    PTZManagerInterface *manager = ptz();
    // An unmatched name leaves both factors at 0. Without this test it would fall into the first
    // branch below and send moveTilt(0).
    if (!manager || (m_dx == 0 && m_dy == 0))
        return;
    // Computed in double precision and cut toward zero: 400 * 0.707 is 282.
    const int pan = ok ? int(std::trunc(m_speed * m_dx)) : 0;
    const int tilt = ok ? int(std::trunc(m_speed * m_dy)) : 0;
    // A straight direction commands its own axis alone, so the other axis gets no order: "left" at
    // 400 calls movePan(-400), and with ok false movePan(0).
    if (m_dx == 0)
        manager->moveTilt(tilt);
    else if (m_dy == 0)
        manager->movePan(pan);
    else
        manager->move(pan, tilt);
}
