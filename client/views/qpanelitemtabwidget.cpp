/*
 * Shows or hides the tab bar from the count after each insertion or removal; isHidden() gives the
 * right answer even before the widget is shown.
 */
#include "client/views/qpanelitemtabwidget.h"

#include <QtWidgets/QTabBar>

QPanelItemTabWidget::QPanelItemTabWidget(QWidget *parent) : QTabWidget(parent)
{
    tabBar()->hide();
}

void QPanelItemTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    if (tabBar()->isHidden() && count() > 1)
        tabBar()->show();
}

void QPanelItemTabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    if (!tabBar()->isHidden() && count() <= 1)
        tabBar()->hide();
}
