/*
 * Keeps the attached joysticks by id and turns their input into actions. Each record pairs a
 * joystick with the names and action objects bound to its x/y position, axes and buttons; the
 * names come from the local settings or, without them, from the joystick's own defaults. Input
 * arrives through the three slots for position and button changes, which find the record and drive
 * the bound action while the manager is enabled. A binding changed through a setter takes effect
 * first and is then stored together with the joystick's other bindings.
 */
#include "client/input/joystick/qjoystickmanager.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/joystickinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/messagecenterinterface.h"
#include "client/base/qholdaction.h"
#include "client/base/settingsinterface.h"

#include <QtGui/QAction>

namespace {

const QString JoystickGroupName = QStringLiteral("joystickManager");
const QString XyKey = QStringLiteral("xyAxis");

// Numbers count from 0, so the last of the six axes is stored as "axis5".
QString axisKey(int axis)
{
    return QStringLiteral("axis%1").arg(axis);
}

QString buttonKey(int button)
{
    return QStringLiteral("button%1").arg(button);
}


} // namespace

QJoystickManager::QJoystickManager(KivInterface *application, QObject *parent)
    : QObject(parent), m_application(application)
{ }

// Unlike removeJoystick(), this emits no joystickDelete and shows no message.
QJoystickManager::~QJoystickManager()
{
    // Normally emptied by removeAllJoysticks; whatever is left still belongs here.
    for (Record &record : m_joysticks) {
        // While the manager is disabled the joysticks have been stopped already or were never
        // started.
        if (m_enabled)
            record.joystick->stop();
        deleteActions(record);
        delete record.joystick;
    }
    m_joysticks.clear();
    delete m_settings;
}

QStringList QJoystickManager::joystickIds()
{
    return m_joysticks.keys();
}

JoystickInterface *QJoystickManager::joystick(const QString &id)
{
    const auto it = m_joysticks.constFind(id);
    return it == m_joysticks.constEnd() ? nullptr : it->joystick;
}

// Takes ownership only on success. After false, for a null pointer or an id already in use, the
// joystick still belongs to the caller; a registered one is deleted by removeJoystick() or the
// destructor.
bool QJoystickManager::addJoystick(JoystickInterface *joystick, bool notify)
{
    if (!joystick)
        return false;
    const QString id = joystick->id();
    if (m_joysticks.contains(id))
        return false;

    Record record;
    record.joystick = joystick;
    m_joysticks.insert(id, record);
    // Bindings are made before the signals are connected and the joystick starts, so its first
    // input already finds its actions. If the settings group is not open yet, this binds the
    // defaults and loadSettings() binds again later.
    loadJoystickSettings(id);

    // A joystick that is not a QObject is still registered and started, but none of its input is
    // connected.
    if (QObject *object = dynamic_cast<QObject *>(joystick)) {
        connect(object, SIGNAL(xyPositionChanged(QString, int, int)), this,
                SLOT(xyPositionChanged(QString, int, int)));
        connect(object, SIGNAL(axisPositionChanged(QString, int, int)), this,
                SLOT(axisPositionChanged(QString, int, int)));
        connect(object, SIGNAL(buttonStateChanged(QString, int, bool)), this,
                SLOT(buttonStateChanged(QString, int, bool)));
    }

    if (m_enabled) {
        joystick->start();
        if (notify)
            showMessage(tr("'%1' plugged in.").arg(joystick->name()));
    }
    emit joystickAdded(id);
    return true;
}

bool QJoystickManager::removeJoystick(const QString &id, bool notify)
{
    auto it = m_joysticks.find(id);
    if (it == m_joysticks.end())
        return false;
    if (m_enabled) {
        if (notify)
            showMessage(tr("'%1' removed.").arg(it->joystick->name()));
        it->joystick->stop();
    }
    // The record is copied out and erased before the signal, so a slot that calls joystick(id)
    // gets null, while the object itself lives until the deletes below.
    Record record = *it;
    m_joysticks.erase(it);
    emit joystickDelete(id);
    deleteActions(record);
    delete record.joystick;
    return true;
}

bool QJoystickManager::setXyAction(const QString &id, const QString &actionName)
{
    // Nothing is stored when binding fails, so a name that cannot be created changes neither the
    // active binding nor the settings.
    if (!bindXy(id, actionName))
        return false;
    saveJoystickSettings(id);
    return true;
}

QString QJoystickManager::xyAction(const QString &id)
{
    const auto it = m_joysticks.constFind(id);
    return it == m_joysticks.constEnd() ? QString() : it->xyName;
}

bool QJoystickManager::setAxisAction(const QString &id, int axis, const QString &actionName)
{
    if (!bindAxis(id, axis, actionName))
        return false;
    saveJoystickSettings(id);
    return true;
}

QString QJoystickManager::axisAction(const QString &id, int axis)
{
    // An unknown id, an axis outside 0 to 5 and an unbound axis all give an empty string.
    const auto it = m_joysticks.constFind(id);
    if (it == m_joysticks.constEnd() || axis < 0 || axis >= AxisCount)
        return QString();
    return it->axisNames[axis];
}

bool QJoystickManager::setButtonAction(const QString &id, int button, const QString &actionName)
{
    if (!bindButton(id, button, actionName))
        return false;
    saveJoystickSettings(id);
    return true;
}

QString QJoystickManager::buttonAction(const QString &id, int button)
{
    const auto it = m_joysticks.constFind(id);
    if (it == m_joysticks.constEnd() || button < 0 || button >= ButtonCount)
        return QString();
    return it->buttonNames[button];
}

void QJoystickManager::loadSettings()
{
    // The group is opened once and kept until removeAllJoysticks(), so a repeated call only reads
    // the bindings again.
    if (!m_settings && m_application && m_application->settings())
        m_settings = m_application->settings()->localSettings(JoystickGroupName);
    const QStringList ids = m_joysticks.keys();
    for (const QString &id : ids)
        loadJoystickSettings(id);
}

void QJoystickManager::enableJoysticks()
{
    // Set before the loop so that input reported from within start() is already accepted.
    m_enabled = true;
    for (Record &record : m_joysticks)
        record.joystick->start();
}

void QJoystickManager::disableJoysticks()
{
    // The joysticks stop while input is still accepted, so a button release reported from within
    // stop() reaches its action. With the flag cleared first, that release would be dropped and a
    // held action would stay checked.
    for (Record &record : m_joysticks)
        record.joystick->stop();
    m_enabled = false;
}

void QJoystickManager::removeAllJoysticks()
{
    // The keys are a copy because removeJoystick() erases from the map during the loop.
    const QStringList ids = m_joysticks.keys();
    for (const QString &id : ids)
        removeJoystick(id, true);
    // Closed after the joysticks are gone; the null pointer lets a later loadSettings() open the
    // group again.
    delete m_settings;
    m_settings = nullptr;
}

void QJoystickManager::xyPositionChanged(const QString &joystickId, int xPos, int yPos)
{
    if (!m_enabled)
        return;
    const auto it = m_joysticks.constFind(joystickId);
    if (it == m_joysticks.constEnd() || !it->xyAction)
        return;
    if (auto *face = qobject_cast<JoystickXyActionInterface *>(it->xyAction))
        face->setXyPosition(xPos, yPos);
}

void QJoystickManager::axisPositionChanged(const QString &joystickId, int axis, int position)
{
    // Axes 0 and 1 also drive the x/y action; a binding of their own acts
    // as well (the operator made it).
    if (!m_enabled || axis < 0 || axis >= AxisCount)
        return;
    const auto it = m_joysticks.constFind(joystickId);
    if (it == m_joysticks.constEnd() || !it->axisActions[axis])
        return;
    if (auto *face = qobject_cast<JoystickActionInterface *>(it->axisActions[axis]))
        face->setAxisPosition(position);
}

void QJoystickManager::buttonStateChanged(const QString &joystickId, int button, bool pressed)
{
    if (!m_enabled || button < 0 || button >= ButtonCount)
        return;
    const auto it = m_joysticks.constFind(joystickId);
    if (it == m_joysticks.constEnd())
        return;
    // An action that holds while pressed follows the button both ways. Another checkable action
    // toggles on press and a plain one triggers on press; for these two the release does nothing.
    QAction *action = it->buttonActions[button];
    if (!action)
        return;
    if (QHoldAction::holdsWhilePressed(action))
        action->setChecked(pressed);
    else if (pressed && action->isCheckable())
        action->toggle();
    else if (pressed)
        action->trigger();
}

bool QJoystickManager::bindXy(const QString &id, const QString &actionName)
{
    auto it = m_joysticks.find(id);
    if (it == m_joysticks.end())
        return false;
    // An empty name is a valid request: it clears the binding and returns true, so setXyAction()
    // goes on to store the cleared state.
    if (actionName.isEmpty()) {
        delete it->xyAction;
        it->xyAction = nullptr;
        it->xyName.clear();
        return true;
    }
    // The new action is created before the old one is deleted, so a failure leaves the previous
    // binding and its name in place.
    QAction *action = createAction(actionName, JoystickXyActionInterface_iid);
    if (!action)
        return false;
    delete it->xyAction;
    it->xyAction = action;
    it->xyName = actionName;
    return true;
}

bool QJoystickManager::bindAxis(const QString &id, int axis, const QString &actionName)
{
    // The range is checked first because the axis indexes fixed arrays of AxisCount entries.
    if (axis < 0 || axis >= AxisCount)
        return false;
    auto it = m_joysticks.find(id);
    if (it == m_joysticks.end())
        return false;
    if (actionName.isEmpty()) {
        delete it->axisActions[axis];
        it->axisActions[axis] = nullptr;
        it->axisNames[axis].clear();
        return true;
    }
    QAction *action = createAction(actionName, JoystickActionInterface_iid);
    if (!action)
        return false;
    delete it->axisActions[axis];
    it->axisActions[axis] = action;
    it->axisNames[axis] = actionName;
    return true;
}

bool QJoystickManager::bindButton(const QString &id, int button, const QString &actionName)
{
    if (button < 0 || button >= ButtonCount)
        return false;
    auto it = m_joysticks.find(id);
    if (it == m_joysticks.end())
        return false;
    if (actionName.isEmpty()) {
        delete it->buttonActions[button];
        it->buttonActions[button] = nullptr;
        it->buttonNames[button].clear();
        return true;
    }
    // No interface is asked for, since a button works through QAction's own setChecked(), toggle()
    // and trigger().
    QAction *action = createAction(actionName, nullptr);
    if (!action)
        return false;
    delete it->buttonActions[button];
    it->buttonActions[button] = action;
    it->buttonNames[button] = actionName;
    return true;
}

QAction *QJoystickManager::createAction(const QString &actionName, const char *iid)
{
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    if (!actions)
        return nullptr;
    QAction *action = actions->createAction(this, actionName, QContextData());
    // An action that lacks the interface is refused here, at binding time; otherwise the cast in
    // the position slots would fail and the input would be lost without notice.
    if (action && iid && !action->qt_metacast(iid)) {
        delete action;
        return nullptr;
    }
    return action;
}

void QJoystickManager::loadJoystickSettings(const QString &id)
{
    const auto it = m_joysticks.constFind(id);
    if (it == m_joysticks.constEnd())
        return;
    JoystickInterface *joystick = it->joystick;
    // Without the settings group the joystick's own defaults apply.
    LocalSettingsInterface *group = m_settings ? m_settings->childSettings(id) : nullptr;
    auto read = [group](const QString &key, const QString &defaultValue) {
        return group ? group->value(key, defaultValue).toString() : defaultValue;
    };
    // Results are ignored on purpose of the loops below as well: a name that cannot be bound
    // leaves that one binding as it was and loading goes on with the next.
    bindXy(id, read(XyKey, joystick->defaultXyAction()));
    for (int axis = 0; axis < AxisCount; ++axis)
        bindAxis(id, axis, read(axisKey(axis), joystick->defaultAxisAction(axis)));
    for (int button = 0; button < ButtonCount; ++button)
        bindButton(id, button, read(buttonKey(button), joystick->defaultButtonAction(button)));
    // The child group belongs to this method; it may be null here, and deleting null does nothing.
    delete group;
}

void QJoystickManager::saveJoystickSettings(const QString &id)
{
    const auto it = m_joysticks.constFind(id);
    if (it == m_joysticks.constEnd() || !m_settings)
        return;
    LocalSettingsInterface *group = m_settings->childSettings(id);
    if (!group)
        return;
    // The whole set is written even when one binding changed: 1 x/y name, 6 axes and 32 buttons,
    // 39 values in all. Defaults in effect are therefore stored as well.
    group->setValue(XyKey, it->xyName);
    for (int axis = 0; axis < AxisCount; ++axis)
        group->setValue(axisKey(axis), it->axisNames[axis]);
    for (int button = 0; button < ButtonCount; ++button)
        group->setValue(buttonKey(button), it->buttonNames[button]);
    delete group;
}

void QJoystickManager::showMessage(const QString &text)
{
    if (MessageCenterInterface *messages = m_application ? m_application->message() : nullptr)
        messages->show(text);
}

void QJoystickManager::deleteActions(Record &record)
{
    // Iterating by reference resets the pointers in the record itself, so a second call finds only
    // nulls. The names are left alone.
    for (QAction *&action : record.buttonActions) {
        delete action;
        action = nullptr;
    }
    for (QAction *&action : record.axisActions) {
        delete action;
        action = nullptr;
    }
    delete record.xyAction;
    record.xyAction = nullptr;
}
