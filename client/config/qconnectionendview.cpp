/*
 * Hands the base progress screen its fixed text and connects no signals of its own, so no manager
 * messages arrive through this class.
 */
#include "client/config/qconnectionendview.h"

QConnectionEndView::QConnectionEndView(KivInterface *application, const QString &id,
                                       LocalSettingsInterface *localSettings,
                                       GlobalSettingsInterface *globalSettings,
                                       const QContextData &contextData, QWidget *parent)
    : QConnectionProgressView(application, id, localSettings, globalSettings, contextData, parent,
                              tr("Disconnecting ..."))
{
}
