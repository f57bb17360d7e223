/*
 * Fills a view with one log window, handing both settings objects to the base class and null to
 * the child, so that the two never hold or delete the same settings object.
 */
#include "client/app/qlogviewhost.h"

#include "client/app/qlogview.h"

#include <QtWidgets/QVBoxLayout>

QLogViewHost::QLogViewHost(KivInterface *application, const QString &id,
                           LocalSettingsInterface *localSettings,
                           GlobalSettingsInterface *globalSettings, const QContextData &context,
                           QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, context, parent),
      // Embedded: the window geometry the log window keeps does not apply.
      m_view(new QLogView(application, id, nullptr, nullptr, context, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}
