/*
 * Builds the archive tab on the shared base by passing archive mode 1, then fills the left and
 * bottom panels with default items once the base has created them.
 */
#include "client/views/qmainarchview.h"

#include "client/views/qmainviewpanel.h"

QMainArchView::QMainArchView(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent)
    : QMainViewBase(application, id, localSettings, globalSettings, contextData, 1, parent)
{
    leftPanel()->createDefaultItems();
    bottomPanel()->createDefaultItems();
}
