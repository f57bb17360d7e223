#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QToolButton>

class QAction;

// A tool button for the tool areas and the message pop-up. When its default
// action is checkable and has the dynamic property "uncheckAfterRelease" set
// to true, the button holds the action on while it is held: the button's own
// left press (or Space) checks the action and the release of that press
// unchecks it. A release whose press the button did not see (a tool area in
// administrator mode takes the press) does nothing. A held action stops early
// when the pointer leaves the button, when the button or its window hides,
// when the window is deactivated, when the focus leaves a Space press, and on
// stopHold(); the rest of that press then does nothing. Every other button
// behaves as a plain tool button. GUI thread only.
class QActionToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit QActionToolButton(QWidget *parent = nullptr);
    ~QActionToolButton() override;

    // The default action is held while pressed (see above).
    bool holdsWhilePressed() const;
    // The button holds its action on now.
    bool isHolding() const { return !m_held.isNull(); }

public slots:
    // Stops the action this button holds on, if any.
    void stopHold();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The press the button saw and whose release has not come yet.
    enum class Press { None, Mouse, Key };

    void startHold();

    Press m_press = Press::None;
    // The action this button checked and has not unchecked yet.
    QPointer<QAction> m_held;
};
