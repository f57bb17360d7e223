/*
 * Draws one tile of the connection list, either a profile or the entry that adds one, and turns
 * mouse input into signals. Two animations drive the look through properties: alpha fades a
 * profile in after a delay, and buttonAlpha follows the pointer. Each setter asks for a repaint,
 * and paintEvent() reads both values. The tile changes no profile itself; it only emits its
 * address for others to act on.
 */
#include "client/config/qconnectionlistitemwidget.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

#include <algorithm>

namespace {
// Returns a null pixmap when there is no icon manager; drawing that paints nothing.
QPixmap iconPixmap(KivInterface *application, const QString &name, int size)
{
    IconManagerInterface *icons = application ? application->icons() : nullptr;
    return icons ? icons->icon(name, IconManagerInterface::Plain).pixmap(size, size) : QPixmap();
}
} // namespace

QConnectionListItemWidget::QConnectionListItemWidget(KivInterface *application, QWidget *list,
                                                     const QConnectionAddress &address, int delayMs)
    : QWidget(list), m_application(application), m_list(list), m_addEntry(false), m_address(address)
{
    // The image is loaded and scaled once here and not on each paint. If the file is missing or
    // unreadable, m_picture stays null and paintEvent() fills the tile with grey.
    if (!address.imagePath.isEmpty()) {
        QPixmap image(address.imagePath);
        if (!image.isNull())
            m_picture = image.scaled(PictureSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    m_buttonPicture = iconPixmap(application, QStringLiteral("delete"), 32);
    init(delayMs);
}

QConnectionListItemWidget::QConnectionListItemWidget(KivInterface *application, QWidget *list,
                                                     int delayMs)
    : QWidget(list), m_application(application), m_list(list), m_addEntry(true)
{
    m_picture = iconPixmap(application, QStringLiteral("item_add"), AddIconSize);
    init(delayMs);
}

void QConnectionListItemWidget::init(int delayMs)
{
    setObjectName(QStringLiteral("connectAddressBookItemWidget"));
    setMinimumSize(5, 5);
    setMouseTracking(true);
    // The animations find their properties by name, so these strings must match the property names
    // of the class.
    m_alphaAnimation = new QPropertyAnimation(this, "alpha", this);
    m_alphaAnimation->setDuration(600);
    m_alphaAnimation->setStartValue(0.0);
    m_alphaAnimation->setEndValue(1.0);
    m_buttonAlphaAnimation = new QPropertyAnimation(this, "buttonAlpha", this);
    m_buttonAlphaAnimation->setDuration(300);
    m_buttonAlphaAnimation->setStartValue(0.0);
    m_buttonAlphaAnimation->setEndValue(1.0);
    // The tile is the timer's context object, so the call is dropped if the tile is destroyed
    // before the delay ends.
    QTimer::singleShot(delayMs, this, &QConnectionListItemWidget::showItem);
}

void QConnectionListItemWidget::setAlpha(qreal alpha)
{
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

void QConnectionListItemWidget::setButtonAlpha(qreal alpha)
{
    if (alpha == m_buttonAlpha)
        return;
    m_buttonAlpha = alpha;
    update();
}

// The rectangle serves both for drawing and for the click test. A tile of 200 by 150 has right()
// 199 and bottom() 149, which gives a square of 24 at (167, 117). The add entry returns an empty
// rectangle, which contains no point, so a click there cannot delete.
QRect QConnectionListItemWidget::deleteButtonRect() const
{
    if (m_addEntry)
        return {};
    const QRect r = rect();
    return QRect(r.right() - 32, r.bottom() - 32, 24, 24);
}

void QConnectionListItemWidget::showItem()
{
    m_alphaAnimation->start();
}

void QConnectionListItemWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect r = rect().adjusted(5, 5, -5, -5);

    if (m_addEntry) {
        // The style sheet's colours (background-color, color), drawn opaque so
        // that the text keeps its contrast; hovering shades the tile a little.
        const QColor base = palette().color(QPalette::Window);
        const QColor hover = base.lightness() > 128 ? base.darker(112) : base.lighter(125);
        const qreal t = std::clamp<qreal>(m_buttonAlpha, 0.0, 1.0);
        painter.fillRect(r, QColor::fromRgbF(float(base.redF() + (hover.redF() - base.redF()) * t),
                                             float(base.greenF() + (hover.greenF() - base.greenF()) * t),
                                             float(base.blueF() + (hover.blueF() - base.blueF()) * t)));
        painter.drawPixmap(QRect(30, 30, AddIconSize, AddIconSize), m_picture);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r.adjusted(115, 5, -15, -5),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
                         tr("Add new profile ..."));
        // Returns before any opacity is set, so the add entry does not take part in the fade-in.
        return;
    }

    painter.setOpacity(m_alpha);
    // This lies behind the picture and covers the whole widget, so on hover it shows as a frame in
    // the 5 pixels around r.
    painter.setBrush(QColor(0, 0, 0, int(m_buttonAlpha * 128)));
    painter.setPen(QColor(64, 64, 64, int(m_buttonAlpha * 255)));
    painter.drawRoundedRect(rect(), 5, 5);
    if (m_picture.isNull())
        painter.fillRect(r, QColor(128, 128, 128, 255));
    else
        painter.drawPixmap(r, m_picture);
    if (!m_address.description.isEmpty()) {
        // The band takes the lowest third. With r 140 high and its bottom() at 144, it is 46 high
        // and starts at 99; the + 1 is there because bottom() is the last row inside.
        const int bandHeight = r.height() / 3;
        const QRect band(r.left(), r.bottom() - bandHeight + 1, r.width(), bandHeight);
        painter.fillRect(band, QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(15, 5, -15, -5),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_address.description);
    }
    // setOpacity() replaces the earlier value, so the delete icon follows the hover alone and not
    // the fade-in.
    painter.setOpacity(m_buttonAlpha);
    painter.drawPixmap(deleteButtonRect(), m_buttonPicture);
}

void QConnectionListItemWidget::enterEvent(QEnterEvent *event)
{
    // A new direction takes effect from its own starting point only if the animation was stopped:
    // forward begins at 0.0, and backward in leaveEvent() at 1.0.
    m_buttonAlphaAnimation->stop();
    m_buttonAlphaAnimation->setDirection(QAbstractAnimation::Forward);
    m_buttonAlphaAnimation->start();
    QWidget::enterEvent(event);
}

void QConnectionListItemWidget::leaveEvent(QEvent *event)
{
    m_buttonAlphaAnimation->stop();
    m_buttonAlphaAnimation->setDirection(QAbstractAnimation::Backward);
    m_buttonAlphaAnimation->start();
    QWidget::leaveEvent(event);
}

void QConnectionListItemWidget::showMenu(const QPoint &globalPos)
{
    QMenu menu(this);
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    QAction *edit = menu.addAction(icons ? icons->icon(QStringLiteral("config"),
                                                       IconManagerInterface::Plain)
                                         : QIcon(),
                                   tr("Edit properties ..."));
    // A dismissed menu returns null, which also differs from edit. The signal is sent only after
    // the administrator login succeeds.
    if (menu.exec(globalPos) != edit)
        return;
    AdminManagerInterface *admin = m_application ? m_application->admin() : nullptr;
    if (admin && admin->logInWithDialog(parentWidget()))
        emit configTriggered(m_address);
}

void QConnectionListItemWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        showMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        // Takes the hover look away as feedback for the press; repaint() draws at once and does
        // not wait for the event loop.
        m_buttonAlpha = 0;
        repaint();
    }
    QWidget::mousePressEvent(event);
}

// Counts as a click only if the button comes up inside the tile and near the press, measured as
// horizontal plus vertical distance: 3 across and 4 down make 7. The delete square is tested first
// because it lies within the tile.
void QConnectionListItemWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && rect().contains(pos)
        && (pos - m_pressPos).manhattanLength() < ClickDistance) {
        if (deleteButtonRect().contains(pos)) {
            emit deleteTriggered(m_address);
            return;
        }
        // Brings back the hover look that the press removed.
        setButtonAlpha(1);
        if (m_addEntry)
            emit addItemTriggered();
        else
            emit connectTriggered(m_address);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
