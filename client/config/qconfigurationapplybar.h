#pragma once

#include <QtWidgets/QWidget>

class QPushButton;

// The bar under a configuration page that holds its Apply button
// ("configApplyWidget" with "configApplyButton"). The owner connects the
// button and shows the bar for pages that apply on demand. GUI thread only.
class QConfigurationApplyBar : public QWidget
{
    Q_OBJECT

public:
    explicit QConfigurationApplyBar(QWidget *parent = nullptr);

    QPushButton *button() const { return m_button; }

private:
    QPushButton *m_button;
};
