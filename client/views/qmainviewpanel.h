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
// The panel's own size is the one stored in its profile group, else the
// default its default items come with, else none (the main view's default);
// only a user's resize changes it. A layout pass fits the panel into its view
// as it is now (a view not yet at its real size, a small window) and stores
// nothing, so that such a size never becomes the panel's own.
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
    // A layout pass: sets the geometry, never below the minimum size hint;
    // neither the panel's own size nor its profile group change.
    void setPanelGeometry(const QRect &rect);
    // A user's resize: sets the geometry as setPanelGeometry does, makes its
    // size the panel's own and stores the panel when that changed.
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
    // The geometry within the minimum size hint.
    QRect boundedGeometry(const QRect &rect) const;
    // Makes the current size the panel's own; the next store writes it.
    void keepOwnSize();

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
    // The stored form of the own size's geometry (QWidget::saveGeometry);
    // empty while the panel has no own size, and then not written.
    QByteArray m_ownGeometry;
    Qt::Orientation m_orientation;
    bool m_hidden = true;
    bool m_docked = false;
    bool m_busy = false;
    bool m_hasSettings = false;
    bool m_useToolBar = false;
    bool m_loaded = false;
};
