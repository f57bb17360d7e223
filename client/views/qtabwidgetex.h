#pragma once

#include <QtWidgets/QTabWidget>

// A tab widget whose tab bar its users may reach (to hide it, for example).
class QTabWidgetEx : public QTabWidget
{
    Q_OBJECT

public:
    explicit QTabWidgetEx(QWidget *parent = nullptr) : QTabWidget(parent) {}

    using QTabWidget::tabBar;
};
