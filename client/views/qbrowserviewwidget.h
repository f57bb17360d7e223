#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QMap>
#include <QtCore/QVariant>

#include <optional>

class GlobalSettingsInterface;
class QLineEdit;
class QMenu;
class QToolButton;
class QWebBrowser;

// The web browser view ("WebView"): a page next to the video, with a
// navigation bar (back, forward, reload, stop, address, add bookmark,
// options, bookmarks menu). The last page is remembered per view in its
// local settings; the bookmarks are shared by every browser view of the
// profile (group "browserFavorites", key "favorites").
//
// Bookmark changes are kept as pending edits until saved: a save re-reads the
// stored bookmarks and applies the edits to them, so two views never
// overwrite each other's changes. Editing bookmarks and the view's options
// needs administrator mode; outside it the navigation bar may be hidden.
// GUI thread only.
class QBrowserViewWidget : public QViewWidget
{
    Q_OBJECT

public:
    using Favorites = QMap<QString, QVariant>;

    QBrowserViewWidget(KivInterface *application, const QString &id,
                       LocalSettingsInterface *localSettings,
                       GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                       QWidget *parent = nullptr);
    ~QBrowserViewWidget() override;

    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;
    using QViewWidget::loadSettings;
    using QViewWidget::saveSettings;

    Favorites favorites() const { return m_favorites; }
    QMenu *favoritesMenu() const { return m_favoritesMenu; }
    QWebBrowser *browser() const { return m_browser; }
    bool hidesButtonsOnLogout() const { return m_hideButtons; }

public slots:
    void connectWithUrl(const QString &url);
    void connectWithUrl();
    bool addToFavorites(const QString &title, const QString &url);
    void addToFavorites();
    void removeFromFavorites(const QString &title);
    void back();
    void forward();
    void stop();
    void home();
    void refresh();
    void manageFavorites();
    void toggleHidingButtonsOnLogout(bool on);
    void updateMenuHiddenState();
    void showConfigMenu();
    void on_WebBrowser_CommandStateChange(int cmd, bool on);
    void on_WebBrowser_NavigateComplete(const QString &url);

private slots:
    void updateFavoritesMenu();
    void saveCurrentPage();
    void loadCurrentPage();

private:
    void buildForm();
    // Records a bookmark change (a URL, or none to remove) and has it saved.
    void changeFavorite(const QString &name, const std::optional<QString> &url);
    void markFavoritesModified();
    Favorites withPendingEdits(Favorites stored) const;

    QString m_currentPageUrl;
    Favorites m_favorites;
    // Bookmark edits not saved yet: a URL, or none for a removal.
    QMap<QString, std::optional<QString>> m_pendingEdits;
    QMenu *m_favoritesMenu;
    bool m_hideButtons = false;
    GlobalSettingsInterface *m_favoritesSettings = nullptr; // owned

    QWidget *m_buttonsWidget;
    QToolButton *m_backButton;
    QToolButton *m_forwardButton;
    QToolButton *m_refreshButton;
    QToolButton *m_stopButton;
    QLineEdit *m_urlLineEdit;
    QToolButton *m_favoritesButton;
    QToolButton *m_configButton;
    QToolButton *m_goToButton;
    QWebBrowser *m_browser;
};
