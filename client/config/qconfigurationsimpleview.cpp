/*
 * Hosts one configuration page in a scroll area above an Apply bar. The constructor builds the
 * frame, creates the page named by the rest of the view id and puts it in place of a placeholder.
 * The page and host talk through the applyButton property, which shows the bar, and the apply()
 * signal, which repeats the button's click.
 */
#include "client/config/qconfigurationsimpleview.h"

#include "client/base/kivinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/config/qconfigurationapplybar.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

QConfigurationSimpleView::QConfigurationSimpleView(KivInterface *application, const QString &id,
                                                   LocalSettingsInterface *localSettings,
                                                   GlobalSettingsInterface *globalSettings,
                                                   const QContextData &contextData,
                                                   QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent),
      m_embeddedId(id.section(QLatin1Char('.'), 1))
{
    setWindowTitle(tr("Configuration view"));
    resize(1062, 642);

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto *inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout_2"));
    inner->setSpacing(0);
    // Reads the left margin the layout already has, so that only the other three change.
    int left = 0;
    inner->getContentsMargins(&left, nullptr, nullptr, nullptr);
    inner->setContentsMargins(left, 5, 5, 5);
    outer->addLayout(inner);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("configurationWidget"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setFrameShadow(QFrame::Plain);
    m_area->setWidgetResizable(true);
    auto *placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    placeholder->setGeometry(0, 0, 1038, 544);
    m_area->setWidget(placeholder);
    inner->addWidget(m_area);

    auto *spare = new QWidget(this);
    spare->setObjectName(QStringLiteral("widget"));
    inner->addWidget(spare);

    m_applyBar = new QConfigurationApplyBar(this);
    inner->addWidget(m_applyBar);

    connect(m_applyBar->button(), &QPushButton::clicked, this, &QConfigurationSimpleView::apply);

    // Taken out first, because setWidget deletes the widget it replaces; from here the placeholder
    // belongs to this code until the delete below.
    QWidget *old = m_area->takeWidget();
    if (old)
        old->hide();
    // Must come before createView: a page such as QCmdClientConfigView asks for the bar in its own
    // constructor, and hiding it later would undo that.
    m_applyBar->hide();
    ViewManagerInterface *views = application ? application->views() : nullptr;
    QWidget *embedded =
        views ? views->createView(this, m_embeddedId, nullptr, nullptr, context().flatten()) : nullptr;
    // An empty widget stands in when no page could be made, so embeddedWidget() has something to
    // return.
    if (!embedded)
        embedded = new QWidget;
    m_area->setWidget(embedded);
    delete old;
}

QWidget *QConfigurationSimpleView::embeddedWidget() const
{
    return m_area->widget();
}

// Asks for the bar's own hidden flag; isVisible() would also be false while the host itself is not
// shown.
bool QConfigurationSimpleView::hasApplyButton() const
{
    return !m_applyBar->isHidden();
}

void QConfigurationSimpleView::setApplyButton(bool visible)
{
    m_applyBar->setVisible(visible);
}
