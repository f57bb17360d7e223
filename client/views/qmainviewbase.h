#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QPoint>

#include <functional>

class QDragMoveEvent;
class QMainViewPanelGeometry;
class QMainViewPanel;
class QMouseEvent;
class QRubberBand;
class QToolButton;

// A main tab of the client window: the window's grid view in the centre and
// three side panels (left, right, bottom) around it. A docked panel has its
// own place at its edge; a free one lies outside the view and slides in when
// the pointer touches the view's edge, and out again once the pointer has
// left it. Docked panels are resized by dragging their inner edge (a line
// marks the new edge until the button is released), free ones follow the
// pointer. The view follows the application's mouse events, which the client
// application object re-emits as its mouse signals.
//
// The main view stores nothing itself; its panels store their arrangement in
// children of its profile settings group. GUI thread only.
class QMainViewBase : public QViewWidget
{
    Q_OBJECT

public:
    // Delay between the pointer leaving a free panel and the check that
    // slides it out.
    static constexpr int HideCheckDelayMs = 500;

    QMainViewBase(KivInterface *application, const QString &id,
                  LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                  const QContextData &contextData, int archiveMode, QWidget *parent = nullptr);
    ~QMainViewBase() override;

    QWidget *centralView() const { return m_centralView; }
    QMainViewPanel *leftPanel() const { return m_leftPanel; }
    QMainViewPanel *rightPanel() const { return m_rightPanel; }
    QMainViewPanel *bottomPanel() const { return m_bottomPanel; }
    QToolButton *leftButton() const { return m_leftButton; }
    QToolButton *rightButton() const { return m_rightButton; }
    QToolButton *bottomButton() const { return m_bottomButton; }
    bool automaticPanels() const { return m_automaticPanels; }

    // The geometry rules for the view's current size and panel states.
    QMainViewPanelGeometry layoutGeometry() const;

    // Where the pointer is, in global coordinates; tests hand in their own
    // source so that they never move the display's shared pointer.
    void setCursorSource(std::function<QPoint()> source) { m_cursorSource = std::move(source); }

public slots:
    // The window's automatic-panels choice: while on, free panels come in by
    // pointer position and no panel button shows; while off, the buttons of
    // free panels that hold items (of every panel in administrator mode)
    // show and bring their panels in. The view lays itself out again once it
    // has had its first resize event.
    void setAutoShowPanels(bool enable);

protected slots:
    void updateWidgetsGeometry();
    void updateCentralWidgetGeometry();
    void checkIfHideLeftPanel();
    void checkIfHideRightPanel();
    void checkIfHideBottomPanel();
    void checkIfShowLeftPanel();
    void checkIfShowRightPanel();
    void checkIfShowBottomPanel();
    void showLeftPanel();
    void showRightPanel();
    void showBottomPanel();
    void onMouseMoved(QWidget *widget, QMouseEvent *event);
    void onMouseDragMoved(QWidget *widget, QDragMoveEvent *event);
    void onMousePressed(QWidget *widget, QMouseEvent *event);
    void onMouseReleased(QWidget *widget, QMouseEvent *event);
    void onMouseEvent(QWidget *widget, const QPoint &pos);
    void onAdminloginChanged(bool logged);
    int leftPanelWidth() const;
    int rightPanelWidth() const;
    int bottomPanelHeight() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSidePanels();
    void layoutBottomPanel();
    void layoutPanelButtons();
    void updatePanelButtons();
    void updateResizeCursor(const QPoint &p);
    void dragResizePanel(const QPoint &p);
    bool reservesButton(const QMainViewPanel *panel) const;
    QMainViewPanel *createPanel(const QString &side);
    QToolButton *createButton(const QString &name, Qt::ArrowType arrow);
    QRubberBand *createBand();
    // The pointer's global position, read by the show and hide checks when
    // they run.
    QPoint cursorPosition() const;

    QWidget *m_centralView = nullptr;
    QMainViewPanel *m_leftPanel = nullptr;
    QMainViewPanel *m_rightPanel = nullptr;
    QMainViewPanel *m_bottomPanel = nullptr;
    QToolButton *m_leftButton = nullptr;
    QToolButton *m_rightButton = nullptr;
    QToolButton *m_bottomButton = nullptr;
    std::function<QPoint()> m_cursorSource;
    QRubberBand *m_leftBand = nullptr;
    QRubberBand *m_rightBand = nullptr;
    QRubberBand *m_bottomBand = nullptr;
    bool m_automaticPanels = true;
    // The view has had its first resize event: layout passes may run.
    bool m_sized = false;
    bool m_resizingLeft = false;
    bool m_resizingRight = false;
    bool m_resizingBottom = false;
    bool m_leftButtonDown = false;
};
