/*
 * Builds the host as an ordinary view and hides it at once, since it only owns the dialog.
 */
#include "client/scheduler/qscheduleritemconfighost.h"

#include "client/scheduler/qscheduleritemconfigview.h"

QSchedulerItemConfigHost::QSchedulerItemConfigHost(KivInterface *application, const QString &id,
                                                   LocalSettingsInterface *localSettings,
                                                   GlobalSettingsInterface *globalSettings,
                                                   const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    // An explicitly hidden widget stays hidden when its parent is shown; the dialog, being a
    // window, can still open.
    hide();
}
