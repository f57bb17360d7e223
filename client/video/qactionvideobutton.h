#pragma once

#include "client/video/qvideobuttonobserver.h"
#include "core/app/qnotify.h"

#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QIcon>
#include <QtGui/QImage>

#include <atomic>
#include <memory>

class IfTaskScheduler;
class KivInterface;
class QAction;
class QCoreCallback;
class QVideoButton;
class VideoRendererGlInterface;

// One button of the actions layer: a client action, made by name through the
// action manager, shown as a painted button on a video display. The face (a
// white card with rounded corners and a soft shadow, showing the action's
// icon, its text or both; a dark card under the Dark look) is repainted on
// the video thread whenever the action, the style, the size or the look
// changes. Pressing the button triggers the
// action; a checkable action is on only while the button is held.
//
// A button spans style + 1 cells of the layer's grid: style 0 icon only,
// 1 text only, 2 icon and text.
//
// Threading: construction, onChanged, setStyle, setGeometry and the mouse
// events run on the GUI thread; init, render and release on the video
// thread. The mutex guards the face data between them. Lifetime: a child of
// the actions layer.
class QActionVideoButton : public QObject, public QVideoButtonObserver
{
    Q_OBJECT

public:
    // Face height, and face width per cell spanned.
    static constexpr int FaceSide = 64;

    QActionVideoButton(KivInterface *app, const QString &name, QObject *parent);
    ~QActionVideoButton() override;

    QString name() const { return m_name; }
    QIcon icon() const;
    QString text() const;
    int style() const;
    void setStyle(int style);
    // Top-left pixel of the first cell and the size of one cell.
    void setGeometry(const QPoint &pos, const QSize &cellSize);

    // Video thread: a texture and the repaint callback; the first face.
    void init(IfTaskScheduler *videoQueue, const qint64 *clock, VideoRendererGlInterface *renderer);
    // Video thread: drops the texture and the repaint callback.
    void release();
    bool isInitialized() const { return m_initialized; }

    // The widget's mouse events (press, release, double click, move), for
    // the painted button; the object's own events go to QObject.
    bool event(QEvent *e) override;

    QVideoButton *videoButton() const { return m_videoButton.get(); }
    // The client action; null when the action manager could not make it.
    QAction *action() const { return m_action; }
    QSize faceSize() const;

    // Repaints the face (video thread; queued there by `notify`).
    void render();
    // The face was repainted since the last call.
    bool takeRepainted() { return m_repainted.exchange(false); }

    // QVideoButtonObserver
    void pressed(QVideoButton *button) override;
    void released(QVideoButton *button) override;

private slots:
    void onChanged();

private:
    void placeButton();

    KivInterface *m_app;
    mutable QMutex m_mutex;
    VideoRendererGlInterface *m_renderer = nullptr;
    const qint64 *m_clock = nullptr;
    std::unique_ptr<QVideoButton> m_videoButton;
    QAction *m_action = nullptr;
    const QString m_name;
    QString m_text;
    QImage m_image;
    QIcon m_icon;
    QPoint m_pos;
    QSize m_cellSize;
    int m_style = 0;
    bool m_dark = false; // the look the face is painted for
    QSize m_faceSize;
    QNotify m_notify;
    std::unique_ptr<QCoreCallback> m_callbacks;
    bool m_initialized = false;
    bool m_dirty = false;
    std::atomic<bool> m_repainted{false};
};
