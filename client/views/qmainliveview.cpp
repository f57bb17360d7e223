/*
 * Builds the live tab on the shared base with archive mode 0, then asks the left panel, already
 * created by the base, for its default items.
 */
#include "client/views/qmainliveview.h"

#include "client/views/qmainviewpanel.h"

QMainLiveView::QMainLiveView(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent)
    : QMainViewBase(application, id, localSettings, globalSettings, contextData, 0, parent)
{
    leftPanel()->createDefaultItems();
}
