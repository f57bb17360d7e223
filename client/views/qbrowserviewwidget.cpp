/*
 * Joins a web page, a navigation bar and the stored bookmarks. The buttons and bookmark entries
 * call slots that forward to the browser widget, whose signals come back to update the buttons,
 * the address and the remembered page. A bookmark change goes through changeFavorite, which
 * records it as pending and applies it in memory, then markFavoritesModified, which rebuilds the
 * menu and marks the group as modified; saveSettings merges the pending edits into the stored map
 * under the write lock. loadSettings and saveSettings serve the bookmark group as well as the
 * view's own settings and tell them apart by comparing with m_favoritesSettings.
 */
#include "client/views/qbrowserviewwidget.h"

#include "client/app/qiconmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/views/qbrowserfavoritesaction.h"
#include "client/views/qbrowserfavoritesdialog.h"
#include "client/views/qwebbrowser.h"

#include <QtGui/QCursor>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString FavoritesGroup = QStringLiteral("browserFavorites");
const QString FavoritesKey = QStringLiteral("favorites");
const QString HideButtonsKey = QStringLiteral("hideButtonsOnLogout");
const QString CurrentPageKey = QStringLiteral("currentPageUrl");

// A null icon name gives a button without an icon, as for the bookmarks button, which shows a text
// instead. The parent owns the button.
QToolButton *toolButton(QWidget *parent, const char *name, const char *icon,
                        const QString &toolTip, KivInterface *application = nullptr)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    if (icon)
        button->setIcon(kivIcon(application, QString::fromLatin1(icon)));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

QBrowserViewWidget::QBrowserViewWidget(KivInterface *application, const QString &id,
                                       LocalSettingsInterface *localSettings,
                                       GlobalSettingsInterface *globalSettings,
                                       const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    // The widget pointers have no initial values, so the form must be built before anything below
    // connects to them or shows and hides them.
    buildForm();

    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    // The interface type does not offer the signal itself, so the object behind it is looked up as
    // a QObject and connected by signal name at run time. The cast gives null for a null admin,
    // and then nothing is connected.
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(updateMenuHiddenState()));
    connect(m_urlLineEdit, &QLineEdit::editingFinished, this,
            qOverload<>(&QBrowserViewWidget::connectWithUrl));
    connect(m_backButton, &QToolButton::clicked, this, &QBrowserViewWidget::back);
    connect(m_forwardButton, &QToolButton::clicked, this, &QBrowserViewWidget::forward);
    connect(m_refreshButton, &QToolButton::clicked, this, &QBrowserViewWidget::refresh);
    connect(m_stopButton, &QToolButton::clicked, this, &QBrowserViewWidget::stop);
    connect(m_favoritesButton, &QToolButton::clicked, this,
            qOverload<>(&QBrowserViewWidget::addToFavorites));
    connect(m_configButton, &QToolButton::clicked, this, &QBrowserViewWidget::showConfigMenu);
    connect(m_browser, &QWebBrowser::commandStateChange, this,
            &QBrowserViewWidget::on_WebBrowser_CommandStateChange);
    connect(m_browser, &QWebBrowser::navigateComplete, this,
            &QBrowserViewWidget::on_WebBrowser_NavigateComplete);

    // The menu must exist before the bookmarks are loaded, because updateFavoritesMenu starts by
    // clearing it.
    m_favoritesMenu = new QMenu(tr("Bookmarks"), this);
    m_goToButton->setMenu(m_favoritesMenu);
    m_goToButton->setPopupMode(QToolButton::InstantPopup);
    m_goToButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));

    if (SettingsManagerInterface *settings = application ? application->settings() : nullptr) {
        // The pointer is stored before load() since loadSettings recognises the bookmark group by
        // comparing its argument with this member.
        m_favoritesSettings = settings->globalSettings(FavoritesGroup);
        m_favoritesSettings->setObserver(this);
        m_favoritesSettings->load();
    }

    updateMenuHiddenState();
    QViewWidget::loadSettings();
    // Runs after the browser's signals are connected, so the end of this first navigation already
    // fills the address line.
    loadCurrentPage();
}

QBrowserViewWidget::~QBrowserViewWidget()
{
    if (m_favoritesSettings) {
        // Edits still waiting for the write lock get a last chance.
        if (!m_pendingEdits.isEmpty() && !m_favoritesSettings->hasWriteLock())
            saveSettings(m_favoritesSettings);
        else
            m_favoritesSettings->save();
    }
    // A save that reaches the view through a virtual call still finds this class's saveSettings
    // here; once ~QViewWidget runs, it no longer would.
    QViewWidget::saveSettings();
    if (m_favoritesSettings) {
        // The observer is taken away before the delete so that the settings object has no view to
        // call while both are being destroyed.
        m_favoritesSettings->setObserver(nullptr);
        delete m_favoritesSettings;
        m_favoritesSettings = nullptr;
    }
}

void QBrowserViewWidget::buildForm()
{
    setObjectName(QStringLiteral("QBrowserViewWidgetClass"));
    setWindowTitle(tr("QBrowserViewWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_buttonsWidget = new QWidget(this);
    m_buttonsWidget->setObjectName(QStringLiteral("buttonsWidget"));
    auto *barLayout = new QVBoxLayout(m_buttonsWidget);
    barLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    barLayout->setSpacing(6);
    barLayout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    barLayout->addLayout(row);

    m_backButton = toolButton(m_buttonsWidget, "backToolButton", "back", tr("Back"), application());
    m_forwardButton =
        toolButton(m_buttonsWidget, "forwardToolButton", "forward", tr("Forward"), application());
    m_refreshButton = toolButton(m_buttonsWidget, "refreshToolButton",
                                 "browser_refresh", tr("Reload"), application());
    m_stopButton =
        toolButton(m_buttonsWidget, "stopToolButton", "browser_stop", tr("Stop"), application());
    m_urlLineEdit = new QLineEdit(m_buttonsWidget);
    m_urlLineEdit->setObjectName(QStringLiteral("urlLineEdit"));
    m_urlLineEdit->setToolTip(tr("URL"));
    m_favoritesButton = toolButton(m_buttonsWidget, "favoritesToolButton",
                                   "favorites", tr("Add bookmark"), application());
    m_configButton = toolButton(m_buttonsWidget, "configToolButton", "config", QString(), application());
    m_configButton->setText(QStringLiteral("..."));
    m_goToButton = toolButton(m_buttonsWidget, "goToToolButton", nullptr, QString());
    m_goToButton->setText(tr("Bookmarks"));
    for (QWidget *widget : {static_cast<QWidget *>(m_backButton),
                            static_cast<QWidget *>(m_forwardButton),
                            static_cast<QWidget *>(m_refreshButton),
                            static_cast<QWidget *>(m_stopButton),
                            static_cast<QWidget *>(m_urlLineEdit),
                            static_cast<QWidget *>(m_favoritesButton),
                            static_cast<QWidget *>(m_configButton),
                            static_cast<QWidget *>(m_goToButton)})
        row->addWidget(widget);
    layout->addWidget(m_buttonsWidget);

    m_browser = new QWebBrowser(this);
    m_browser->setObjectName(QStringLiteral("activeXWidget"));
    m_browser->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(m_browser);
}

void QBrowserViewWidget::loadSettings(SettingsInterface *settings)
{
    if (!settings)
        return;
    if (settings == m_favoritesSettings) {
        // Edits not saved yet are laid over what was read, so a bookmark just added here does not
        // vanish from the menu when another view's save is loaded.
        m_favorites = withPendingEdits(settings->value(FavoritesKey).toMap());
        updateFavoritesMenu();
        m_favoritesSettings->validate();
        // Edits refused while another view held the group are tried again
        // now that its save is in.
        if (!m_pendingEdits.isEmpty() && !m_favoritesSettings->hasWriteLock())
            m_favoritesSettings->setModified();
        return;
    }
    m_hideButtons = settings->value(HideButtonsKey, false).toBool();
    updateMenuHiddenState();
    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
}

void QBrowserViewWidget::saveSettings(SettingsInterface *settings)
{
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    // When the lock is refused, m_pendingEdits stays as it is, and loadSettings asks for another
    // save after the next load. Settings that are not global, or null, are ignored.
    if (!global || !global->lockForWrite())
        return;
    if (settings == m_favoritesSettings) {
        // Others may have saved since this view read the bookmarks.
        const Favorites merged = withPendingEdits(settings->value(FavoritesKey).toMap());
        settings->setValue(FavoritesKey, merged);
        // The edits are dropped only now that the merged map has been set; clearing them earlier
        // would lose them when the lock is refused.
        m_pendingEdits.clear();
        // The maps differ when the stored bookmarks held changes this view had not loaded.
        // Otherwise the menu is already right and is not rebuilt.
        if (merged != m_favorites) {
            m_favorites = merged;
            updateFavoritesMenu();
        }
    } else {
        settings->setValue(HideButtonsKey, m_hideButtons);
    }
    global->unlock();
}

// Works on its own copy of the stored map. With A and B stored, and pending a removal of B and a
// URL for C, the result holds A and C. Removing a name that is not stored changes nothing.
QBrowserViewWidget::Favorites QBrowserViewWidget::withPendingEdits(Favorites stored) const
{
    for (auto it = m_pendingEdits.cbegin(); it != m_pendingEdits.cend(); ++it) {
        if (it.value())
            stored.insert(it.key(), *it.value());
        else
            stored.remove(it.key());
    }
    return stored;
}

void QBrowserViewWidget::changeFavorite(const QString &name, const std::optional<QString> &url)
{
    // There is one pending edit per name and the latest wins: adding a bookmark and then removing
    // it leaves just the removal.
    m_pendingEdits.insert(name, url);
    if (url)
        m_favorites.insert(name, *url);
    else
        m_favorites.remove(name);
}

void QBrowserViewWidget::markFavoritesModified()
{
    updateFavoritesMenu();
    if (m_favoritesSettings)
        m_favoritesSettings->setModified();
}

void QBrowserViewWidget::connectWithUrl(const QString &url)
{
    m_browser->navigate(url);
}

void QBrowserViewWidget::connectWithUrl()
{
    connectWithUrl(m_urlLineEdit->text());
}

// Adds without replacing: an empty title, an empty URL or a title already in use returns false and
// leaves everything as it was.
bool QBrowserViewWidget::addToFavorites(const QString &title, const QString &url)
{
    if (title.isEmpty() || url.isEmpty() || m_favorites.contains(title))
        return false;
    changeFavorite(title, url);
    markFavoritesModified();
    return true;
}

void QBrowserViewWidget::addToFavorites()
{
    // Title and address are read before the input dialog opens, so a page change while it is open
    // does not alter what gets bookmarked.
    const QString title = m_browser->locationName();
    const QString url = m_browser->locationUrl();
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Web browser"),
                                               tr("Enter name of your bookmark:"),
                                               QLineEdit::Normal, title, &ok);
    if (!ok)
        return;
    if (addToFavorites(name, url))
        return;
    // addToFavorites refuses for three reasons; once the name and the URL are known to be filled,
    // a name already taken is the one left.
    QString message;
    if (name.isEmpty())
        message = tr("Bookmark name is empty !");
    else if (url.isEmpty())
        message = tr("URL is empty !");
    else
        message = tr("Bookmark with this name already exists !");
    QMessageBox::critical(this, tr("Web browser"), message);
}

void QBrowserViewWidget::removeFromFavorites(const QString &title)
{
    if (!m_favorites.contains(title))
        return;
    changeFavorite(title, std::nullopt);
    markFavoritesModified();
}

void QBrowserViewWidget::back()
{
    m_browser->goBack();
}

void QBrowserViewWidget::forward()
{
    m_browser->goForward();
}

void QBrowserViewWidget::stop()
{
    m_browser->stop();
}

void QBrowserViewWidget::home()
{
    m_browser->goHome();
}

void QBrowserViewWidget::refresh()
{
    m_browser->refresh();
}

void QBrowserViewWidget::manageFavorites()
{
    if (!isAdminLoggedIn(application()))
        return;
    // This snapshot is what the dialog's result is compared with. Bookmarks may be reloaded while
    // the dialog is open, and comparing with m_favorites then would record a bookmark added by
    // another view as removed by the operator.
    const Favorites before = m_favorites;
    QBrowserFavoritesDialog dialog(this);
    dialog.setFavorites(before);
    if (dialog.exec() != QDialog::Accepted || !dialog.isModified())
        return;
    const Favorites after = dialog.favorites();
    // Only differences become edits. Renaming "Old" to "New" is recorded as a removal of "Old"
    // here and an insertion of "New" in the next loop; untouched bookmarks get no edit, so a save
    // keeps what others stored for them.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changeFavorite(it.key(), std::nullopt);
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value() || !before.contains(it.key()))
            changeFavorite(it.key(), it.value().toString());
    }
    markFavoritesModified();
}

void QBrowserViewWidget::showConfigMenu()
{
    if (!isAdminLoggedIn(application()))
        return;
    QMenu menu(this);
    QAction *hide = menu.addAction(tr("Hide navigation bar when not in administrator mode"));
    hide->setCheckable(true);
    // The check mark is set before the signal is connected, so showing the current state does not
    // count as a change by the operator.
    hide->setChecked(m_hideButtons);
    connect(hide, &QAction::toggled, this, &QBrowserViewWidget::toggleHidingButtonsOnLogout);
    menu.exec(QCursor::pos());
}

void QBrowserViewWidget::toggleHidingButtonsOnLogout(bool on)
{
    if (on == m_hideButtons)
        return;
    m_hideButtons = on;
    updateMenuHiddenState();
    setModified();
}

// Without administrator mode and with hiding on, the whole bar goes. With hiding off the bar
// stays, but without the options and add-bookmark buttons.
void QBrowserViewWidget::updateMenuHiddenState()
{
    const bool admin = isAdminLoggedIn(application());
    m_buttonsWidget->setVisible(admin || !m_hideButtons);
    m_configButton->setVisible(admin);
    m_favoritesButton->setVisible(admin);
}

void QBrowserViewWidget::on_WebBrowser_CommandStateChange(int cmd, bool on)
{
    if (cmd == QWebBrowser::CommandForward)
        m_forwardButton->setEnabled(on);
    else if (cmd == QWebBrowser::CommandBack)
        m_backButton->setEnabled(on);
}

void QBrowserViewWidget::on_WebBrowser_NavigateComplete(const QString &url)
{
    // QLineEdit::setText does not emit editingFinished, so showing the new address does not start
    // another navigation.
    m_urlLineEdit->setText(url);
    saveCurrentPage();
}

void QBrowserViewWidget::updateFavoritesMenu()
{
    // clear() deletes the actions the menu owns, and their connections go with them, including the
    // one from loginChanged to the old manage entry. Repeated rebuilds therefore do not pile up
    // connections.
    m_favoritesMenu->clear();
    for (auto it = m_favorites.cbegin(); it != m_favorites.cend(); ++it) {
        auto *action = new QBrowserFavoritesAction(application(), it.key(), m_favoritesMenu);
        action->setUrl(it.value().toString());
        connect(action, qOverload<const QString &>(&QBrowserFavoritesAction::triggered), this,
                qOverload<const QString &>(&QBrowserViewWidget::connectWithUrl));
        m_favoritesMenu->addAction(action);
    }
    m_favoritesMenu->addSeparator();
    QAction *manage = m_favoritesMenu->addAction(tr("Manage bookmarks ..."));
    connect(manage, &QAction::triggered, this, &QBrowserViewWidget::manageFavorites);
    // Sets the state for now; the connection below keeps the entry in step with later logins and
    // logouts until the next rebuild.
    manage->setVisible(isAdminLoggedIn(application()));
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), manage, SLOT(setVisible(bool)));
}

void QBrowserViewWidget::saveCurrentPage()
{
    LocalSettingsInterface *local = localSettings();
    if (!local)
        return;
    const QString url = m_browser->locationUrl();
    // The remembered address is written only when it differs from the last one loaded or saved, so
    // a reload of the same page writes nothing.
    if (url == m_currentPageUrl)
        return;
    local->setValue(CurrentPageKey, url);
    m_currentPageUrl = url;
}

void QBrowserViewWidget::loadCurrentPage()
{
    LocalSettingsInterface *local = localSettings();
    if (!local)
        return;
    // m_currentPageUrl is set before navigating, so when the page completes under the same address
    // saveCurrentPage finds nothing to write.
    m_currentPageUrl = local->value(CurrentPageKey, QString()).toString();
    connectWithUrl(m_currentPageUrl);
}
