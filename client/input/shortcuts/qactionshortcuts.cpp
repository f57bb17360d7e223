/*
 * Keeps two mirrored maps between key codes and action names for one input context and turns key
 * events into effects on the bound actions. Edits go through bind() and unbind(), which keep the
 * maps one-to-one and drop the stale cached action; setShortcut() and removeShortcut() then save
 * and signal. Key events go through cachedAction(), which yields nothing until
 * changeActivationState(true) has opened the settings group and load() has read the bindings from
 * it.
 */
#include "client/input/shortcuts/qactionshortcuts.h"

#include "client/app/qinputdevicecontext.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qholdaction.h"
#include "client/base/settingsinterface.h"
#include "client/input/shortcuts/qactionshortcutmanager.h"

#include <QtCore/QVariant>
#include <QtGui/QAction>

namespace {

const QString ActionsKey = QStringLiteral("actions");
const QString ModifiedKey = QStringLiteral("modified");

} // namespace

// The table starts empty and inactive; stored bindings and defaults arrive with
// changeActivationState(true).
QActionShortcuts::QActionShortcuts(QActionShortcutManager *parent, KivInterface *application,
                                   InputContext context, const QString &name)
    : QObject(parent), m_name(name), m_application(application), m_context(context)
{ }

// Settings object and cached actions are children and go with the table.
QActionShortcuts::~QActionShortcuts() = default;

QList<QPair<QString, int>> QActionShortcuts::defaultShortcuts()
{
    QList<QPair<QString, int>> defaults = {
        {QStringLiteral("PtzMove.left"), Qt::Key_Left},
        {QStringLiteral("PtzMove.right"), Qt::Key_Right},
        {QStringLiteral("PtzMove.up"), Qt::Key_Up},
        {QStringLiteral("PtzMove.down"), Qt::Key_Down},
        {QStringLiteral("PtzZoom.zoom_in"), Qt::Key_Plus},
        {QStringLiteral("PtzZoom.zoom_out"), Qt::Key_Minus},
    };
    // The codes of F1 to F10 are consecutive, so n = 3 gives F4 for PtzPreset.recall.3, and the
    // next loop gives Shift+F4 for PtzPreset.save.3.
    for (int n = 0; n < 10; ++n)
        defaults.append({QStringLiteral("PtzPreset.recall.%1").arg(n), Qt::Key_F1 + n});
    for (int n = 0; n < 10; ++n)
        defaults.append({QStringLiteral("PtzPreset.save.%1").arg(n),
                         int(Qt::ShiftModifier) | (Qt::Key_F1 + n)});
    return defaults;
}

QList<int> QActionShortcuts::keys()
{
    return m_keyToAction.keys();
}

void QActionShortcuts::setShortcut(int keyCode, const QString &actionName)
{
    bind(keyCode, actionName);
    save();
    emit shortcutsChanged();
}

void QActionShortcuts::removeShortcut(int keyCode)
{
    unbind(keyCode);
    save();
    emit shortcutsChanged();
}

bool QActionShortcuts::hasShortcut(int keyCode)
{
    return m_keyToAction.contains(keyCode);
}

QString QActionShortcuts::actionName(int keyCode)
{
    return m_keyToAction.value(keyCode);
}

int QActionShortcuts::shortcut(const QString &actionName)
{
    // 0 stands for "no key", which is why load() refuses to bind that code.
    return m_actionToKey.value(actionName, 0);
}

QAction *QActionShortcuts::action(int keyCode)
{
    // Looks in the cache only, so a bound key yields null until a key event has created its
    // action.
    return m_actionCache.value(keyCode, nullptr);
}

bool QActionShortcuts::keyPressed(int keyCode)
{
    QAction *action = cachedAction(keyCode);
    if (!action)
        return false;
    // Plain actions fire on the press, hold actions stay checked from press to release, and other
    // checkable actions flip on the press and ignore the release.
    if (!action->isCheckable())
        action->trigger();
    else if (QHoldAction::holdsWhilePressed(action))
        action->setChecked(true);
    else
        action->toggle();
    return true;
}

bool QActionShortcuts::keyReleased(int keyCode)
{
    QAction *action = cachedAction(keyCode);
    if (!action)
        return false;
    if (QHoldAction::holdsWhilePressed(action))
        action->setChecked(false);
    // The release counts as handled for the other actions too, matching what keyPressed()
    // answered.
    return true;
}

bool QActionShortcuts::isActivated()
{
    return m_activated;
}

void QActionShortcuts::setName(const QString &name)
{
    m_name = name;
}

QString QActionShortcuts::name()
{
    return m_name;
}

void QActionShortcuts::changeActivationState(bool activated)
{
    if (activated) {
        if (m_activated)
            return;
        GlobalSettingsInterface *child = nullptr;
        if (SettingsManagerInterface *settings
            = m_application ? m_application->settings() : nullptr) {
            GlobalSettingsInterface *group
                = settings->globalSettings(m_name + QStringLiteral("Shortcuts"));
            child = group->childSettings(contextName());
            // The table keeps only its own group; the parent object is not needed.
            child->setParent(this);
            // A child still owned by the group would be deleted with it, so setParent() comes
            // first.
            delete group;
        }
        delete m_settings;
        m_settings = child;
        // Set without a settings object too: the global table then runs on the defaults and save()
        // writes nothing.
        m_activated = true;
        load();
        return;
    }

    if (!m_activated)
        return;
    delete m_settings;
    m_settings = nullptr;
    m_activated = false;
    // The keys are copied because dropCachedAction() takes entries out of the hash during the
    // loop.
    const QList<int> cached = m_actionCache.keys();
    for (int key : cached)
        dropCachedAction(key);
}

void QActionShortcuts::bind(int keyCode, const QString &actionName)
{
    // Both old partners are released before the new pair goes in. With 5 -> A and 6 -> B, bind(5,
    // B) drops A from the reverse map, unbinds 6 and leaves 5 -> B alone.
    const auto old = m_keyToAction.constFind(keyCode);
    if (old != m_keyToAction.constEnd())
        m_actionToKey.remove(old.value());
    const auto oldKey = m_actionToKey.constFind(actionName);
    if (oldKey != m_actionToKey.constEnd())
        unbind(oldKey.value());
    m_keyToAction.insert(keyCode, actionName);
    m_actionToKey.insert(actionName, keyCode);
    dropCachedAction(keyCode);
}

void QActionShortcuts::unbind(int keyCode)
{
    // The name has to be read before the key's entry goes, as it is needed to clear the reverse
    // map.
    const auto old = m_keyToAction.constFind(keyCode);
    if (old != m_keyToAction.constEnd())
        m_actionToKey.remove(old.value());
    m_keyToAction.remove(keyCode);
    dropCachedAction(keyCode);
}

void QActionShortcuts::dropCachedAction(int keyCode)
{
    QAction *action = m_actionCache.take(keyCode);
    // The action may be the one whose trigger led here (a disconnect, a
    // rebinding): it goes once control is back in the event loop.
    if (action)
        action->deleteLater();
}

QAction *QActionShortcuts::cachedAction(int keyCode)
{
    // The bindings outlive a disconnect, so this test is what keeps keys from acting while no
    // connection is up.
    if (!m_activated)
        return nullptr;
    const auto bound = m_keyToAction.constFind(keyCode);
    if (bound == m_keyToAction.constEnd())
        return nullptr;
    if (QAction *action = m_actionCache.value(keyCode, nullptr))
        return action;
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    if (!actions)
        return nullptr;
    QAction *action = actions->createAction(this, bound.value(), QContextData());
    // A failed creation is not cached, so the next event of the key tries again.
    if (action)
        m_actionCache.insert(keyCode, action);
    return action;
}

void QActionShortcuts::load()
{
    // The table holds the loaded profile's bindings only: what an earlier
    // profile (or a change while none was loaded) left must not be carried
    // into this one and written there.
    const QList<int> bound = m_keyToAction.keys();
    for (int key : bound)
        unbind(key);
    if (!bound.isEmpty())
        emit shortcutsChanged();
    bool modified = false;
    QVariantMap stored;
    if (m_settings) {
        modified = m_settings->value(ModifiedKey, false).toBool();
        stored = m_settings->value(ActionsKey).toMap();
    }
    // The stored map runs in text order, and an action stored under two keys ends on the later
    // one: "70" sorts before "8", so 8 wins.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        bool ok = false;
        const int keyCode = it.key().toInt(&ok, 10);
        // A key text that is no number would otherwise bind the "no key" code.
        if (!ok || keyCode == 0)
            continue;
        // Not saved: the settings object accepts writes only once validated.
        setShortcut(keyCode, it.value().toString());
    }
    if (m_settings)
        m_settings->validate();
    // An operator who removed the last binding leaves an empty map with "modified" set and gets no
    // defaults back. Calling bind() instead of setShortcut() keeps the defaults out of the
    // profile.
    if (!modified && stored.isEmpty() && m_context == InputContext::Default) {
        const auto defaults = defaultShortcuts();
        for (const auto &binding : defaults)
            bind(binding.second, binding.first);
    }
}

void QActionShortcuts::save()
{
    // Without settings or the write lock the change lives in memory only.
    if (!m_settings || !m_settings->lockForWrite())
        return;
    QVariantMap actions;
    // The whole map is written anew, so a removed binding disappears from the profile without a
    // step of its own.
    for (auto it = m_keyToAction.constBegin(); it != m_keyToAction.constEnd(); ++it)
        actions.insert(QString::number(it.key(), 10), it.value());
    m_settings->setValue(ActionsKey, actions);
    m_settings->setValue(ModifiedKey, 1);
    m_settings->unlock();
}

QString QActionShortcuts::contextName() const
{
    // The name selects the child settings group and so decides which stored bindings this table
    // loads.
    if (m_application && m_application->input())
        return m_application->input()->contextName(m_context);
    return QInputDeviceContext::nameOf(m_context);
}
