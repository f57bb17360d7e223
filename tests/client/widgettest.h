#pragma once

// Small helpers for widget tests: children by object name, synthetic mouse
// clicks and key presses, and the folder for pictures a test leaves behind.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace widgettest {

// Child `name` of `parent` as T; null when there is none.
template<class T> T *childOrNull(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// The same for a child the test needs: a missing one fails the test.
template<class T> T *child(const QObject *parent, const char *name)
{
    T *found = childOrNull<T>(parent, name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A mouse press, move or release on `widget` at `pos`, delivered as the
// toolkit delivers it (event filters first); `button` is held from the press
// until the release.
inline void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons()
                                                                     : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press at `press` and a release at `release`.
inline void click(QWidget *widget, const QPoint &press, const QPoint &release,
                  Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(widget, QEvent::MouseButtonPress, press, button);
    sendMouse(widget, QEvent::MouseButtonRelease, release, button);
}

inline void click(QWidget *widget, const QPoint &at, Qt::MouseButton button = Qt::LeftButton)
{
    click(widget, at, at, button);
}

// A key pressed and released on `widget`, delivered as the toolkit delivers
// it (event filters first): the shortcut override, then the press and the
// release.
inline void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    override.ignore();
    QApplication::sendEvent(widget, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// Where tests leave pictures for people to look at: KIV_TEST_ARTIFACTS, else
// "artifacts" beside the test program.
inline QString artifactPath(const QString &name)
{
    QString folder = qEnvironmentVariable("KIV_TEST_ARTIFACTS");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Counts the drag events delivered to the objects it filters and swallows
// them once there are far more than one drag step needs, so that a drag
// circling between objects ends in a failed expectation instead of a stack
// overflow.
class DragCounter : public QObject
{
public:
    int delivered = 0;

    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return ++delivered > 100;
        default:
            return false;
        }
    }
};

} // namespace widgettest
