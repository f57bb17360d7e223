#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtGui/QPixmap>
#include <QtGui/QRadialGradient>
#include <QtWidgets/QGraphicsObject>

class KivInterface;
class QAction;

// One object placed on an e-map: the icon and text of the object's action, a
// quick left click (under ClickMs) triggers the action. A camera ("video"
// ids) also draws its field of view as a shaded sector of an angle of view
// and a radius, with the apex near the icon's right edge. The item rotates
// about the centre of its 32 x 32 icon and never leaves its scene's
// rectangle. Selectable always, movable only while the administrator is
// logged in. GUI thread only.
class QGraphicsEmapItem : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 0x454d };
    // A release sooner than this after the left press is a click.
    static constexpr int ClickMs = 120;
    // A camera sector needs at least this radius; below it there is none.
    static constexpr qreal MinimumRadius = 36;
    static constexpr int IconSize = 32;

    QGraphicsEmapItem(KivInterface *application, const QString &objectId, const QPointF &position,
                      qreal rotation, int angleOfView, qreal radius,
                      QGraphicsItem *parent = nullptr);
    ~QGraphicsEmapItem() override;

    int type() const override { return Type; }
    QString objectId() const { return m_objectId; }
    bool isCamera() const { return m_camera; }
    QAction *action() const { return m_action; }

    int angleOfView() const { return m_angleOfView; }
    int startAngle() const { return m_startAngle; }
    void setAngleOfView(int angle);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QRectF iconRect() const { return m_iconRect; }
    QRectF labelRect() const { return m_labelRect; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

signals:
    void angleOfViewChanged();
    void boundingRectChanged();

public slots:
    void updateItem();
    void adminLoginChanged(bool loggedIn);
    void onXChanged();
    void onYChanged();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    KivInterface *m_application; // not owned
    QPointer<QAction> m_action;  // owned
    QString m_objectId;
    QElapsedTimer m_clickTimer;
    QPixmap m_picture;
    QRectF m_boundingRect;
    QRectF m_iconRect{0, 0, IconSize, IconSize};
    QRectF m_labelRect{-34, 36, 100, 18};
    QRadialGradient m_gradient;
    qreal m_radius = 0;
    int m_angleOfView;
    int m_startAngle;
    bool m_camera;
};
