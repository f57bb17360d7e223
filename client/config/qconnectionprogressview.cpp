/*
 * Builds a centred column of connection name, busy bar and message line, and updates the message
 * as the connection reports its steps. The constructor reads the name once from the connection
 * manager and starts both fades; after that onAction() is the one method that changes the display.
 * The bar shows activity, not a measured share of the work.
 */
#include "client/config/qconnectionprogressview.h"

#include "client/app/qconnectionmanager.h"
#include "client/base/kivinterface.h"

#include <QtCore/QPropertyAnimation>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace {
// Fades through an opacity effect, which works for a child widget, where window opacity would not.
// The widget owns both the effect and the animation, so they need no cleanup here.
void fadeIn(QWidget *widget, int durationMs)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    // Transparent before the effect is attached, so the text does not flash up before the
    // animation starts.
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(durationMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->start();
}

QLabel *makeLabel(const char *name, int points, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font = label->font();
    font.setPointSize(points);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return label;
}
} // namespace

QConnectionProgressView::QConnectionProgressView(KivInterface *application, const QString &id,
                                                 LocalSettingsInterface *localSettings,
                                                 GlobalSettingsInterface *globalSettings,
                                                 const QContextData &contextData, QWidget *parent,
                                                 const QString &message)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(10);
    layout->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one at the end share the spare height, which keeps the column in the
    // middle.
    layout->addStretch();
    m_name = makeLabel("connectionName", 48, this);
    layout->addWidget(m_name);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setMaximumWidth(300);
    m_progress->setTextVisible(false);
    // Minimum and maximum both 0 make QProgressBar show a moving busy indicator instead of a
    // percentage.
    m_progress->setRange(0, 0);
    row->addWidget(m_progress);
    row->addStretch();
    layout->addLayout(row);
    m_message = makeLabel("connectionMessage", 12, this);
    layout->addWidget(m_message);
    layout->addStretch();

    auto *manager = application ? dynamic_cast<QConnectionManager *>(application->connection())
                                : nullptr;
    // Without a manager the name stays empty and the rest of the screen still works.
    if (manager)
        m_name->setText(manager->currentAddress().description);
    m_message->setText(message);
    m_counter = 0;
    fadeIn(m_name, 600);
    fadeIn(m_message, 800);
}

QString QConnectionProgressView::message() const
{
    return m_message->text();
}

void QConnectionProgressView::onAction(const QString &message)
{
    m_message->setText(message);
    // Counts the messages received here; the one given to the constructor is not included, so the
    // first call makes it 1.
    ++m_counter;
    m_progress->setValue(m_counter);
}
