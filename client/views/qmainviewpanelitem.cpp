/*
 * Shows a set of views as tabs and keeps that set in step with the item's settings. Tabs come from
 * the stored lists or from the control dialog, and both ways end in addView(), which makes the
 * view or a placeholder and attaches the id, type and context to the tab. saveSettings() reads
 * only this tab data and the tab texts, not the pages, so a placeholder is stored just like a
 * working view. While the lists are being read, m_loading holds back the store that addView()
 * otherwise ends with.
 */
#include "client/views/qmainviewpanelitem.h"

#include "client/app/qiconmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/views/qcontroldialog.h"
#include "client/views/qpanelitemtabwidget.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString UuidKey = QStringLiteral("uuid");
const QString TypeKey = QStringLiteral("type");
const QString ContextKey = QStringLiteral("context");
const QString ViewUuidsKey = QStringLiteral("viewUuids");
const QString ViewTypesKey = QStringLiteral("viewTypes");
const QString ViewTitlesKey = QStringLiteral("viewTitles");
const QString ViewContextsKey = QStringLiteral("viewContexts");
// Dynamic property set on a placeholder label; isUnavailable() tells placeholders from real views
// by it.
const char *const UnavailableProperty = "unavailableView";

QToolButton *panelToolButton(const QString &name, const QIcon &icon, const QString &toolTip,
                        const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    // The size the theme's small pictures are drawn for: smaller, their
    // lines blur into the panel.
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setToolTip(toolTip);
    // With the default button style the text shows only when the icon is null, so it is the
    // fallback for a missing picture.
    button->setText(text);
    return button;
}

} // namespace

QMainViewPanelItem::QMainViewPanelItem(KivInterface *application, const QString &id,
                                       LocalSettingsInterface *localSettings,
                                       GlobalSettingsInterface *globalSettings,
                                       const QContextData &contextData, Qt::Orientation orientation,
                                       QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent),
      m_orientation(orientation)
{
    // Loading adds tabs to m_tabWidget, so the form has to exist first.
    buildForm();
    loadSettings();

    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    const bool horizontal = m_orientation == Qt::Horizontal;
    // A horizontal item has its tabs on the left and uses the vertical tool bar; a vertical one
    // has them at the bottom and uses the horizontal bar. The bar not in use is hidden here and
    // stays so, because onAdminLoginChanged() touches only the other one.
    m_tabWidget->setTabPosition(horizontal ? QTabWidget::West : QTabWidget::South);
    (horizontal ? m_horizontalToolBar : m_verticalToolBar)->hide();
    // Called once by hand because the signal reports only later changes; without this the tool bar
    // would not match the login state at the start.
    onAdminLoginChanged(isAdminLoggedIn(application));
    // The interface is cast to QObject, so the signal is connected by name and matched at run
    // time. A changed signature would still compile but no longer connect.
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(onAdminLoginChanged(bool)));
}

void QMainViewPanelItem::buildForm()
{
    setObjectName(QStringLiteral("QMainViewPanelItem"));
    resize(488, 318);
    setWindowTitle(QStringLiteral("QMainViewPanelItem"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    // Both tool bars are built whatever the orientation: this one goes above the tabs, the
    // vertical one to their right. The constructor then picks one.
    m_horizontalToolBar = new QWidget(this);
    m_horizontalToolBar->setObjectName(QStringLiteral("horizontalToolBar"));
    auto *horizontal = new QHBoxLayout(m_horizontalToolBar);
    horizontal->setObjectName(QStringLiteral("horizontalLayout"));
    horizontal->setSpacing(1);
    horizontal->setContentsMargins(1, 1, 1, 1);
    m_horizontalAdd
        = panelToolButton(QStringLiteral("horizontalAddButton"), kivIcon(application(), QStringLiteral("add")),
                     tr("Add a new tab ..."), QStringLiteral("..."), m_horizontalToolBar);
    m_horizontalClose
        = panelToolButton(QStringLiteral("horizontalCloseButton"), kivIcon(application(), QStringLiteral("delete")),
                     tr("Close the current tab"), tr("Close"), m_horizontalToolBar);
    horizontal->addWidget(m_horizontalAdd);
    horizontal->addWidget(m_horizontalClose);
    horizontal->addSpacerItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_horizontalToolBar, 0, 1);

    m_tabWidget = new QPanelItemTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setTabPosition(QTabWidget::South);
    grid->addWidget(m_tabWidget, 1, 1);

    m_verticalToolBar = new QWidget(this);
    m_verticalToolBar->setObjectName(QStringLiteral("verticalToolBar"));
    auto *vertical = new QVBoxLayout(m_verticalToolBar);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(1);
    vertical->setContentsMargins(1, 1, 1, 1);
    vertical->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_verticalAdd
        = panelToolButton(QStringLiteral("verticalAddButton"), kivIcon(application(), QStringLiteral("add")),
                     tr("Add a new tab ..."), QStringLiteral("..."), m_verticalToolBar);
    m_verticalClose
        = panelToolButton(QStringLiteral("verticalCloseButton"), kivIcon(application(), QStringLiteral("delete")),
                     tr("Close the current tab"), QStringLiteral("..."), m_verticalToolBar);
    vertical->addWidget(m_verticalAdd);
    vertical->addWidget(m_verticalClose);
    grid->addWidget(m_verticalToolBar, 1, 2);

    // Both pairs of buttons share the same slots, so the slots need not know which bar is in use.
    for (QToolButton *add : {m_horizontalAdd, m_verticalAdd})
        connect(add, &QToolButton::released, this, &QMainViewPanelItem::onAddButton);
    for (QToolButton *close : {m_horizontalClose, m_verticalClose})
        connect(close, &QToolButton::released, this, &QMainViewPanelItem::onCloseButton);
}

// Shows or hides the one tool bar this orientation uses; without a logged-in administrator the
// tabs can be viewed but not added or closed from here.
void QMainViewPanelItem::onAdminLoginChanged(bool logged)
{
    (m_orientation == Qt::Horizontal ? m_verticalToolBar : m_horizontalToolBar)->setVisible(logged);
}

void QMainViewPanelItem::addView(const QString &type, const QString &title, const QString &uuid,
                                 const QContextData &contextData)
{
    // The view is made with the item's context combined with the tab's override, while the tab
    // data below keeps contextData alone. What gets stored is therefore the value passed in, not
    // the combined one.
    QItemContext tabContext(context().flatten());
    tabContext.setOverride(contextData);

    KivInterface *kiv = application();
    ViewManagerInterface *views = kiv ? kiv->views() : nullptr;
    QWidget *view = nullptr;
    if (views) {
        // The registry takes both settings objects whatever it answers.
        view = views->createView(m_tabWidget, type,
                                 localSettings() ? localSettings()->childSettings(uuid) : nullptr,
                                 globalSettings() ? globalSettings()->childSettings(uuid) : nullptr,
                                 tabContext.flatten());
    }
    if (!view) {
        // Kept as a placeholder so that the tab survives in the settings
        // until its view type is available again.
        auto *label = new QLabel(tr("\"%1\" is not available").arg(title.isEmpty() ? type : title),
                                 m_tabWidget);
        label->setAlignment(Qt::AlignCenter);
        label->setEnabled(false);
        label->setProperty(UnavailableProperty, true);
        view = label;
    }
    const int index = m_tabWidget->addTab(view, title);
    // Must be set before store(), which reads the id, type and context back from here; a tab
    // without this data would be saved with empty entries.
    m_tabWidget->tabBar()->setTabData(
        index, QVariantHash {{UuidKey, uuid}, {TypeKey, type}, {ContextKey, contextData}});
    // Storing during a load would overwrite the lists with a partly filled item: of three stored
    // tabs, the first addView() would write back just one.
    if (!m_loading)
        store();
}

bool QMainViewPanelItem::isUnavailable(int index) const
{
    // An index out of range gives a null page and so the answer false.
    QWidget *page = m_tabWidget->widget(index);
    return page && page->property(UnavailableProperty).toBool();
}

bool QMainViewPanelItem::chooseFirstView()
{
    return chooseView();
}

void QMainViewPanelItem::onAddButton()
{
    chooseView();
}

// Cancelling the dialog and accepting it without a view type both return false and leave the tabs
// and settings as they were.
bool QMainViewPanelItem::chooseView()
{
    QControlDialog dialog(application(), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString type = dialog.viewType();
    if (type.isEmpty())
        return false;
    // The id is made here for the new tab and names its settings groups, so it must be stored with
    // the tab for the view to find its settings again.
    addView(type, dialog.viewName(), createObjectId(type), dialog.contextData());
    return true;
}

void QMainViewPanelItem::onCloseButton()
{
    // The last tab is not closed here. The item only emits the request, without asking or storing
    // anything, and the tab stays until the receiver removes the whole item.
    if (m_tabWidget->count() <= 1) {
        emit removeRequested(viewId());
        return;
    }
    QMessageBox box(
        QMessageBox::Question, tr("Remove tab"), tr("Are you sure you want to remove current tab?"),
        QMessageBox::Ok | QMessageBox::Cancel, nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    if (box.exec() != QMessageBox::Ok)
        return;
    // The tab goes with its page.
    delete m_tabWidget->currentWidget();
    // Comes after the deletion, so that the lists written no longer hold the closed tab.
    store();
}

// Without global settings this does nothing, and the tabs last only as long as the item.
void QMainViewPanelItem::store()
{
    if (GlobalSettingsInterface *settings = globalSettings())
        saveSettings(settings);
}

void QMainViewPanelItem::saveSettings(SettingsInterface *settings)
{
    // Only global settings are written, and only under their write lock. With other settings, or
    // when the lock is refused, the method returns silently and the stored lists stay as they are.
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    if (!global || !global->lockForWrite())
        return;
    QVariantList uuids;
    QVariantList types;
    QVariantList titles;
    QVariantList contexts;
    QTabBar *bar = m_tabWidget->tabBar();
    // Each pass appends one entry to all four lists, even an empty one, so that index i means the
    // same tab in each of them; loadSettings() pairs the entries by index.
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        const QVariantHash data = bar->tabData(i).toHash();
        uuids.append(data.value(UuidKey));
        types.append(data.value(TypeKey));
        contexts.append(data.value(ContextKey));
        titles.append(m_tabWidget->tabText(i));
    }
    // The four lists go out in one call while the lock is held, since they make sense only
    // together.
    global->setValues({{ViewUuidsKey, uuids},
                       {ViewTypesKey, types},
                       {ViewTitlesKey, titles},
                       {ViewContextsKey, contexts}});
    global->unlock();
}

// Appends to the tabs already there and removes none, so it expects an empty item, as in the
// constructor.
void QMainViewPanelItem::loadSettings(SettingsInterface *settings)
{
    const QHash<QString, QVariant> values = settings->values();
    const QVariantList ids = settingsList(values.value(ViewUuidsKey));
    const QVariantList types = settingsList(values.value(ViewTypesKey));
    const QVariantList titles = settingsList(values.value(ViewTitlesKey));
    const QVariantList contexts = settingsList(values.value(ViewContextsKey));

    // The lists are written side by side; should they differ in length (an
    // edited file), every stored type still gets its tab: a missing id is
    // made anew, a missing title is the registry's text for the type.
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    m_loading = true;
    for (int i = 0; i < types.size(); ++i) {
        // An entry without a type cannot be made into a view or a useful placeholder; it is passed
        // over, and the next store leaves it out.
        const QString type = types.at(i).toString();
        if (type.isEmpty())
            continue;
        // value() gives an empty variant past the end of the list, so a missing id and an empty
        // one are treated alike.
        QString uuid = ids.value(i).toString();
        if (uuid.isEmpty())
            uuid = createObjectId(type);
        // Only a title past the end of the list is replaced; a stored empty title stays empty.
        // With three types and two titles, the third tab takes the registry's text.
        QString title = titles.value(i).toString();
        if (i >= titles.size() && views)
            title = views->text(type);
        // A tab without a stored context gets the item's flattened context, which then becomes its
        // own override and is stored as such.
        const QVariant tabContext
            = i < contexts.size() ? contexts.at(i) : QVariant(context().flatten());
        addView(type, title, uuid, tabContext.toHash());
    }
    m_loading = false;

    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
}
