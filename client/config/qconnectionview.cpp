/*
 * Runs the start screen: it places the bars and the tile list, keeps the clock going and takes a
 * chosen profile to the connection manager. A choice arrives from the list at connectAddress(),
 * which completes the address if needed, holds it in m_address and queues queuedConnect(); a newly
 * added profile passes through addressAdded() first. The bars and the background have no common
 * layout manager, so updateLayout() sets their geometry from layoutFor() after a resize or a list
 * change. Leaving goes through exit(), which needs a login and a confirmed question.
 */
#include "client/config/qconnectionview.h"

#include "client/app/qiconmanager.h"
#include "client/app/qconnectionmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/dealerdatainterface.h"
#include "client/base/kivinterface.h"
#include "client/base/kivshellinterface.h"
#include "client/config/qconnectioneditwidget.h"
#include "client/config/qconnectionlistwidget.h"
#include "client/config/qfontfallback.h"
#include "client/views/qkivexitappaction.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimer>
#include <QtCore/QTimerEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
const QString ScreenFont = QStringLiteral("Segoe UI Light");

// Null when there is no application or its connection is of another type; callers have to test the
// result.
QConnectionManager *connectionManager(KivInterface *application)
{
    return application ? dynamic_cast<QConnectionManager *>(application->connection()) : nullptr;
}
} // namespace

// Pure arithmetic on its arguments, so it can be checked without a widget. A 1000 x 800 view at
// the origin with 5 entries gets a top bar 53 high, a bottom bar from y = 650 and a background 597
// high from y = 53. The list is then 950 x 520 at (25, 38) within that background.
QConnectionView::Layout QConnectionView::layoutFor(const QRect &view, int entries)
{
    Layout layout;
    layout.top = QRect(view.left(), view.top(), view.width(), TopBarHeight);
    // QRect::bottom() is top + height - 1, so the 1 is added back to make the bar end exactly at
    // the view's edge.
    layout.bottom = QRect(view.left(), view.bottom() + 1 - BottomBarHeight, view.width(),
                          BottomBarHeight);
    // Both directions have to reach the minimum; exactly 700 still shows the bars.
    layout.barsVisible = view.width() >= MinimumBarsSize && view.height() >= MinimumBarsSize;
    layout.background = layout.barsVisible ? view.adjusted(0, TopBarHeight, 0, -BottomBarHeight)
                                           : view;

    // Side of the smallest square grid that holds the entries: 4 entries give 2, 5 give 3. No
    // entries, or a negative number, still give 1, so the list never collapses.
    const int k = std::max(1, int(std::ceil(std::sqrt(double(std::max(0, entries))))));
    const QSize cell = QConnectionListWidget::CellSize;
    // Capped at the background, so a long list scrolls instead of running under the bars.
    const int width = std::min(k * cell.width() + 20, layout.background.width());
    const int height = std::min(k * cell.height() + 40, layout.background.height());
    layout.list = QRect((layout.background.width() - width) / 2,
                        (layout.background.height() - height) / 2, width, height);
    return layout;
}

QConnectionView::QConnectionView(KivInterface *application, const QString &id,
                                 LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("connectView"));

    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("connectTop"));
    auto *topLayout = new QHBoxLayout(m_top);
    topLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    topLayout->setSpacing(6);
    topLayout->setContentsMargins(2, 1, 2, 1);
    m_logo = new QLabel(m_top);
    m_logo->setObjectName(QStringLiteral("logoConnectView"));
    topLayout->addWidget(m_logo);
    topLayout->addStretch();
    m_exitButton = new QToolButton(m_top);
    m_exitButton->setObjectName(QStringLiteral("connectExitButton"));
    m_exitButton->setIcon(kivIcon(application, QStringLiteral("close")));
    m_exitButton->setIconSize(QSize(64, 64));
    m_exitButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_exitButton->setAutoRaise(true);
    m_exitButton->setFont(fontOrDefault(ScreenFont, 12));
    topLayout->addWidget(m_exitButton);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("connectBottom"));
    m_bottom->setFixedHeight(BottomBarHeight);
    auto *bottomLayout = new QHBoxLayout(m_bottom);
    bottomLayout->setObjectName(QStringLiteral("horizontalLayout"));
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch();
    auto *clock = new QWidget(m_bottom);
    clock->setObjectName(QStringLiteral("connectClock"));
    clock->setMinimumWidth(350);
    auto *clockLayout = new QVBoxLayout(clock);
    clockLayout->setObjectName(QStringLiteral("verticalLayout"));
    clockLayout->setSpacing(4);
    clockLayout->setContentsMargins(0, 8, 0, 8);
    clockLayout->addStretch();
    m_time = new QLabel(clock);
    m_time->setObjectName(QStringLiteral("connectTime"));
    m_time->setFont(fontOrDefault(ScreenFont, 48));
    m_time->setAlignment(Qt::AlignCenter);
    clockLayout->addWidget(m_time);
    m_date = new QLabel(clock);
    m_date->setObjectName(QStringLiteral("connectDate"));
    m_date->setFont(fontOrDefault(ScreenFont, 18));
    m_date->setAlignment(Qt::AlignCenter);
    clockLayout->addWidget(m_date);
    clockLayout->addStretch();
    bottomLayout->addWidget(clock);
    bottomLayout->addStretch();

    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("connectBackground"));
    // A child of the background, which is why its rectangle in Layout is relative to that widget.
    m_list = new QConnectionListWidget(m_background);

    // Filled before updateLayout() runs below, because the list's size depends on its entry count.
    m_list->init(application);

    // With no dealer data or no logo picture the label stays empty; otherwise the width follows
    // the picture's proportions.
    if (DealerDataInterface *dealers = application ? application->dealers() : nullptr) {
        const QPixmap logo = dealers->pixmap(QStringLiteral("logo_header"));
        if (!logo.isNull())
            m_logo->setPixmap(logo.scaledToHeight(52, Qt::SmoothTransformation));
    }

    // Decided once, at construction: the button shows if the parent's window is full screen at
    // this moment, and stays hidden without a parent.
    QWidget *top = parent ? parent->window() : nullptr;
    m_exitButton->setVisible(top && top->isFullScreen());

    connect(m_exitButton, &QToolButton::clicked, this, &QConnectionView::exit);
    connect(m_list, &QConnectionListWidget::connectAddress, this, &QConnectionView::connectAddress);
    connect(m_list, &QConnectionListWidget::addressAdded, this, &QConnectionView::addressAdded);
    // A removed profile can change the grid size, for example from 5 entries to 4, so the list is
    // measured again.
    connect(m_list, &QConnectionListWidget::contentChanged, this, &QConnectionView::updateLayout);

    m_clock.start(ClockIntervalMs, this);
    // The first tick comes a second later; without this call the clock would be blank until then.
    refreshClock();
    updateLayout();
}

QConnectionView::~QConnectionView() = default;

void QConnectionView::refreshClock()
{
    // Read once, so that date and time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    m_date->setText(QLocale().toString(now.date(), QStringLiteral("dddd, d MMMM yyyy")));
    m_time->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
}

void QConnectionView::timerEvent(QTimerEvent *event)
{
    // Other timers of this object go on to the base class.
    if (event->timerId() == m_clock.timerId()) {
        refreshClock();
        return;
    }
    QViewWidget::timerEvent(event);
}

void QConnectionView::resizeEvent(QResizeEvent *event)
{
    QViewWidget::resizeEvent(event);
    updateLayout();
}

void QConnectionView::updateLayout()
{
    // The rectangle is the view's own, so it starts at (0, 0) as child geometry requires.
    const Layout layout = layoutFor(rect(), m_list->count());
    m_top->setGeometry(layout.top);
    m_bottom->setGeometry(layout.bottom);
    m_top->setVisible(layout.barsVisible);
    m_bottom->setVisible(layout.barsVisible);
    m_background->setGeometry(layout.background);
    m_list->setGeometry(layout.list);
}

void QConnectionView::addressAdded(const QConnectionAddress &address)
{
    // A central-server profile is only added; the user connects it later with a click.
    if (address.serverManager)
        return;
    // Marked before the connection is started, so the manager knows about it by the time connect()
    // is called.
    if (QConnectionManager *manager = connectionManager(application()))
        manager->markNewAddress();
    connectAddress(address);
}

// Takes a complete address as it is and asks for the rest otherwise. m_address changes only once
// an address is settled, so cancelling the form keeps the earlier one and starts nothing.
void QConnectionView::connectAddress(const QConnectionAddress &address)
{
    if (address.isComplete()) {
        m_address = address;
    } else {
        // Only for this connection: the address book keeps what it has.
        QConnectionAddress completed = address;
        bool accepted = false;
        if (m_editor) {
            accepted = m_editor(this, completed);
        } else {
            QConnectionEditWidget form(this);
            form.setEditMode(false);
            form.setAddress(address);
            accepted = form.exec() == QDialog::Accepted;
            if (accepted)
                completed = form.address();
        }
        if (!accepted)
            return;
        m_address = completed;
    }
    // Deferred to the event loop so that the tile's click handling has returned before connecting
    // can replace this screen. With this object as context, the call is dropped if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, &QConnectionView::queuedConnect);
}

void QConnectionView::queuedConnect()
{
    // Checked again because an accepted form does not prove the address complete; connectAddress()
    // takes the result without a test.
    if (!m_address.isComplete()) {
        QMessageBox box(QMessageBox::Warning, tr("KIV"),
                        tr("Unable to connect! Server configuration is not complete."),
                        QMessageBox::Ok);
        // The box has no parent window to keep it in front, so it asks to stay on top itself.
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.exec();
        return;
    }
    QConnectionManager *manager = connectionManager(application());
    if (!manager)
        return;
    // The main window replaces (and may delete) this screen while the
    // manager changes state: nothing of this object is used after the call.
    const QConnectionAddress address = m_address;
    // Gets the local copy, since a reference to m_address could dangle if the screen is deleted
    // during the call.
    manager->connect(address);
}

void QConnectionView::exit()
{
    // The question is open already (asked through the Exit action): it decides.
    if (QKivExitAppAction::bringQuestionForward())
        return;
    // No administrator interface means no way to log in, and so no exit from here.
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    if (!admin || !admin->logInWithDialog(this))
        return;
    auto *kiv = dynamic_cast<KivShellInterface *>(application());
    // Tested after the login, as an exit may have begun elsewhere while the dialog was open.
    if (!kiv || kiv->isExiting())
        return;
    if (QKivExitAppAction::askToClose())
        kiv->exitApplication();
}
