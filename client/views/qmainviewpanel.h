#pragma once

#include "client/base/qviewwidget.h"

class QGridLayout;
class QHBoxLayout;
class QMainViewPanelItem;
class QPropertyAnimation;
class QSplitter;
class QToolButton;

// One side panel (left, right or bottom) of a main view. It holds panel
// items in a splitter, keeps its docked state and geometry, slides in and
// out when its main view asks, and stores itself in its profile settings
// group. The main view lays it out; the administrator adds and removes items
// and moves the splitter handles.
//
// Every geometry the panel is given, by a layout pass or a user's resize, is
// stored at once. The size the panel takes when its view has room (its own
// size) is the stored one, else the default its default items come with,
// else none (the main view's default); only a user's resize changes it while
// the panel lives, so that a window made small a while does not shrink it
// for good.
//
// States: out of sight (hidden, free), in view and free, docked. A panel
// that is still sliding in counts as hidden; a busy panel (an item being
// added or removed) never hides. GUI thread only.
class QMainViewPanel : public QViewWidget
{
    Q_OBJECT

public:
    static constexpr int AnimationMs = 300;

    QMainViewPanel(KivInterface *application, const QString &id,
                   LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                   const QContextData &contextData, QWidget *parent = nullptr);

    // The width (height for the bottom panel) the panel takes, given the
    // most the main view allows: its own size, else the default.
    int panelWidth(int maximum) const;
    int panelHeight(int maximum) const;
    // Slides the panel in to `target`; an empty panel only in administrator
    // mode.
    void showPanel(const QPoint &target);
    // Slides (or, immediately, moves) a free panel out to `target`.
    void hidePanel(const QPoint &target, bool immediately);
    // Sets the geometry, never below the minimum size hint, and stores the
    // panel.
    void setPanelGeometry(const QRect &rect);
    // A user's resize: as setPanelGeometry, and the size becomes the panel's
    // own.
    void resizePanel(const QRect &rect);
    bool isEmpty() const;
    // Applies the stored geometry, which becomes the panel's own size.
    void restorePanelGeometry();
    // Fills a panel that has never been stored with its default items.
    void createDefaultItems();

    bool isPanelHidden() const { return m_hidden; }
    bool isDocked() const { return m_docked; }
    bool hasSettings() const { return m_hasSettings; }
    // The panel's own size; invalid while it has none.
    QSize ownSize() const { return m_ownSize; }
    bool isBusy() const { return m_busy; }
    Qt::Orientation orientation() const { return m_orientation; }
    QSplitter *splitter() const { return m_splitter; }
    // The panel items in splitter order.
    QList<QMainViewPanelItem *> items() const;
    QToolButton *dockButton() const;
    QToolButton *addButton() const;

    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;
    using QViewWidget::loadSettings;
    using QViewWidget::saveSettings;

signals:
    void dockedChanged();

public slots:
    void dockPanel(bool docked);

private slots:
    void save();
    void onShowFinished();
    void onHideFinished();
    void appendView();
    void removeView(const QString &uuid);
    void onAdminloginChanged(bool logged);

private:
    void buildForm();
    QMainViewPanelItem *createItem(const QString &itemId);

    QWidget *m_verticalHeader = nullptr;
    QToolButton *m_verticalDock = nullptr;
    QToolButton *m_verticalAdd = nullptr;
    QWidget *m_horizontalHeader = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    QToolButton *m_horizontalAdd = nullptr;
    QToolButton *m_horizontalDock = nullptr;
    QGridLayout *m_grid = nullptr;
    QSplitter *m_splitter = nullptr;
    QItemContext m_panelContext;
    QPropertyAnimation *m_showAnimation = nullptr;
    QPropertyAnimation *m_hideAnimation = nullptr;
    QSize m_ownSize;
    Qt::Orientation m_orientation;
    bool m_hidden = true;
    bool m_docked = false;
    bool m_busy = false;
    bool m_hasSettings = false;
    bool m_useToolBar = false;
    bool m_loaded = false;
};
