/*
 * Fills the host with one QGridLayoutView, without margins. The settings objects go to the
 * QViewWidget base alone; the grid view receives null for both, so it does not make itself the
 * parent of objects the host already holds.
 */
#include "client/layouts/qgridlayoutviewhost.h"

#include "client/layouts/qgridlayoutview.h"

#include <QtWidgets/QVBoxLayout>

QGridLayoutViewHost::QGridLayoutViewHost(KivInterface *application, const QString &id,
                                         LocalSettingsInterface *localSettings,
                                         GlobalSettingsInterface *globalSettings,
                                         const QContextData &context, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, context, parent),
      m_view(new QGridLayoutView(application, id, nullptr, nullptr, context, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}
