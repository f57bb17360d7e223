#pragma once

#include <QtWidgets/QToolButton>

// A tool button for the tool areas and the message pop-up. When its default
// action has the dynamic property "uncheckAfterRelease" set to true, a left
// press and a left release each perform one full click (the button makes
// itself checkable first), so a press-and-hold action is on exactly while
// the button is held. Every other button behaves as a plain tool button.
// GUI thread only.
class QActionToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit QActionToolButton(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool holdsWhilePressed() const;
    void clickOnce();
};
