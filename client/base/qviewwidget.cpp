/*
 * Ties a view to its settings objects: the constructor makes both its children and registers the
 * view as observer of the global one. Loading, saving and marking as changed are then forwarded to
 * that object and do nothing when it is null.
 */
#include "client/base/qviewwidget.h"

#include "client/base/settingsinterface.h"

QViewWidget::QViewWidget(KivInterface *application, const QString &id,
                         LocalSettingsInterface *localSettings,
                         GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                         QWidget *parent)
    : QWidget(parent),
      m_application(application),
      m_id(id),
      m_context(contextData),
      m_localSettings(localSettings),
      m_globalSettings(globalSettings)
{
    if (m_localSettings)
        m_localSettings->setParent(this);
    if (m_globalSettings) {
        m_globalSettings->setParent(this);
        // Nothing is loaded here: during base construction a virtual call would reach the empty
        // loadSettings() below, not the derived view's.
        m_globalSettings->setObserver(this);
    }
}

// The settings objects go with the children.
QViewWidget::~QViewWidget() = default;

void QViewWidget::loadSettings()
{
    if (m_globalSettings)
        m_globalSettings->load();
}

void QViewWidget::saveSettings()
{
    if (m_globalSettings)
        m_globalSettings->save();
}

void QViewWidget::saveSettings(SettingsInterface *) {}

void QViewWidget::loadSettings(SettingsInterface *) {}

void QViewWidget::setModified()
{
    if (m_globalSettings)
        m_globalSettings->setModified();
}
