#pragma once

#include <QtWidgets/QLabel>

// The caption of the configuration screen: its text runs from bottom to top
// along the right edge, baseline 15 px from that edge, starting 15 px above
// the bottom.
class QConfigurationLabel : public QLabel
{
    Q_OBJECT

public:
    explicit QConfigurationLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
