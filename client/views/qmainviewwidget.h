#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QHash>
#include <QtCore/QPoint>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <functional>

class QAction;
class QDragMoveEvent;
class QMainViewHeader;
class QMouseEvent;

// The main view frame ("MainView"): the main tabs (live view, archive view,
// configuration and the views that plug-ins add) under a header that is
// docked above them or slides in and out over them. A tab is known by its
// view type; its view is made through the view registry the first time the
// tab is selected and kept for the frame's life. The tab list is stored in
// the frame's profile settings ("mainTabs"); a stored type that cannot be
// made (a missing plug-in) keeps a disabled tab so that it is not lost.
//
// GUI thread only.
class QMainViewWidget : public QViewWidget
{
    Q_OBJECT

public:
    QMainViewWidget(KivInterface *application, const QString &id,
                    LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                    const QContextData &contextData, QWidget *parent = nullptr);
    ~QMainViewWidget() override;

    QMainViewHeader *header() const { return m_header; }

    // Appends a tab for a registered view type; nothing for an unknown one.
    void appendTab(const QString &id);
    void addDefaultTabs();
    // Removes the tab and deletes its view.
    void removeMainTab(const QString &id);
    // Shows the view of the tab, making it on first use; every other tab
    // view is hidden. An empty or unknown id hides them all.
    void showTab(const QString &id);
    QStringList tabIds() const;
    // The view of a tab, null until the tab was shown once.
    QWidget *tabView(const QString &id) const;
    // The tab texts, in order; the index of the current tab (-1 for none).
    QStringList tabTexts() const;
    int currentTab() const;
    // Nothing for an index out of range or a disabled tab.
    void setCurrentTab(int index);

    bool isHeaderDocked() const;
    void setHeaderDocked(bool docked);
    // The actions of the current tab's view; empty while it has none.
    QList<QAction *> currentTabActions() const;
    // Hands the automatic-panels switch to every tab view that offers it.
    void setAutoShowPanels(bool enable);

    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;
    using QViewWidget::loadSettings;
    using QViewWidget::saveSettings;

    // Where the pointer is, in global coordinates; tests hand in their own
    // source so that they never move the display's shared pointer.
    void setCursorSource(std::function<QPoint()> source) { m_cursorSource = std::move(source); }

protected slots:
    void onDockedChanged();
    void onMouseMoved(QWidget *widget, QMouseEvent *event);
    void onMouseDragMoved(QWidget *widget, QDragMoveEvent *event);
    void hideHeader();
    void onMouseEvent(QWidget *widget, const QPoint &pos);
    void updateWidgetsGeometry();
    void currentTabChanged(int index);
    void onTabMoved(int from, int to);
    void editTabs();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // True when the widget or one of its ancestors is a side panel or the
    // header: pointer movement there does not move the header.
    bool isOverPanelOrHeader(QWidget *widget) const;
    // Appends a tab; a type the registry does not know is added only with
    // `keepUnknown`, as a disabled tab.
    void addTab(const QString &id, bool keepUnknown);
    void store();
    // The edit menu's entries: (text, id) of every type that may be a main
    // tab, by category.
    QList<QPair<QString, QString>> tabChoices() const;

    QPoint cursorPosition() const;

    QMainViewHeader *m_header = nullptr;
    std::function<QPoint()> m_cursorSource;
    QHash<QString, QPointer<QWidget>> m_views;
    bool m_loading = false;
    bool m_autoShowPanels = false;
    bool m_autoShowPanelsSet = false;
};
