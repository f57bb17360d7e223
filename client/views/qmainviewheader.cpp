/*
 * Builds the bar over the tab views in one horizontal layout and moves it up and down with two
 * animations of its position. The hidden flag changes only when a slide has finished or the header
 * is docked, so it keeps its old value during a slide, and slideIn and slideOut both test it
 * before they start. A login change reaches updateLoginState, which switches the tab list between
 * fixed and editable. What comes from the application object is optional, and the header is built
 * without it when it is absent.
 */
#include "client/views/qmainviewheader.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/dealerdatainterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qviewwidget.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/views/qmainviewgeometry.h"
#include "client/views/qmainviewtoolbar.h"
#include "client/views/qtoolareaview.h"

#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

namespace {

// The view type of the user tool areas.
const QString ToolAreaType = QStringLiteral("ToolAreaView");
constexpr int TabBarHeight = 54;
constexpr int ToolAreaHeight = 32;

} // namespace

// The admin object is cast to QObject because its login signal is connected by name. Without one
// the connection is skipped, and the login state is read just once at the end, when the tab bar
// and the edit button exist.
QMainViewHeader::QMainViewHeader(KivInterface *application, LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &contextData, QWidget *parent)
    : QFrame(parent),
      m_application(application),
      m_admin(application ? dynamic_cast<QObject *>(application->admin()) : nullptr),
      m_localSettings(localSettings),
      m_globalSettings(globalSettings)
{
    setObjectName(QStringLiteral("MainViewHeader"));
    setAutoFillBackground(true);
    setFixedHeight(QMainViewGeometry::HeaderHeight);
    // The header keeps no state of its own: the settings objects are only the
    // parents of its tool areas' groups.
    if (m_localSettings)
        m_localSettings->setParent(this);
    if (m_globalSettings)
        m_globalSettings->setParent(this);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("logoMainView"));
    m_logo->setMargin(0);
    if (DealerDataInterface *dealers = application ? application->dealers() : nullptr) {
        const QPixmap logo = dealers->pixmap(QStringLiteral("logo_header"));
        // A missing logo leaves the label empty. A present one keeps its proportions, so a picture
        // of 200 by 104 becomes 100 by 52.
        if (!logo.isNull())
            m_logo->setPixmap(logo.scaledToHeight(QMainViewGeometry::HeaderHeight,
                                                  Qt::SmoothTransformation));
    }

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("MainViewTabBar"));
    m_tabBar->setDocumentMode(false);
    m_tabBar->setFixedHeight(TabBarHeight);

    m_editButton = new QToolButton(this);
    if (IconManagerInterface *icons = application ? application->icons() : nullptr)
        m_editButton->setIcon(icons->icon(QStringLiteral("add"), IconManagerInterface::Plain));

    m_toolArea1 = createToolArea(QStringLiteral("UsrToolBar1"), contextData);
    m_toolArea2 = createToolArea(QStringLiteral("UsrToolBar2"), contextData);
    m_toolBar = new QMainViewToolBar(application, contextData, this);

    m_layout->addWidget(m_logo, 0);
    // A stretch with the same factor takes the place of a missing tool area, so the tab bar does
    // not move to one side when the view type is not registered.
    if (m_toolArea1)
        m_layout->addWidget(m_toolArea1, 1);
    else
        m_layout->addStretch(1);
    m_layout->addWidget(m_tabBar, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_layout->addWidget(m_editButton, 0);
    if (m_toolArea2)
        m_layout->addWidget(m_toolArea2, 1);
    else
        m_layout->addStretch(1);
    m_layout->addWidget(m_toolBar, 0);

    // Both animations drive the same property, so one has to be stopped before the other starts.
    m_showAnimation = new QPropertyAnimation(this, "pos", this);
    m_showAnimation->setDuration(QMainViewGeometry::SlideDurationMs);
    m_showAnimation->setEasingCurve(QEasingCurve::Linear);
    m_hideAnimation = new QPropertyAnimation(this, "pos", this);
    m_hideAnimation->setDuration(QMainViewGeometry::SlideDurationMs);
    m_hideAnimation->setEasingCurve(QEasingCurve::Linear);
    connect(m_showAnimation, &QPropertyAnimation::finished, this, &QMainViewHeader::onShowFinished);
    connect(m_hideAnimation, &QPropertyAnimation::finished, this, &QMainViewHeader::onHideFinished);

    if (m_admin)
        connect(m_admin, SIGNAL(loginChanged(bool)), this, SLOT(updateLoginState()));
    updateLoginState();
}

QMainViewHeader::~QMainViewHeader() = default;

QViewWidget *QMainViewHeader::createToolArea(const QString &settingsName,
                                             const QContextData &contextData)
{
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    if (!views || !views->contains(ToolAreaType))
        return nullptr;
    // Each area gets its own child group in both settings objects, named by settingsName, so the
    // two areas do not share stored values. The object name set below is the same for both.
    QViewWidget *area = views->createView(
        this, ToolAreaType, m_localSettings ? m_localSettings->childSettings(settingsName) : nullptr,
        m_globalSettings ? m_globalSettings->childSettings(settingsName) : nullptr, contextData);
    if (!area)
        return nullptr;
    area->setObjectName(QStringLiteral("UsrToolBar"));
    area->setFixedHeight(ToolAreaHeight);
    area->setMinimumWidth(0);
    // No "drag actions here" hint in the header.
    if (auto *toolArea = qobject_cast<QToolAreaView *>(area))
        toolArea->setShowEmptyHint(false);
    return area;
}

QViewWidget *QMainViewHeader::toolArea(int index) const
{
    // An index other than 0 or 1 gives null, as does an area that could not be created.
    return index == 0 ? m_toolArea1 : index == 1 ? m_toolArea2 : nullptr;
}

bool QMainViewHeader::isSliding() const
{
    return m_showAnimation->state() == QAbstractAnimation::Running
        || m_hideAnimation->state() == QAbstractAnimation::Running;
}

void QMainViewHeader::slideIn()
{
    // The flag for a running slide is passed as false because that case is handled below. A header
    // that is still sliding out does not count as hidden yet, so the call returns here and the
    // slide goes on.
    if (!QMainViewGeometry::canSlideIn(m_docked, m_hidden, false))
        return;
    m_hideAnimation->stop();
    if (m_showAnimation->state() == QAbstractAnimation::Running)
        return;
    // The slide starts from the present position and changes only y, for example from -52 to 0.
    m_showAnimation->setStartValue(pos());
    m_showAnimation->setEndValue(QPoint(pos().x(), 0));
    m_showAnimation->start();
}

void QMainViewHeader::slideOut()
{
    // While the header is still sliding in it counts as hidden, so a request to slide out has no
    // effect until that slide has ended.
    if (!QMainViewGeometry::canSlideOut(m_docked, m_hidden, false))
        return;
    m_showAnimation->stop();
    if (m_hideAnimation->state() == QAbstractAnimation::Running)
        return;
    m_hideAnimation->setStartValue(pos());
    m_hideAnimation->setEndValue(QPoint(pos().x(), -height()));
    m_hideAnimation->start();
}

void QMainViewHeader::setDocked(bool dock)
{
    if (dock == m_docked)
        return;
    m_docked = dock;
    if (dock) {
        // A stopped animation does not emit finished, so onHideFinished cannot mark the docked
        // header as hidden later. Undocking leaves the flag alone: the header stays in view until
        // slideOut is called.
        m_hideAnimation->stop();
        m_hidden = false;
    }
    m_toolBar->updateDockIcon();
    emit dockedChanged();
}

void QMainViewHeader::updateLoginState()
{
    const bool loggedIn = isAdminLoggedIn(m_application);
    m_tabBar->setMovable(loggedIn);
    m_editButton->setVisible(loggedIn);
}

void QMainViewHeader::onShowFinished()
{
    m_hidden = false;
}

void QMainViewHeader::onHideFinished()
{
    m_hidden = true;
}
