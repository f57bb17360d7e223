#pragma once

#include "client/base/qitemcontext.h"
#include "client/video/qvideoglwidget.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QTimer>
#include <QtCore/QVector>

#include <memory>

class KivInterface;
class GridLayoutSettingsInterface;
class GlobalSettingsInterface;
class LocalSettingsInterface;
class QCoreCallback;
class QGridLayoutViewProxy;
class QPushButton;
class VideoDisplayInterfaceEx;

// The view that shows one layout of one window ("WindowMainView"): a video
// display draws the layout's tiles on this OpenGL widget. It shows a layout
// id, a single camera ("video." id), a layout group that it cycles through
// (not in edit mode) or nothing ("empty"); follows the window's current view;
// keeps embedded views for areas that show something other than video; and
// handles the mouse: group buttons, double-click to show one camera alone
// and back, drag and drop of cameras and layouts, and the area menu. Edit mode
// follows the administrator login.
//
// The display exists only while the view is visible (made 50 ms after
// showing). GUI thread only; display notifications arrive queued on it.
class QGridLayoutView : public QVideoGlWidget
{
    Q_OBJECT

public:
    // Delay between showing the view and creating its display.
    static constexpr int DisplayDelayMs = 50;
    // Shortest time a group entry is shown.
    static constexpr int MinimumCycleMs = 1000;

    QGridLayoutView(KivInterface *application, const QString &id,
                    LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                    const QContextData &context, QWidget *parent = nullptr);
    ~QGridLayoutView() override;

    // The settings object shown; null before any.
    GridLayoutSettingsInterface *gridLayoutSettings() const { return m_settings; }
    QString currentId() const { return m_currentId; }
    QString previousId() const { return m_previousId; }
    bool isEditMode() const { return m_editMode; }
    VideoDisplayInterfaceEx *display() const { return m_display.get(); }
    const QTimer *cycleTimer() const { return &m_cycleTimer; }
    // The embedded view proxy of an area; null when none.
    QGridLayoutViewProxy *areaView(int area) const { return m_areaViews.value(area); }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *nextButton() const { return m_nextButton; }

public slots:
    void setGridLayoutSettings(const QString &fullType);

private slots:
    void setEditMode(bool enabled);
    void removeView(int item);
    void updateGrid();
    void previousLayout();
    void nextLayout();
    void createDisplay();
    void destroyDisplay();

protected:
    bool event(QEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onGeometryChanged();
    void setSettingsObject(GridLayoutSettingsInterface *settings);
    void showGroupEntry();
    void placeAreaViews();
    void deleteAreaViews();
    void createAreaView(int area, const QString &viewId);
    void removeAreaView(int area);
    int areaAt(const QPoint &pos) const;
    void buttonHover(const QPoint &pos);
    void setWindowView(const QString &view);
    bool isAdmin() const;

    KivInterface *m_application; // not owned
    bool m_editMode = false;
    int m_groupIndex = 0;
    QString m_currentId;
    QString m_previousId;
    QItemContext m_context;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QList<QPair<QString, int>> m_groupEntries;
    QList<QRect> m_tileRects;
    QVector<QGridLayoutViewProxy *> m_areaViews;
    QTimer m_cycleTimer;
    GridLayoutSettingsInterface *m_settings = nullptr; // owned by the layout manager
    std::unique_ptr<VideoDisplayInterfaceEx> m_display;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_nextButton = nullptr;
};
