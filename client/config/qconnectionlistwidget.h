#pragma once

#include "client/app/qconnectionaddress.h"

#include <QtCore/QSize>

#include <functional>
#include <QtWidgets/QListWidget>

class KivInterface;
class QConnectionAddressBook;
class QConnectionListItemWidget;

// The connection profiles of the address book as picture tiles in a wrapping
// list, in book order, followed by the tile "Add new profile ...". Adding,
// editing, removing and reordering change the connection manager's address
// book directly, each behind an administrator check; the list rebuilds itself
// on every change of the book.
//
// GUI thread only.
class QConnectionListWidget : public QListWidget
{
    Q_OBJECT

public:
    // The cell of one tile; the start screen's layout relies on it.
    static constexpr QSize CellSize{310, 160};
    // Fade-in delay between consecutive tiles.
    static constexpr int FadeStepMs = 50;

    explicit QConnectionListWidget(QWidget *parent = nullptr);

    void init(KivInterface *application);
    // The tile of a row; null for a bad row.
    QConnectionListItemWidget *tile(int row) const;

    // Test seam: the profile form's modal run (edit mode, given address);
    // true and the new address when accepted.
    using Editor = std::function<bool(QWidget *parent, QConnectionAddress &address)>;
    void setEditor(Editor editor) { m_editor = std::move(editor); }

    // Ends a drag of the entry pressed last at `pos`: after the
    // administrator check the profile moves to the entry there (the add
    // entry stands for the last profile position); the list then shows the
    // book again.
    void moveDroppedAddress(const QPoint &pos);

signals:
    void addressAdded(const QConnectionAddress &address);
    void connectAddress(const QConnectionAddress &address);
    void contentChanged();

public slots:
    void refreshAddressList();
    void onAddAddress();
    void onConnect(const QConnectionAddress &address);
    void onRemoveAddress(const QConnectionAddress &address);
    void onEditAddress(const QConnectionAddress &address);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void addNewProfileEntry();
    bool adminCheck();
    // The profile form (or the test's editor) on `address`; true when
    // accepted. Not named edit: that would hide QAbstractItemView::edit.
    bool runEditor(QConnectionAddress &address);

    KivInterface *m_application = nullptr; // not owned
    int m_pressedRow = -1;
    QConnectionAddressBook *m_book = nullptr; // the connection manager's
    Editor m_editor;
};
