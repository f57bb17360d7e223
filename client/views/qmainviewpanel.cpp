/*
 * Holds a row or column of items in a splitter, lets the user add, remove and resize them, and
 * slides the whole panel in and out of view. The constructor builds the form and the splitter,
 * then loads the settings, which create the stored items, and only then connects the dock button.
 * Changes by the user go through save to saveSettings, which writes the whole arrangement under
 * one lock. The docked, busy and hidden flags together decide whether hidePanel may act, and
 * hidden follows the end of a slide, not its start.
 */
#include "client/views/qmainviewpanel.h"

#include "client/app/qforwardingiconengine.h"
#include "client/app/qiconmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/views/qmainviewpanelgeometry.h"
#include "client/views/qmainviewpanelitem.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QSignalBlocker>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace {

// The keys of the panel's stored state. saveSettings writes them all together, loadSettings reads
// all but the geometry, and restorePanelGeometry reads that one. A renamed key loses what users
// have stored under the old name.
const QString HasSettingsKey = QStringLiteral("hasSettings");
const QString PanelDockedKey = QStringLiteral("panelDocked");
const QString PanelGeometryKey = QStringLiteral("panelGeometry");
const QString UseToolBarKey = QStringLiteral("useToolBar");
const QString ViewUuidListKey = QStringLiteral("viewUuidList");
const QString ViewSizesKey = QStringLiteral("viewSizes");

// The pin: the "on" picture while the button is down, the "off" one else.
// Both stay icons of the icon manager, so that they follow the look.
class PinIconEngine : public QForwardingIconEngine
{
public:
    PinIconEngine(const QIcon &on, const QIcon &off) : m_on(on), m_off(off) {}

    bool isNull() override { return m_on.isNull() && m_off.isNull(); }
    QString key() const override { return QStringLiteral("KivPinIconEngine"); }
    // The copy holds the same two icons, so a QIcon that detaches keeps both pictures.
    QIconEngine *clone() const override { return new PinIconEngine(m_on, m_off); }

private:
    const QIcon &target(QIcon::State state) override { return state == QIcon::On ? m_on : m_off; }

    QIcon m_on;
    QIcon m_off;
};

QIcon pinIcon(KivInterface *application)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new PinIconEngine(kivIcon(application, QStringLiteral("pin_up"), IconManagerInterface::On),
                                   kivIcon(application, QStringLiteral("pin_up"), IconManagerInterface::Off)));
}

QToolButton *headerButton(const QString &name, const QIcon &icon, const QString &toolTip,
                          const QString &text, bool checkable, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setCheckable(checkable);
    button->setToolTip(toolTip);
    button->setText(text);
    return button;
}

} // namespace

// The last part of the id, after the final dot, sets the direction: an id ending in ".bottom" puts
// the items side by side, any other id stacks them. The direction then selects the header, the
// default size and the dock button in use.
QMainViewPanel::QMainViewPanel(KivInterface *application, const QString &id,
                               LocalSettingsInterface *localSettings,
                               GlobalSettingsInterface *globalSettings,
                               const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent),
      m_panelContext(contextData),
      m_orientation(id.section(QLatin1Char('.'), -1) == QLatin1String("bottom") ? Qt::Horizontal
                                                                                : Qt::Vertical)
{
    buildForm();
    setObjectName(QStringLiteral("MainViewPanel"));
    setMaximumSize(3840, 2160);
    m_splitter = new QSplitter(m_orientation, this);
    m_grid->addWidget(m_splitter, 1, 1);

    // Loading adds items to the splitter and sets the dock buttons, so the form and the splitter
    // have to exist by now. The dock button is connected further down, so the stored state does
    // not run dockPanel here.
    loadSettings();

    const bool horizontal = m_orientation == Qt::Horizontal;
    (horizontal ? m_horizontalHeader : m_verticalHeader)->hide();
    // Only the button of the header in use is connected. The other one is kept in step by
    // dockPanel and loadSettings.
    connect(horizontal ? m_verticalDock : m_horizontalDock, &QToolButton::toggled, this,
            &QMainViewPanel::dockPanel);
    connect(m_splitter, &QSplitter::splitterMoved, this, &QMainViewPanel::save);

    m_showAnimation = new QPropertyAnimation(this, "pos", this);
    m_showAnimation->setDuration(AnimationMs);
    m_showAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_showAnimation, &QPropertyAnimation::finished, this, &QMainViewPanel::onShowFinished);
    m_hideAnimation = new QPropertyAnimation(this, "pos", this);
    m_hideAnimation->setDuration(AnimationMs);
    m_hideAnimation->setEasingCurve(QEasingCurve::InCubic);
    connect(m_hideAnimation, &QPropertyAnimation::finished, this, &QMainViewPanel::onHideFinished);

    // The signal is connected by name on a cast object, and no admin object means no connection.
    // The direct call that follows sets the first state in either case.
    if (auto *admin = dynamic_cast<QObject *>(application ? application->admin() : nullptr))
        connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(onAdminloginChanged(bool)));
    onAdminloginChanged(isAdminLoggedIn(application));
}

// Builds both headers, whatever the direction: the vertical one to the right of the splitter's
// cell and the horizontal one above it. The constructor hides the one that is not needed, so code
// that sets both pairs of buttons needs no null checks.
void QMainViewPanel::buildForm()
{
    resize(379, 419);
    setAutoFillBackground(true);
    setWindowTitle(QStringLiteral("QMainViewPanel"));
    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setSpacing(0);
    m_grid->setContentsMargins(3, 3, 3, 3);

    m_verticalHeader = new QWidget(this);
    m_verticalHeader->setObjectName(QStringLiteral("verticalHeader"));
    auto *vertical = new QVBoxLayout(m_verticalHeader);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    vertical->setSpacing(0);
    vertical->setContentsMargins(3, 1, 3, 1);
    m_verticalDock = headerButton(QStringLiteral("verticalDockButton"), pinIcon(application()), tr("Dock panel"),
                                  tr("Dock"), true, m_verticalHeader);
    m_verticalAdd = headerButton(QStringLiteral("verticalAddButton"),
                                 kivIcon(application(), QStringLiteral("add")), tr("Add new panel"),
                                 tr("Add"), false, m_verticalHeader);
    vertical->addWidget(m_verticalDock);
    vertical->addWidget(m_verticalAdd);
    vertical->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_grid->addWidget(m_verticalHeader, 1, 2);

    m_horizontalHeader = new QWidget(this);
    m_horizontalHeader->setObjectName(QStringLiteral("horizontalHeader"));
    m_horizontalLayout = new QHBoxLayout(m_horizontalHeader);
    m_horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_horizontalLayout->setSpacing(1);
    m_horizontalLayout->setContentsMargins(1, 3, 1, 3);
    m_horizontalLayout->addSpacerItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_horizontalAdd = headerButton(
        QStringLiteral("horizontalAddButton"), kivIcon(application(), QStringLiteral("add")),
        tr("Add new panel ..."), tr("Add panel ..."), false, m_horizontalHeader);
    m_horizontalAdd->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_horizontalDock = headerButton(QStringLiteral("horizontalDockButton"), pinIcon(application()),
                                    tr("Dock panel"), tr("Dock"), true, m_horizontalHeader);
    m_horizontalLayout->addWidget(m_horizontalAdd);
    m_horizontalLayout->addWidget(m_horizontalDock);
    m_grid->addWidget(m_horizontalHeader, 0, 1);

    connect(m_verticalAdd, &QToolButton::released, this, &QMainViewPanel::appendView);
    connect(m_horizontalAdd, &QToolButton::released, this, &QMainViewPanel::appendView);
}

QToolButton *QMainViewPanel::dockButton() const
{
    // The names cross over: a horizontal splitter goes with the vertical header at its right, a
    // vertical splitter with the horizontal header on top.
    return m_orientation == Qt::Horizontal ? m_verticalDock : m_horizontalDock;
}

QToolButton *QMainViewPanel::addButton() const
{
    return m_orientation == Qt::Horizontal ? m_verticalAdd : m_horizontalAdd;
}

QList<QMainViewPanelItem *> QMainViewPanel::items() const
{
    QList<QMainViewPanelItem *> result;
    // Walks the splitter in its visual order, which is also the order in which the ids are stored.
    // Other widgets in it are passed over. The list is a copy, so a caller may take items out
    // while it loops.
    for (int i = 0; i < m_splitter->count(); ++i) {
        if (auto *item = qobject_cast<QMainViewPanelItem *>(m_splitter->widget(i)))
            result.append(item);
    }
    return result;
}

int QMainViewPanel::panelWidth(int maximum) const
{
    // An invalid own size means that neither the user nor the stored geometry has set one yet, and
    // the default width is handed over for that case.
    return QMainViewPanelGeometry::panelExtent(m_ownSize.isValid(), m_ownSize.width(),
                                               QMainViewPanelGeometry::DefaultPanelWidth, maximum,
                                               minimumSizeHint().width());
}

int QMainViewPanel::panelHeight(int maximum) const
{
    return QMainViewPanelGeometry::panelExtent(m_ownSize.isValid(), m_ownSize.height(),
                                               QMainViewPanelGeometry::DefaultPanelHeight, maximum,
                                               minimumSizeHint().height());
}

void QMainViewPanel::showPanel(const QPoint &target)
{
    // An empty panel comes in only for an administrator, who can add a view to it.
    if (isEmpty() && !isAdminLoggedIn(application()))
        return;
    if (!m_hidden)
        return;
    m_hideAnimation->stop();
    // The panel counts as hidden until the slide has ended, so repeated calls during a slide get
    // this far and must not start it again.
    if (m_showAnimation->state() == QAbstractAnimation::Running || pos() == target)
        return;
    m_showAnimation->setStartValue(pos());
    m_showAnimation->setEndValue(target);
    m_showAnimation->start();
}

void QMainViewPanel::hidePanel(const QPoint &target, bool immediately)
{
    // A docked panel stays. So does a busy one, as appendView or removeView is then waiting for
    // the user. A panel still sliding in counts as hidden and is also left to finish.
    if (m_docked || m_busy || m_hidden)
        return;
    m_showAnimation->stop();
    // The immediate way stops a running slide, which emits no finished signal, so the flag has to
    // be set by hand.
    if (immediately) {
        m_hideAnimation->stop();
        move(target);
        m_hidden = true;
        return;
    }
    if (m_hideAnimation->state() == QAbstractAnimation::Running || pos() == target)
        return;
    m_hideAnimation->setStartValue(pos());
    m_hideAnimation->setEndValue(target);
    m_hideAnimation->start();
}

void QMainViewPanel::onShowFinished()
{
    m_hidden = false;
}

void QMainViewPanel::onHideFinished()
{
    m_hidden = true;
}

// Places the panel for a layout pass. A rectangle smaller than the minimum size hint is widened,
// so a width of 100 with a minimum of 120 gives 120 and the panel reaches past the rectangle. The
// own size is left as it was.
void QMainViewPanel::setPanelGeometry(const QRect &rect)
{
    const QSize minimum = minimumSizeHint();
    setGeometry(rect.x(), rect.y(), std::max(rect.width(), minimum.width()),
                std::max(rect.height(), minimum.height()));
    save();
}

void QMainViewPanel::resizePanel(const QRect &rect)
{
    setPanelGeometry(rect);
    // Unlike setPanelGeometry, this records the result as the panel's own size, which panelWidth
    // and panelHeight use from then on. It is read back from the widget and so includes the
    // minimum.
    m_ownSize = size();
}

bool QMainViewPanel::isEmpty() const
{
    return m_splitter->count() == 0;
}

void QMainViewPanel::restorePanelGeometry()
{
    GlobalSettingsInterface *settings = globalSettings();
    if (!settings)
        return;
    const QByteArray geometry = settings->value(PanelGeometryKey, QVariant()).toByteArray();
    // The own size is taken over only if the stored bytes could be applied. Otherwise it keeps its
    // value.
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        m_ownSize = size();
}

QMainViewPanelItem *QMainViewPanel::createItem(const QString &itemId)
{
    // The item gets child groups named by its id, so the same id finds the same stored values
    // after a restart. It belongs to the panel until the caller adds it to the splitter.
    auto *item = new QMainViewPanelItem(
        application(), itemId, localSettings() ? localSettings()->childSettings(itemId) : nullptr,
        globalSettings() ? globalSettings()->childSettings(itemId) : nullptr,
        m_panelContext.flatten(), m_orientation, this);
    connect(item, &QMainViewPanelItem::removeRequested, this, &QMainViewPanel::removeView);
    return item;
}

// Fills a panel that has never been stored. The left panel gets one item with up to three tabs,
// and the bottom panel gets a player in archive mode. Other panels return early, unchanged and
// unsaved. The save at the end sets m_hasSettings if the group can be locked, and a further call
// then does nothing.
void QMainViewPanel::createDefaultItems()
{
    if (m_hasSettings)
        return;
    // Without the blockers, checking the buttons below would run dockPanel, which emits
    // dockedChanged and saves once more.
    const QSignalBlocker blockVertical(m_verticalDock);
    const QSignalBlocker blockHorizontal(m_horizontalDock);
    const QString side = viewId().section(QLatin1Char('.'), -1);
    const bool archive = m_panelContext.archMode() == 1;
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    // Default tabs appear only for types that are registered; a stored tab
    // of a missing type is another matter (the item keeps it).
    const auto addTab = [&](QMainViewPanelItem *item, const QString &type, const QString &title) {
        if (views && views->contains(type))
            item->addView(type, title, createObjectId(type), m_panelContext.flatten());
    };
    if (side == QLatin1String("left")) {
        QMainViewPanelItem *item = createItem(createObjectId(QStringLiteral("panelItem")));
        addTab(item, QStringLiteral("GridLayoutManager"), tr("Layouts"));
        addTab(item, QStringLiteral("ServersView"), tr("Servers"));
        addTab(item, archive ? QStringLiteral("PosArchiveView") : QStringLiteral("PosLiveView"),
               tr("POS"));
        m_splitter->addWidget(item);
        m_splitter->setStretchFactor(0, 4);
    } else if (side == QLatin1String("bottom") && archive) {
        QMainViewPanelItem *item = createItem(createObjectId(QStringLiteral("panelItem")));
        addTab(item, QStringLiteral("ArchPlayerView"), tr("Player"));
        m_splitter->addWidget(item);
    } else {
        return;
    }
    onAdminloginChanged(isAdminLoggedIn(application()));
    // A newly configured panel starts at the default size, its own from now.
    if (m_orientation == Qt::Vertical)
        resize(QMainViewPanelGeometry::DefaultPanelWidth, height());
    else
        resize(width(), QMainViewPanelGeometry::DefaultPanelHeight);
    m_ownSize = size();
    m_docked = true;
    m_hidden = false;
    m_verticalDock->setChecked(true);
    m_horizontalDock->setChecked(true);
    save();
}

void QMainViewPanel::dockPanel(bool docked)
{
    // Leaves position and hidden flag alone; dockedChanged tells others of the new state.
    m_docked = docked;
    // The other header's button only mirrors the state.
    for (QToolButton *button : {m_verticalDock, m_horizontalDock}) {
        const QSignalBlocker blocker(button);
        button->setChecked(docked);
    }
    emit dockedChanged();
    save();
}

void QMainViewPanel::appendView()
{
    // Choosing the view can take the user some time, and the pointer may leave the panel
    // meanwhile. The flag keeps hidePanel from sliding it out.
    m_busy = true;
    QMainViewPanelItem *item = createItem(createObjectId(QStringLiteral("panelItem")));
    if (item->chooseFirstView()) {
        m_splitter->addWidget(item);
        // The new item brings a new splitter handle, which needs the current login state too.
        onAdminloginChanged(isAdminLoggedIn(application()));
        save();
    } else {
        // The item was never added to the splitter, so nothing has to be saved.
        delete item;
    }
    m_busy = false;
}

void QMainViewPanel::removeView(const QString &uuid)
{
    m_busy = true;
    for (QMainViewPanelItem *item : items()) {
        if (item->viewId() != uuid)
            continue;
        // The question runs its own event loop, so other events, including checks that hide the
        // panel, can arrive before it returns. The busy flag covers this time.
        QMessageBox box(QMessageBox::Question, tr("Remove view"),
                        tr("Are you sure you want to remove this view?"),
                        QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                        Qt::Dialog | Qt::WindowStaysOnTopHint);
        if (box.exec() == QMessageBox::Ok) {
            // The item may be inside its own signal: it leaves the splitter
            // at once, the panel is stored without it, and it is deleted
            // later.
            item->hide();
            item->setParent(nullptr);
            save();
            item->deleteLater();
        }
        break;
    }
    m_busy = false;
}

void QMainViewPanel::onAdminloginChanged(bool logged)
{
    // Each widget in the splitter has its own handle, and a new handle starts enabled. This is why
    // every place that adds items calls this method afterwards.
    for (int i = 0; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setEnabled(logged);
    m_verticalAdd->setVisible(logged);
    m_horizontalAdd->setVisible(logged);
}

void QMainViewPanel::save()
{
    if (GlobalSettingsInterface *settings = globalSettings())
        saveSettings(settings);
}

void QMainViewPanel::saveSettings(SettingsInterface *settings)
{
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    // If the group cannot be locked, nothing is written and m_hasSettings keeps its value.
    if (!global || !global->lockForWrite())
        return;
    m_hasSettings = true;
    QStringList ids;
    for (QMainViewPanelItem *item : items())
        ids.append(item->viewId());
    // The ids and the splitter state belong together: sizes are stored by position, not by id, so
    // both have to come from the same order of items.
    global->setValues({{HasSettingsKey, true},
                       {PanelDockedKey, m_docked},
                       {PanelGeometryKey, saveGeometry()},
                       {UseToolBarKey, m_useToolBar},
                       {ViewUuidListKey, ids},
                       {ViewSizesKey, m_splitter->saveState()}});
    global->unlock();
}

void QMainViewPanel::loadSettings(SettingsInterface *settings)
{
    const QHash<QString, QVariant> values = settings->values();
    m_hasSettings = values.value(HasSettingsKey, false).toBool();
    m_docked = values.value(PanelDockedKey, false).toBool();
    for (QToolButton *button : {m_verticalDock, m_horizontalDock}) {
        // On a reload the button is already connected, and without the blocker a changed state
        // would run dockPanel and write to the group that is being read.
        const QSignalBlocker blocker(button);
        button->setChecked(m_docked);
    }
    // A reload (another writer on the group) leaves a panel where it is.
    if (!m_loaded)
        m_hidden = !m_docked;
    m_loaded = true;

    const bool useToolBar = values.value(UseToolBarKey, false).toBool();
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    // The tool bar is made only when the setting goes from off to on, so a reload with the setting
    // still on adds no second one.
    if (useToolBar && !m_useToolBar && views) {
        if (QWidget *toolBar = views->createView(this, QStringLiteral("LayoutsToolBar"), nullptr,
                                                 nullptr, m_panelContext.flatten()))
            m_horizontalLayout->insertWidget(0, toolBar);
    }
    m_useToolBar = useToolBar;

    // A reload after another writer keeps the items that exist already.
    QStringList present;
    for (QMainViewPanelItem *item : items())
        present.append(item->viewId());
    for (const QString &id : values.value(ViewUuidListKey).toStringList()) {
        // Empty and repeated ids are skipped. With "a" present and the stored list "a", "b", "b",
        // only one item is created, for "b".
        if (id.isEmpty() || present.contains(id))
            continue;
        present.append(id);
        m_splitter->addWidget(createItem(id));
    }
    // The sizes apply to widgets that are already in the splitter, so this has to follow the loop
    // that adds them.
    m_splitter->restoreState(values.value(ViewSizesKey).toByteArray());
    onAdminloginChanged(isAdminLoggedIn(application()));

    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
}
