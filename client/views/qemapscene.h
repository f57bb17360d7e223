#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsScene>

class GlobalSettingsInterface;
class KivInterface;
class QGraphicsEmapItem;

// One e-map: a background picture and one QGraphicsEmapItem per placed
// object. The scene restores itself from its settings group when it is made
// and stores itself there after every change (add, remove, move, rotation,
// angle of view, radius, background; a drag once, when it ends). Stored keys:
// "backgroundPath" and the parallel lists "objects", "rotations", "positions",
// "angles", "radiuses", topmost item first.
//
// Editing (context menu, drops) works only while the administrator is logged
// in. Made and deleted by the e-map manager; GUI thread only.
class QEmapScene : public QGraphicsScene
{
    Q_OBJECT

public:
    static constexpr int MinimumWidth = 400;
    static constexpr int MinimumHeight = 300;
    static constexpr int DefaultAngleOfView = 50;
    static constexpr qreal DefaultRadius = 200;

    // Takes ownership of `settings` (may be null), then loads.
    QEmapScene(KivInterface *application, GlobalSettingsInterface *settings, const QString &id,
               QObject *parent = nullptr);
    ~QEmapScene() override;

    QString id() const { return m_id; }
    GlobalSettingsInterface *settings() const { return m_settings; }
    QString backgroundPath() const { return m_backgroundPath; }

    // Places a new item and saves; nothing (null) for an empty id.
    QGraphicsEmapItem *addObject(const QString &objectId, const QPointF &position, qreal rotation,
                                 int angleOfView, qreal radius);
    // Takes out the first item with the id (topmost first) and saves.
    void removeObject(const QString &objectId);
    // The ids of every item, topmost first.
    QStringList objectIds() const;
    QList<QGraphicsEmapItem *> emapItems() const;
    // Stores the path; a picture that loads widens the scene to its size and
    // keeps every item inside.
    void setBackground(const QString &path);
    void loadSettings();

    // The item whose icon lies under a scene position, topmost first; null
    // when none.
    QGraphicsEmapItem *itemWithIconAt(const QPointF &scenePos) const;
    // Takes an item out of the scene (deleted later) and saves.
    void removeItem(QGraphicsEmapItem *item);
    // Whether a drag carrying `text` may be dropped here now.
    bool acceptsDrop(const QString &text) const;

public slots:
    void saveSettings();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private slots:
    void onItemMoved();

private:
    KivInterface *m_application; // not owned
    GlobalSettingsInterface *m_settings;
    QString m_id;
    QString m_backgroundPath;
    QPixmap m_background;
    bool m_movePending = false; // a drag moved items that are not written yet
};
