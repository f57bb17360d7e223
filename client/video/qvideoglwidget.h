#pragma once

#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

#include <memory>

class QOpenGLContext;
class QSurface;
class QVideoGlWindow;

// The OpenGL widget a video display draws on: a native OpenGL window embedded
// in this widget (filling it), with its own OpenGL context that the display
// moves to the video thread while it renders.
//
// Input events of the embedded window (mouse, wheel, keys, and a context-menu
// event after a right-button press) are re-sent to this widget in its own
// coordinates, so subclasses handle them as usual; the widget's cursor is
// mirrored on the window. Drag and drop reaches this widget once, through its
// top-level window as for any widget (the container takes no drops), or from
// the embedded window when a platform hands drags to that.
// Child widgets meant to appear above the picture must be native
// (Qt::WA_NativeWindow): non-native siblings are painted below it.
//
// Threading: GUI thread, except that the context is used by the thread it was
// moved to. Delete displays that use the context before the widget.
class QVideoGlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QVideoGlWidget(QWidget *parent = nullptr);
    ~QVideoGlWidget() override;

    // Null when no OpenGL context could be created.
    QOpenGLContext *context() const;
    // The embedded window, the surface of the context.
    QSurface *surface() const;
    QWindow *glWindow() const;

    // Context helpers for the thread the context currently belongs to.
    bool makeCurrent();
    void doneCurrent();
    void swapBuffers();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void fitWindowToContainer();

    QVideoGlWindow *m_window = nullptr;      // owned by the container widget
    QWidget *m_container = nullptr;          // child widget
    std::unique_ptr<QOpenGLContext> m_context; // no parent: it moves between threads
};
