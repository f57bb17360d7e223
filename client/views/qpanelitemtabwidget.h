#pragma once

#include <QtWidgets/QTabWidget>

// The tab widget of a panel item: its tab bar shows only while it holds more
// than one tab, so a single view fills the item without a tab. GUI thread
// only.
class QPanelItemTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit QPanelItemTabWidget(QWidget *parent = nullptr);

    using QTabWidget::tabBar;

protected:
    void tabInserted(int index) override;
    void tabRemoved(int index) override;
};
