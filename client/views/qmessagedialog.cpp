/*
 * Shows the message center's current message in a small frameless window that stays on top, with
 * an optional widget for the message's action and a close button. The center drives it: its
 * signals end in changeDisplayedMessage and adjustMessagesLeft, and closing a message just asks it
 * for the next one. adjustDialog then rebuilds the content, or hides the window when there is
 * neither text nor action. moveEvent tracks the position, which is saved on hiding and on
 * destruction.
 */
#include "client/views/qmessagedialog.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/views/qactiontoolbutton.h"
#include "client/views/qviewfunctions.h"

#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QWidgetAction>

namespace {
const QString PositionKey = QStringLiteral("position");
}

QMessageDialog::QMessageDialog(KivInterface *application, QObject *messageCenter,
                               QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags),
      m_application(application),
      m_messageCenter(messageCenter),
      m_label(new QLabel(this)),
      m_layout(new QHBoxLayout()),
      m_closeButton(new QPushButton(this))
{
    m_label->setMaximumWidth(MaxLabelWidth);
    // The suffix for the remaining messages uses italic tags, so the label has to read its text as
    // HTML; this applies to the message itself as well.
    m_label->setTextFormat(Qt::RichText);

    if (SettingsManagerInterface *settings = application ? application->settings() : nullptr) {
        m_localSettings = settings->localSettings(QStringLiteral("alertMessages"));
        if (m_localSettings)
            m_localSettings->setParent(this);
    }

    if (messageCenter) {
        // The center is known only as a QObject, so the signals are matched by their text at run
        // time. A changed signature would still compile and fail with just a warning.
        connect(messageCenter, SIGNAL(currentMessageChanged(QString,QAction*)), this,
                SLOT(changeDisplayedMessage(QString,QAction*)));
        connect(messageCenter, SIGNAL(messageCountChanged(int)), this,
                SLOT(adjustMessagesLeft(int)));
    }

    m_closeButton->setFlat(true);
    if (IconManagerInterface *icons = application ? application->icons() : nullptr)
        m_closeButton->setIcon(icons->icon(QStringLiteral("close"), IconManagerInterface::Plain));
    m_closeButton->setText(QString());
    connect(m_closeButton, &QPushButton::clicked, this, &QMessageDialog::closeCurrentMessage);

    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // close() therefore deletes the dialog, while hide() keeps it for the next message.
    setAttribute(Qt::WA_DeleteOnClose);

    // Holds the window at the layout's size hint, so it grows and shrinks with the message.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_closeButton);
    setLayout(m_layout);

    // Showing once lets the layout take effect before the first message.
    show();
    hide();

    // Read after the show and hide above, because a move event raised by them would overwrite
    // m_position.
    m_position = m_localSettings
                     ? m_localSettings->value(PositionKey, QPoint(0, 0)).toPoint()
                     : QPoint(0, 0);
    move(m_position);
    setObjectName(QStringLiteral("messageDialog"));
}

QMessageDialog::~QMessageDialog()
{
    // The settings object is a child of this dialog and is deleted by the base destructor, after
    // this body, so it can still be written here.
    storePosition();
}

void QMessageDialog::storePosition()
{
    if (m_localSettings)
        m_localSettings->setValue(PositionKey, m_position);
}

void QMessageDialog::changeDisplayedMessage(const QString &message, QAction *action)
{
    m_message = message;
    m_currentAction = action;
    adjustDialog();
}

void QMessageDialog::removeActionWidget()
{
    if (!m_actionWidget)
        return;
    // Taken out of the layout before it is deleted, so that a new widget can go into the same
    // place.
    m_layout->removeWidget(m_actionWidget);
    delete m_actionWidget.data();
    m_actionWidget = nullptr;
}

void QMessageDialog::adjustDialog()
{
    // An action without text still counts as a message; the window is hidden only when both are
    // missing.
    if (m_message.isEmpty() && !m_currentAction) {
        storePosition();
        hide();
        return;
    }
    m_label->setText(m_message.isEmpty() ? QString() : m_message + m_suffix);

    // Done before the new action is looked at, so the widgets of two messages do not stand side by
    // side.
    removeActionWidget();
    if (QAction *action = m_currentAction.data()) {
        if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
            // A widget action supplies its own widget and may return null; then the message is
            // shown without one.
            m_actionWidget = widgetAction->requestWidget(this);
        } else {
            auto *button = new QActionToolButton(this);
            button->setDefaultAction(action);
            m_actionWidget = button;
        }
        // Index 1 lies between the label at 0 and the close button.
        if (m_actionWidget)
            m_layout->insertWidget(1, m_actionWidget);
    }

    keepWidgetOnScreen(this);
    show();
    raise();
}

void QMessageDialog::adjustMessagesLeft(int count)
{
    m_messageCount = count;
    // The count includes the message on display: 3 gives " (2 messages left)" and 1 gives no
    // suffix.
    if (count == 1)
        m_suffix.clear();
    else
        m_suffix = QStringLiteral("<i>") + tr(" (%1 messages left)").arg(count - 1)
                   + QStringLiteral("</i>");
    // Set here too, because the count can change while the same message stays on display.
    m_label->setText(m_message + m_suffix);
}

void QMessageDialog::closeCurrentMessage()
{
    removeActionWidget();
    m_label->clear();
    // Called by name, so nextMessage has to be a slot or invokable method of the center. m_message
    // keeps the old text until the center reports a change.
    if (m_messageCenter)
        QMetaObject::invokeMethod(m_messageCenter.data(), "nextMessage");
}

void QMessageDialog::mousePressEvent(QMouseEvent *event)
{
    // Kept relative to the window, as the point that stays under the pointer during a drag.
    m_pressPoint = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void QMessageDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // A null point means that no drag is going on.
    m_pressPoint = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void QMessageDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        closeCurrentMessage();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void QMessageDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Pressed at (10, 8) with the pointer now at global (310, 208), the window moves to (300,
    // 200).
    if (event->buttons() != Qt::NoButton && !m_pressPoint.isNull())
        move(event->globalPosition().toPoint() - m_pressPoint);
    QWidget::mouseMoveEvent(event);
}

void QMessageDialog::paintEvent(QPaintEvent *event)
{
    // The style (sheet) paints the background first.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);

    painter.setPen(Qt::black);
    painter.fillRect(QRect(0, 0, width(), 5), QColor::fromHsv(45, 211, 211, 255));
    painter.fillRect(QRect(0, height() - 5, width(), 5), Qt::black);
    painter.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
}

void QMessageDialog::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Catches moves from any cause, so a position corrected by keepWidgetOnScreen is saved like a
    // dragged one.
    m_position = pos();
}

void QMessageDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A longer message can make the window grow past the screen edge after it was placed.
    keepWidgetOnScreen(this);
}

void QMessageDialog::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
}
