/*
 * Builds the archive player view on request, handing it the factory's stored application pointer
 * and passing the caller's parent last, where the view's constructor takes it.
 */
#include "client/archive/qkivarchiveplayerviewfactory.h"

#include "client/archive/qkivarchiveplayerview.h"

QViewWidget *QKivArchivePlayerViewFactory::createView(QWidget *parent, const QString &id,
                                                      LocalSettingsInterface *localSettings,
                                                      GlobalSettingsInterface *globalSettings,
                                                      const QContextData &context)
{
    return new QKivArchivePlayerView(m_app, id, localSettings, globalSettings, context, parent);
}
