/*
 * Ties the shared object-and-delay form to the input commands: load() and configureEvent() each
 * name a command type and the field of its record that holds the input's id, and the base class
 * does the rest.
 */
#include "client/scheduler/qschedulerinputeventconfigview.h"

QSchedulerInputEventConfigView::QSchedulerInputEventConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerObjectDelayConfigView(application, id, localSettings, globalSettings, contextData,
                                      tr("Input:"), parent)
{
    setObjectName(QStringLiteral("QSchedulerInputEventConfigView"));
    setWindowTitle(tr("Configure event"));
    resize(358, 157);
}

void QSchedulerInputEventConfigView::load()
{
    // The pointer to member lets the base's template read the object id without knowing what this
    // command calls the field.
    loadObjectDelay<IfGetSchedulerInputEvent>(&IfGetSchedulerInputEvent::Response::inputId);
}

void QSchedulerInputEventConfigView::configureEvent()
{
    storeObjectDelay<IfSetSchedulerInputEvent>(&IfSetSchedulerInputEvent::Request::inputId);
}
