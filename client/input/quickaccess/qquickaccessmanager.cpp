/*
 * Maps item ids to quick access items and creates the pop-up on request. createDialog reads the
 * stored delay once the pop-up exists, setDelay writes it back, and both report a new value
 * through delayChanged. The dialog pointer is cleared whichever side destroys the pop-up, so
 * createDialog can then make a new one.
 */
#include "client/input/quickaccess/qquickaccessmanager.h"

#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/input/quickaccess/qquickaccessdialog.h"

namespace {

const QString GroupName = QStringLiteral("quickAccessDialog");
const QString DelayKey = QStringLiteral("delay");

} // namespace

QQuickAccessManager::QQuickAccessManager(QObject *parent, KivInterface *application)
    : QObject(parent), m_application(application)
{ }

QQuickAccessManager::~QQuickAccessManager()
{
    // Cleared before the delete, so dialog() already answers null to code that runs while the
    // pop-up is being destroyed.
    QQuickAccessDialog *dialog = m_dialog;
    m_dialog = nullptr;
    delete dialog;
    qDeleteAll(m_items);
}

void QQuickAccessManager::createDialog()
{
    if (m_dialog)
        return;
    m_dialog = new QQuickAccessDialog(this, m_application, nullptr, Qt::WindowFlags());
    // Without this, a pop-up deleted elsewhere would leave a dangling pointer for the destructor
    // to delete again.
    connect(m_dialog, &QObject::destroyed, this, &QQuickAccessManager::onDialogDelete);
    loadDelay();
}

void QQuickAccessManager::setDelay(int milliseconds)
{
    m_delay = milliseconds;
    if (SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr) {
        LocalSettingsInterface *group = settings->localSettings(GroupName);
        if (group) {
            group->setValue(DelayKey, milliseconds);
            delete group;
        }
    }
    emit delayChanged(m_delay);
}

QStringList QQuickAccessManager::itemIds()
{
    return m_items.keys();
}

bool QQuickAccessManager::registerItem(const QString &id, QuickAccessItemInterface *item)
{
    // A refused item stays with the caller; an accepted one is deleted by the destructor.
    if (!item || m_items.contains(id))
        return false;
    m_items.insert(id, item);
    return true;
}

QuickAccessItemInterface *QQuickAccessManager::item(const QString &id)
{
    return m_items.value(id, nullptr);
}

void QQuickAccessManager::onDialogDelete()
{
    m_dialog = nullptr;
}

void QQuickAccessManager::loadDelay()
{
    SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr;
    LocalSettingsInterface *group = settings ? settings->localSettings(GroupName) : nullptr;
    if (!group)
        return;
    // A missing key and text that is not a number both read as 0.
    const int stored = group->value(DelayKey, 0).toInt();
    delete group;
    // 0 or nothing stored keeps the current delay; a negative value is no delay.
    if (stored > 0) {
        m_delay = stored;
        emit delayChanged(m_delay);
    }
}
