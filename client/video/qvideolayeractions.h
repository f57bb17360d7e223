#pragma once

#include <tuple>

#include "client/video/qvideolayereventface.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QSizeF>

class KivInterface;
class QActionVideoButton;
class QCoreTask;
class QDrag;
class QDropEvent;
class QMenu;
class QMouseEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererGlInterface;

// Overlay layer (order 100, asked for every event first) that puts operator
// action buttons over a shown layout. The display is divided into an
// invisible grid of 30 x 20 cells, independent of the tiles; each button sits
// at one cell and spans one, two or three cells to the right (its style). In
// operator use a button runs its action when pressed. The administrator drops
// actions from the action tree onto cells, drags buttons to other cells or
// onto another display, picks each button's style from a context menu and
// removes buttons.
//
// The buttons of a layout are stored in its layout parameters "columns",
// "rows", "actions" and "buttonStyles" (lists of equal length), so every
// display of the layout shows them.
//
// Threading: the event handlers, drags, menus and message boxes run on the
// GUI thread; start, paint, geometryChanged, stop, placeDropped and the
// buttons' releases on the video thread. Both hold the display's mutex while
// they read or change the table; every nested event loop runs with it
// released. GL work for buttons goes to the video thread through two task
// holders.
class QVideoLayerActions : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    static constexpr int Columns = 30;
    static constexpr int Rows = 20;
    // A drag dropped this soon after its press was a click on the button.
    static constexpr int QuickClickMs = 250;

    QVideoLayerActions(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerActions() override;

    // Cell (column, row) of a widget point; (-1, -1) while the display has no size.
    QPoint cellAt(const QPoint &pos);
    // The button covering a cell and the cell it is stored under; null when none.
    QActionVideoButton *coveringButton(const QPoint &cell, QPoint *stored = nullptr) const;
    // Whether the dragged button (a new one when none is dragged) fits at `cell`.
    bool canPlace(const QPoint &cell) const;
    // The button stored under a cell, or null.
    QActionVideoButton *buttonAt(const QPoint &cell) const { return m_buttons.value(cell); }
    QHash<QPoint, QActionVideoButton *> buttons() const { return m_buttons; }
    QSizeF cellSize() const { return QSizeF(m_cellWidth, m_cellHeight); }
    bool isDragOver() const { return m_dragOver; }
    QPoint hoverCell() const { return m_hoverCell; }
    QActionVideoButton *draggedButton() const { return m_draggedButton; }

    QList<QAction *> actions(const QPoint &pos, int tile) override;
    void start(IfTaskScheduler *videoScheduler) override;
    void frame(int tile, IfFrame *frame) override;
    void paint() override;
    void geometryChanged() override;
    void tilesChanged() override;
    void stop() override;
    // VideoLayerDamageInterface
    bool damage(QRegion *region) override;

    // Video thread: initialises and shows the button dropped at the hover cell.
    void placeDropped();

protected:
    bool layerEvent(QEvent *e) override;

    // The nested event loops, kept apart so that they can be driven without
    // a user: the drag, the context menu (the chosen entry or null) and the
    // removal question (true for Ok).
    virtual Qt::DropAction runDrag(QDrag *drag);
    virtual QAction *runMenu(QMenu *menu);
    virtual bool askRemoval();

private:
    bool isAdmin() const;
    bool press(QMouseEvent *e);
    bool dragEnter(QDropEvent *e);
    bool dragMove(QDropEvent *e);
    bool dragLeave();
    bool drop(QDropEvent *e);
    bool offerToButtons(QEvent *e);
    void startDrag(const QPoint &cell, QActionVideoButton *button);
    void showMenu(const QPoint &cell, QActionVideoButton *button);
    // Hands a button's GL release to the video thread.
    void releaseLater(QActionVideoButton *button);
    void loadButtons();
    void saveButtons();
    void placeButton(const QPoint &cell, QActionVideoButton *button);
    void updateCellSize(const QSize &size);

    QWidget *m_widget;
    KivInterface *m_app;
    VideoDisplayInterfaceEx *m_display;
    VideoRendererGlInterface *m_renderer;
    IfTaskScheduler *m_videoQueue = nullptr;
    QCoreTask *m_removeTask = nullptr;
    QCoreTask *m_placeTask = nullptr;
    QHash<QPoint, QActionVideoButton *> m_buttons;
    // What the last damage check saw: admin grid, drop target, button cells.
    std::tuple<bool, bool, QPoint, QList<QPoint>> m_seen;
    double m_cellWidth = 0;
    double m_cellHeight = 0;
    bool m_dragOver = false;
    bool m_droppedHere = false;
    QPoint m_hoverCell;
    QActionVideoButton *m_draggedButton = nullptr;
    QPoint m_draggedCell;
    QElapsedTimer m_pressTimer;
    bool m_quickClick = false;
};
