/*
 * Holds one checked state, restores it from the local settings and passes it on to the windows the
 * window manager lists. A toggle and a change of the window list both end in updateWindows(),
 * which reads isChecked(); only a toggle also writes the setting.
 */
#include "client/input/qautoshowpanelsaction.h"

#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/input/qmainwindowcalls.h"

namespace {

const QString AutoShowKey = QStringLiteral("autoShow");

} // namespace

QAutoShowPanelsAction::QAutoShowPanelsAction(KivInterface *application, const QString &,
                                             const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    setText(tr("Auto hide side panels"));
    setCheckable(true);
    if (SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr)
        m_settings = settings->localSettings(QStringLiteral("AutoSchowPanels"));
    // Set before toggled is connected, so restoring the value does not write it back.
    setChecked(m_settings ? m_settings->value(AutoShowKey, true).toBool() : true);
    connect(this, &QAction::toggled, this, &QAutoShowPanelsAction::setAutoShowPanels);
    if (QObject *windows
        = m_application ? dynamic_cast<QObject *>(m_application->windows()) : nullptr)
        connect(windows, SIGNAL(windowListChanged()), this, SLOT(updateWindows()));
    // Windows registered before the action take the stored state at once.
    updateWindows();
}

QAutoShowPanelsAction::~QAutoShowPanelsAction()
{
    delete m_settings;
}

// The toggled signal comes after the check state has changed, so updateWindows() already finds
// isChecked() equal to enabled.
void QAutoShowPanelsAction::setAutoShowPanels(bool enabled)
{
    updateWindows();
    if (m_settings)
        m_settings->setValue(AutoShowKey, enabled);
}

void QAutoShowPanelsAction::updateWindows()
{
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (!windows)
        return;
    const QStringList names = windows->windows();
    // A name that resolves to null or to some other kind of window is skipped by QMainWindowCalls.
    for (const QString &name : names)
        QMainWindowCalls::setAutoShowPanels(windows->toObject(name), isChecked());
}
