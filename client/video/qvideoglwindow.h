#pragma once

#include <QtCore/QPointer>
#include <QtGui/QWindow>

class QWidget;

// The native OpenGL surface inside a QVideoGlWidget. It draws nothing itself
// (the video thread does) and hands its input events to the widget.
class QVideoGlWindow : public QWindow
{
    Q_OBJECT

public:
    explicit QVideoGlWindow(QWidget *target);

protected:
    bool event(QEvent *e) override;

private:
    QPointer<QWidget> m_target;
};
