#include "client/video/qvideoglwidget.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QOpenGLContext>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

namespace {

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

    widget.setCursor(Qt::CrossCursor);
    EXPECT_EQ(widget.glWindow()->cursor().shape(), Qt::CrossCursor);
}
