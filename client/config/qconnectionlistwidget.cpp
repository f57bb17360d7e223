/*
 * Shows the address book's profiles as tiles and turns what the user does with them into book
 * changes or signals. init() finds the book and has to run first, since without a book the list
 * holds just the add tile. refreshAddressList() throws the tiles away and makes new ones, wiring
 * their signals to the slots here. Adding, editing, removing and dropping pass adminCheck() before
 * they touch the book, while a connect request goes straight out as a signal. The book decides
 * order and content; the tiles are a picture of it.
 */
#include "client/config/qconnectionlistwidget.h"

#include "client/app/qconnectionaddressbook.h"
#include "client/app/qconnectionmanager.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/config/qconnectioneditwidget.h"
#include "client/config/qconnectionlistitemwidget.h"

#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMessageBox>

#include <algorithm>

QConnectionListWidget::QConnectionListWidget(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("connectAddressBookWidget"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setSpacing(0);
    setLayoutMode(QListView::Batched);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Dragging reorders entries within this list alone; dropEvent() then carries the move over to
    // the book.
    setDragDropMode(QAbstractItemView::InternalMove);
    setGridSize(CellSize);
}

// A null application, or one whose connection is not a QConnectionManager, leaves m_book null. The
// methods that use the book test for that.
void QConnectionListWidget::init(KivInterface *application)
{
    m_application = application;
    auto *manager = application ? dynamic_cast<QConnectionManager *>(application->connection())
                                : nullptr;
    m_book = manager ? manager->addressBook() : nullptr;
    if (m_book)
        connect(m_book, &QConnectionAddressBook::addressListChanged, this,
                &QConnectionListWidget::refreshAddressList);
    // The signal reports later changes, so the first fill has to be asked for here.
    refreshAddressList();
}

QConnectionListItemWidget *QConnectionListWidget::tile(int row) const
{
    QListWidgetItem *entry = item(row);
    return entry ? qobject_cast<QConnectionListItemWidget *>(itemWidget(entry)) : nullptr;
}

void QConnectionListWidget::refreshAddressList()
{
    clear();
    const int profiles = m_book ? m_book->count() : 0;
    for (int i = 0; i < profiles; ++i) {
        // Passing the list as parent appends the entry at once, which setItemWidget() below relies
        // on; that call also hands the tile to the view.
        auto *entry = new QListWidgetItem(this);
        entry->setSizeHint(CellSize);
        // The delay grows with the row, so the tiles appear one after another: row 0 waits 0 ms,
        // row 3 waits 150 ms.
        auto *tileWidget = new QConnectionListItemWidget(m_application, this, m_book->address(i),
                                                         FadeStepMs * i);
        setItemWidget(entry, tileWidget);
        connect(tileWidget, &QConnectionListItemWidget::configTriggered, this,
                &QConnectionListWidget::onEditAddress);
        connect(tileWidget, &QConnectionListItemWidget::deleteTriggered, this,
                &QConnectionListWidget::onRemoveAddress);
        connect(tileWidget, &QConnectionListItemWidget::connectTriggered, this,
                &QConnectionListWidget::onConnect);
    }
    addNewProfileEntry();
}

void QConnectionListWidget::addNewProfileEntry()
{
    const int profiles = m_book ? m_book->count() : 0;
    auto *entry = new QListWidgetItem(this);
    // Enabled and nothing more: the add tile can be neither selected nor dragged.
    entry->setFlags(Qt::ItemIsEnabled);
    entry->setSizeHint(CellSize);
    auto *tileWidget = new QConnectionListItemWidget(m_application, this, FadeStepMs * profiles);
    setItemWidget(entry, tileWidget);
    connect(tileWidget, &QConnectionListItemWidget::addItemTriggered, this,
            &QConnectionListWidget::onAddAddress);
}

bool QConnectionListWidget::adminCheck()
{
    AdminManagerInterface *admin = m_application ? m_application->admin() : nullptr;
    return admin && admin->logInWithDialog(this);
}

bool QConnectionListWidget::runEditor(QConnectionAddress &address)
{
    if (m_editor)
        return m_editor(this, address);
    QConnectionEditWidget form(this);
    form.setEditMode(true);
    form.setAddress(address);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Written back on acceptance alone, so a cancelled form leaves the caller's address as it was.
    address = form.address();
    return true;
}

void QConnectionListWidget::onConnect(const QConnectionAddress &address)
{
    emit connectAddress(address);
}

void QConnectionListWidget::onAddAddress()
{
    if (!adminCheck())
        return;
    QConnectionAddress address;
    // Edits and removals find a profile by its name, so a new one starts with a generated id.
    address.name = createObjectId(QStringLiteral("connection"));
    address.description = tr("New profile ...");
    if (!runEditor(address))
        return;
    if (m_book)
        m_book->addAddress(address); // a refusal leaves the book as it was
    emit addressAdded(address);
}

void QConnectionListWidget::onEditAddress(const QConnectionAddress &address)
{
    if (!adminCheck())
        return;
    QConnectionAddress edited = address;
    if (!runEditor(edited) || !m_book)
        return;
    // Rows may have shifted while the form was open, so the profile is looked up by name. If that
    // name is not in the book, the edit is dropped.
    const int index = m_book->indexOf(edited.name);
    if (index < 0)
        return;
    m_book->setAddress(index, edited);
    emit contentChanged();
}

void QConnectionListWidget::onRemoveAddress(const QConnectionAddress &address)
{
    if (!adminCheck() || !m_book)
        return;
    const int index = m_book->indexOf(address.name);
    if (index < 0)
        return;
    if (QMessageBox::question(nullptr, tr("KIV"), tr("Are you sure you want to remove this item ?"),
                              QMessageBox::Ok | QMessageBox::Cancel)
        != QMessageBox::Ok)
        return;
    // The question may have run a while: find the profile again.
    const int current = m_book->indexOf(address.name);
    if (current >= 0)
        m_book->removeAddress(current);
    emit contentChanged();
}

void QConnectionListWidget::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // Remembers where a drag would begin; -1 means the press hit no entry.
        m_pressedRow = index.isValid() ? index.row() : -1;
    }
}

void QConnectionListWidget::dropEvent(QDropEvent *event)
{
    // The base class finishes its own item move first; the book is changed after that and the
    // tiles are rebuilt from it.
    QListWidget::dropEvent(event);
    moveDroppedAddress(event->position().toPoint());
}

void QConnectionListWidget::moveDroppedAddress(const QPoint &pos)
{
    const int from = m_pressedRow;
    // Cleared before the login so that one press serves one drop at most.
    m_pressedRow = -1;
    if (adminCheck() && from >= 0 && m_book) {
        const QModelIndex target = indexAt(pos);
        if (target.isValid()) {
            // With 3 profiles the add tile is row 3 and clamps to 2, the last profile position; an
            // empty book gives 0.
            const int to = std::clamp(target.row(), 0, std::max(0, m_book->count() - 1));
            m_book->moveAddress(from, to);
        }
    }
    // A refused move shows the book as it is.
    refreshAddressList();
}
