/*
 * Lets the user pick an entry of a quick access item by typing its number or choosing it from a
 * list. The manager's startEdit signal leads to prepareItem(), which fills the list and shows the
 * window. Typing starts a countdown; its end, a key caught by the completer or a click leads to
 * finish(), which invokes the item with the row and hides everything. Separately, moves of the
 * window are saved after a delay, so the dialog reopens in the same place.
 */
#include "client/input/quickaccess/qquickaccessdialog.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/input/quickaccess/qquickaccesscompleter.h"
#include "client/input/quickaccess/qquickaccessmanager.h"
#include "client/views/qviewfunctions.h"

#include <QtGui/QIntValidator>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtXml/QDomDocument>

namespace {

const QString QuickAccessDialogGroupName = QStringLiteral("quickAccessDialog");
const QString PositionKey = QStringLiteral("position");

} // namespace

QQuickAccessDialog::QQuickAccessDialog(QQuickAccessManager *manager, KivInterface *application,
                                       QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), m_application(application), m_manager(manager)
{
    setObjectName(QStringLiteral("quickAccessDialog"));
    if (SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr) {
        m_settings = settings->localSettings(QuickAccessDialogGroupName);
        // Makes the dialog the owner, so the settings object is deleted with it.
        if (m_settings)
            m_settings->setParent(this);
    }

    m_layout = new QHBoxLayout(this);
    // The window then follows the size of its contents when an item brings another title.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("quickAccessDialogIcon"));
    m_iconLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addWidget(m_iconLabel);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("quickAccessDialogInfo"));
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_layout->addWidget(m_infoLabel);

    m_completer = new QQuickAccessCompleter(m_application, this, this);
    m_completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
    // All entries stay listed whatever is typed; the text only selects the current one, so "2"
    // selects the row starting with "2.".
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->popup()->setIconSize(QSize(16, 16));
    m_completer->popup()->setObjectName(QStringLiteral("quickAccessDialogCompleterPopup"));
    connect(m_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            qOverload<const QModelIndex &>(&QQuickAccessDialog::chooseElement));

    m_timeoutTimer.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &QQuickAccessDialog::chooseCurrentElement);
    m_positionTimer.setSingleShot(true);
    m_positionTimer.setInterval(PositionSaveDelayMs);
    connect(&m_positionTimer, &QTimer::timeout, this, &QQuickAccessDialog::save);

    // Replaces the flags passed to the base constructor.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setCompleter(m_completer);
    m_lineEdit->setValidator(new QIntValidator(m_lineEdit));
    m_lineEdit->setObjectName(QStringLiteral("quickAccessDialogLineEdit"));
    m_layout->addWidget(m_lineEdit);

    if (m_manager)
        connect(m_manager, &QQuickAccessManager::startEdit, this, &QQuickAccessDialog::prepareItem);

    m_position = m_settings ? m_settings->value(PositionKey, QPoint(0, 0)).toPoint() : QPoint(0, 0);
    move(m_position);
}

QQuickAccessDialog::~QQuickAccessDialog()
{
    m_timeoutTimer.stop();
    m_positionTimer.stop();
}

// An edit still open is completed first: its selected entry is performed if a number was typed,
// otherwise it is just hidden. An unknown id then opens nothing.
void QQuickAccessDialog::prepareItem(const QString &itemId)
{
    if (m_active)
        chooseCurrentElement();
    QuickAccessItemInterface *item = m_manager ? m_manager->item(itemId) : nullptr;
    if (!item)
        return;
    m_currentItem = item;
    // May emit textChanged, but startTimeout() ignores empty text, so no countdown starts.
    m_lineEdit->clear();

    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    auto iconOf = [icons](const QString &name) { return icons ? icons->icon(name, 0) : QIcon(); };
    m_iconLabel->setPixmap(iconOf(item->iconName()).pixmap(16, QIcon::Normal, QIcon::Off));
    m_infoLabel->setText(item->title());

    // A scratch document: the item adds its entries as child elements, of which only the icon and
    // text are read.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    item->fillItems(root);
    auto *model = new QStandardItemModel(this);
    int position = 0;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // Labels count from 1 while rows count from 0: the third entry reads "3. ..." and is
        // invoked as row 2.
        ++position;
        auto *row = new QStandardItem(
            iconOf(e.attribute(QStringLiteral("icon"))),
            QStringLiteral("%1. %2").arg(position).arg(e.attribute(QStringLiteral("text"))));
        row->setEditable(false);
        model->appendRow(row);
    }
    m_completer->setModel(model);
    // Deleted only after the completer has the new model, so it never points to a dead one. The
    // completer does not delete it because the dialog is its parent.
    delete m_model;
    m_model = model;
    // This runs for every edit; without UniqueConnection each one would add another call of
    // startTimeout() per change.
    connect(m_lineEdit, &QLineEdit::textChanged, this, &QQuickAccessDialog::startTimeout,
            Qt::UniqueConnection);

    show();
    keepWidgetOnScreen(this);
    m_active = true;
    placeList();
}

void QQuickAccessDialog::placeList()
{
    QAbstractItemView *list = m_completer->popup();
    int width = 0;
    // Starts with 5 pixels to spare: three rows of 20 give a height of 65. The width is that of
    // the widest row.
    int height = 5;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QSize hint = list->sizeHintForIndex(m_model->index(row, 0));
        width = qMax(width, hint.width());
        height += hint.height();
    }
    hide();
    show();
    list->setFixedSize(width, height);

    const QPoint below = m_lineEdit->mapToGlobal(m_lineEdit->rect().bottomLeft());
    QScreen *screen = this->screen();
    const int screenHeight = screen ? screen->geometry().height() : 0;
    // Where the list would leave the screen, the toolkit opens it above.
    if (screen && below.y() + height > screenHeight)
        m_completer->complete(QRect(0, 0, width, height));
    else
        m_completer->complete();
}

// Each change restarts the countdown, so a number of several digits can be completed. Emptying the
// field does not stop a running countdown, which then only hides the dialog.
void QQuickAccessDialog::startTimeout()
{
    if (!m_lineEdit->text().isEmpty())
        m_timeoutTimer.start(m_manager ? m_manager->delay() : QQuickAccessManager::DefaultDelayMs);
}

// Reached from the countdown, from a key caught by the completer and from a new edit. With no
// number or no matching entry nothing is invoked.
void QQuickAccessDialog::chooseCurrentElement()
{
    const QModelIndex current = m_completer->currentIndex();
    if (m_lineEdit->text().isEmpty() || !current.isValid()) {
        hideAll();
        return;
    }
    finish(current.row());
}

void QQuickAccessDialog::chooseElement(const QModelIndex &index)
{
    // The unfiltered list has the same rows as the model, so the row can be used as it is.
    finish(index.row());
}

void QQuickAccessDialog::chooseElement(int elementNumber)
{
    finish(elementNumber);
}

void QQuickAccessDialog::finish(int row)
{
    // Without this a countdown still running after a click would invoke the item a second time.
    m_timeoutTimer.stop();
    if (!m_currentItem)
        return;
    m_currentItem->invoke(row);
    hideAll();
    m_active = false;
}

void QQuickAccessDialog::hideAll()
{
    // The list is a window of its own and is hidden separately.
    m_completer->popup()->hide();
    hide();
}

void QQuickAccessDialog::save()
{
    const QPoint position = frameGeometry().topLeft();
    // Skips the write when nothing moved, as after restoring the stored position.
    if (position == m_position)
        return;
    m_position = position;
    if (m_settings)
        m_settings->setValue(PositionKey, position);
}

void QQuickAccessDialog::mousePressEvent(QMouseEvent *event)
{
    m_dragOffset = event->position().toPoint();
    QDialog::mousePressEvent(event);
}

void QQuickAccessDialog::mouseMoveEvent(QMouseEvent *event)
{
    // Keeps the grabbed point under the pointer: grabbed at (10, 5), with the pointer now at (310,
    // 205), the window moves to (300, 200). A null offset means no drag is under way.
    if (event->buttons() != Qt::NoButton && !m_dragOffset.isNull())
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void QQuickAccessDialog::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragOffset = QPoint();
    QDialog::mouseReleaseEvent(event);
}

void QQuickAccessDialog::moveEvent(QMoveEvent *event)
{
    // Restarted by each move, so a drag is saved once, after it has come to rest.
    m_positionTimer.start();
    QDialog::moveEvent(event);
}
