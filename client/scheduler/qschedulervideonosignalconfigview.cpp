/*
 * Supplies the captions, the command types and the camera field for a form whose loading and
 * storing are done by the base class.
 */
#include "client/scheduler/qschedulervideonosignalconfigview.h"

QSchedulerVideoNoSignalConfigView::QSchedulerVideoNoSignalConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerObjectDelayConfigView(application, id, localSettings, globalSettings, contextData,
                                      tr("Video channel:"), parent)
{
    setObjectName(QStringLiteral("QSchedulerVideoNoSignalConfigView"));
    setWindowTitle(tr("No video signal"));
    resize(388, 150);
}

// The member pointer tells the shared template which response field holds the object id.
// configureEvent names the same field of the request, so the two have to stay paired.
void QSchedulerVideoNoSignalConfigView::load()
{
    loadObjectDelay<IfGetVideoNoSignalEvent>(&IfGetVideoNoSignalEvent::Response::videoId);
}

void QSchedulerVideoNoSignalConfigView::configureEvent()
{
    storeObjectDelay<IfSetVideoNoSignalEvent>(&IfSetVideoNoSignalEvent::Request::videoId);
}
