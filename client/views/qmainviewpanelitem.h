#pragma once

#include "client/base/qviewwidget.h"

class QPanelItemTabWidget;
class QToolButton;

// One item of a side panel: a tab widget whose tabs are views made by type
// through the view registry (layout tree, servers, archive player, ...).
// Each tab carries its id (from which its views' settings groups are named),
// its view type and its context override as tab data; the title is the tab
// text. The administrator adds and closes tabs with the item's small tool
// bar. The item stores its tabs in its profile settings group as four
// parallel lists.
//
// A stored tab whose view type cannot be made (a missing plug-in) is shown
// as an unavailable placeholder and kept, so that a later save does not drop
// it. GUI thread only.
class QMainViewPanelItem : public QViewWidget
{
    Q_OBJECT

public:
    QMainViewPanelItem(KivInterface *application, const QString &id,
                       LocalSettingsInterface *localSettings,
                       GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                       Qt::Orientation orientation, QWidget *parent = nullptr);

    // Adds one tab and stores the item.
    void addView(const QString &type, const QString &title, const QString &uuid,
                 const QContextData &contextData);
    // Has the administrator choose the first tab of a new item; false when
    // nothing was chosen.
    bool chooseFirstView();

    QPanelItemTabWidget *tabWidget() const { return m_tabWidget; }
    // True for a tab that stands for a view that could not be made.
    bool isUnavailable(int index) const;

    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;
    using QViewWidget::loadSettings;
    using QViewWidget::saveSettings;

signals:
    // The item asks its panel to remove it; `uuid` is the item's own id.
    void removeRequested(const QString &uuid);

private slots:
    void onCloseButton();
    void onAddButton();
    void onAdminLoginChanged(bool logged);

private:
    void buildForm();
    // Runs the control dialog and adds its choice; false when nothing was
    // chosen.
    bool chooseView();
    void store();

    QWidget *m_horizontalToolBar = nullptr;
    QWidget *m_verticalToolBar = nullptr;
    QToolButton *m_horizontalAdd = nullptr;
    QToolButton *m_horizontalClose = nullptr;
    QToolButton *m_verticalAdd = nullptr;
    QToolButton *m_verticalClose = nullptr;
    QPanelItemTabWidget *m_tabWidget = nullptr;
    Qt::Orientation m_orientation;
    bool m_loading = false;
};
