/*
 * Binds the shared object-and-delay dialog to one pair of Get and Set commands; the widgets, the
 * reading and the writing all come from the base class.
 */
#include "client/scheduler/qschedulernodeviceconfigview.h"

QSchedulerNoDeviceConfigView::QSchedulerNoDeviceConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerObjectDelayConfigView(application, id, localSettings, globalSettings, contextData,
                                      tr("Device:"), parent)
{
    setObjectName(QStringLiteral("QSchedulerNoDeviceConfigView"));
    setWindowTitle(tr("No connection"));
    resize(400, 138);
}

void QSchedulerNoDeviceConfigView::load()
{
    // The member pointer tells the base template which response field holds the chosen object.
    loadObjectDelay<IfGetNoDeviceEvent>(&IfGetNoDeviceEvent::Response::deviceId);
}

void QSchedulerNoDeviceConfigView::configureEvent()
{
    storeObjectDelay<IfSetNoDeviceEvent>(&IfSetNoDeviceEvent::Request::deviceId);
}
