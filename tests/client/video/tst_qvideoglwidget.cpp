/*
 * Checks an OpenGL widget that draws on an embedded window, and that what this window gets comes
 * through to the widget. The tests build Qt events by hand and send them to a window, while two
 * widget subclasses log what their handlers receive as short strings. The context is checked
 * without showing the widget, then come mouse, context menu and cursor, and last drags sent to
 * either window.
 */
#include "client/video/qvideoglwidget.h"
#include "tests/client/widgettest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMimeData>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QOpenGLContext>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The handlers log and do not call the base class, so the log holds just what was delivered, in
// order of arrival.
class RecordingGlWidget : public QVideoGlWidget
{
public:
    QStringList seen;
    QPoint lastPos;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        seen.append(QStringLiteral("press"));
        lastPos = e->position().toPoint();
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        seen.append(QStringLiteral("menu"));
        lastPos = e->pos();
    }
};

// Records the drag events it gets and takes every drag.
class DropGlWidget : public QVideoGlWidget
{
public:
    // Qt offers drags to a widget only if it accepts drops, so without this flag the log would
    // stay empty.
    explicit DropGlWidget(QWidget *parent) : QVideoGlWidget(parent) { setAcceptDrops(true); }

    QStringList seen;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override { record(QStringLiteral("enter"), e); }
    void dragMoveEvent(QDragMoveEvent *e) override { record(QStringLiteral("move"), e); }
    void dropEvent(QDropEvent *e) override { record(QStringLiteral("drop"), e); }
    void dragLeaveEvent(QDragLeaveEvent *) override { seen.append(QStringLiteral("leave")); }

private:
    // Enter and move events derive from QDropEvent, so one helper serves all three. The position
    // is rounded to whole pixels, which gives entries such as "enter 60,50 video.cam1". A leave
    // event has neither position nor data and is logged without this helper.
    void record(const QString &what, QDropEvent *e)
    {
        const QPoint p = e->position().toPoint();
        const QString text = e->mimeData()->text();
        seen.append(QStringLiteral("%1 %2,%3 %4").arg(what).arg(p.x()).arg(p.y()).arg(text));
        // Accepting the event here is what makes send() below answer true for the step.
        e->acceptProposedAction();
    }
};

} // namespace

TEST(QVideoGlWidget, HasAContextOnItsEmbeddedSurface)
{
    QVideoGlWidget widget;
    ASSERT_NE(widget.context(), nullptr);
    EXPECT_TRUE(widget.context()->isValid());
    EXPECT_EQ(widget.surface(), widget.glWindow());
    ASSERT_TRUE(widget.makeCurrent());
    EXPECT_EQ(QOpenGLContext::currentContext(), widget.context());
    widget.swapBuffers(); // not shown: nothing to show, no harm
    widget.doneCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), nullptr);
}

TEST(QVideoGlWidget, InputOfTheSurfaceReachesTheWidget)
{
    RecordingGlWidget widget;
    widget.resize(100, 80);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the event can live on the stack and the log can
    // be read on the next line.
    QCoreApplication::sendEvent(widget.glWindow(), &left);
    EXPECT_EQ(widget.seen, QStringList({"press"}));
    EXPECT_EQ(widget.lastPos, QPoint(12, 34));

    // A right press also brings the context-menu event a widget expects.
    widget.seen.clear();
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(40, 50), QPointF(40, 50), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget.glWindow(), &right);
    EXPECT_EQ(widget.seen, QStringList({"press", "menu"}));
    EXPECT_EQ(widget.lastPos, QPoint(40, 50));

    // The pointer is over the embedded window, so a cursor set on the widget has to be passed on
    // to that window to be seen.
    widget.setCursor(Qt::CrossCursor);
    EXPECT_EQ(widget.glWindow()->cursor().shape(), Qt::CrossCursor);
}

// Drags arrive the way the platform delivers them: to the top-level window,
// which hands them to the widget under the pointer, or, on platforms that
// pick the innermost native window, to the embedded window. Either way each
// event reaches the widget once, in its own coordinates.
TEST(QVideoGlWidget, DragsReachTheWidgetOnceWhicheverWindowGetsThem)
{
    QWidget top;
    top.resize(300, 220);
    auto *widget = new DropGlWidget(&top);
    widget->setGeometry(40, 30, 200, 150);
    // windowHandle() is null until the native window exists, so the widget is shown and pending
    // events are handled before a drag is sent.
    top.show();
    QCoreApplication::processEvents();
    ASSERT_NE(top.windowHandle(), nullptr);

    widgettest::DragCounter counter;
    qApp->installEventFilter(&counter);
    QMimeData mime;
    mime.setText(QStringLiteral("video.cam1"));
    // Sends one drag step to `window`; answers whether it was taken.
    const auto send = [&](QWindow *window, QEvent::Type type, QPoint pos) {
        std::unique_ptr<QEvent> e;
        if (type == QEvent::DragEnter)
            e = std::make_unique<QDragEnterEvent>(pos, Qt::CopyAction, &mime, Qt::LeftButton,
                                                  Qt::NoModifier);
        else if (type == QEvent::DragMove)
            e = std::make_unique<QDragMoveEvent>(pos, Qt::CopyAction, &mime, Qt::LeftButton,
                                                 Qt::NoModifier);
        else if (type == QEvent::Drop)
            e = std::make_unique<QDropEvent>(pos, Qt::CopyAction, &mime, Qt::LeftButton,
                                             Qt::NoModifier);
        else
            e = std::make_unique<QDragLeaveEvent>();
        // Counting starts anew for each step. The limit of 10 leaves room for a few hops between
        // window and widget, while an event handed back and forth without end runs past it.
        counter.delivered = 0;
        QCoreApplication::sendEvent(window, e.get());
        EXPECT_LT(counter.delivered, 10) << "drag event " << int(type) << " bounced";
        return e->isAccepted();
    };

    // Top-level: (100, 80) there is (60, 50) in the widget.
    QWindow *topWindow = top.windowHandle();
    EXPECT_TRUE(send(topWindow, QEvent::DragEnter, QPoint(100, 80)));
    EXPECT_TRUE(send(topWindow, QEvent::DragMove, QPoint(100, 80)));
    send(topWindow, QEvent::DragLeave, QPoint());
    EXPECT_TRUE(send(topWindow, QEvent::DragEnter, QPoint(110, 90)));
    // The widget lies at (40, 30) in the top-level window, so (120, 100) has to arrive as (80,
    // 70).
    EXPECT_TRUE(send(topWindow, QEvent::DragMove, QPoint(120, 100)));
    EXPECT_TRUE(send(topWindow, QEvent::Drop, QPoint(120, 100)));
    // The log is compared as a whole, so a step that is missing, doubled or out of order fails
    // here.
    EXPECT_EQ(widget->seen.join("; ").toStdString(),
              "enter 60,50 video.cam1; move 60,50 video.cam1; leave; enter 70,60 video.cam1; "
              "move 80,70 video.cam1; drop 80,70 video.cam1");

    // The embedded window's positions are already the widget's.
    widget->seen.clear();
    QWindow *gl = widget->glWindow();
    EXPECT_TRUE(send(gl, QEvent::DragEnter, QPoint(5, 6)));
    EXPECT_TRUE(send(gl, QEvent::DragMove, QPoint(7, 8)));
    EXPECT_TRUE(send(gl, QEvent::Drop, QPoint(7, 8)));
    EXPECT_EQ(widget->seen.join("; ").toStdString(),
              "enter 5,6 video.cam1; move 7,8 video.cam1; drop 7,8 video.cam1");
    qApp->removeEventFilter(&counter);
}
