/*
 * Adapts the shared object-and-delay dialog to output events: it supplies the label, title and
 * size, and names the commands and the outputId field that the base templates use.
 */
#include "client/scheduler/qscheduleroutputeventconfigview.h"

#include <QtWidgets/QLabel>

QSchedulerOutputEventConfigView::QSchedulerOutputEventConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerObjectDelayConfigView(application, id, localSettings, globalSettings, contextData,
                                      tr("Output:"), parent)
{
    setObjectName(QStringLiteral("QSchedulerOutputEventConfigView"));
    setWindowTitle(tr("Configure event"));
    resize(375, 150);
    // The base constructor has already made the label, so it can be adjusted here; its width is
    // limited to 50 pixels.
    objectLabel()->setMaximumSize(50, 16777215);
}

void QSchedulerOutputEventConfigView::load()
{
    loadObjectDelay<IfGetSchedulerOutputEvent>(&IfGetSchedulerOutputEvent::Response::outputId);
}

void QSchedulerOutputEventConfigView::configureEvent()
{
    storeObjectDelay<IfSetSchedulerOutputEvent>(&IfSetSchedulerOutputEvent::Request::outputId);
}
