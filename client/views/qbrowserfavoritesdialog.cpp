/*
 * Edits a map of bookmarks through a two-column table. fillTable writes the map into the cells and
 * notes in m_rowNames which key each row shows; updateMapForItem carries a cell edit back into the
 * map, or refills the table when it refuses the edit. Adding and removing change the map first and
 * then refill, so the map is the source and the table its picture. The caller sets the bookmarks,
 * runs the dialog and reads the result back.
 */
#include "client/views/qbrowserfavoritesdialog.h"

#include "client/app/qiconmanager.h"
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

QBrowserFavoritesDialog::QBrowserFavoritesDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("QBrowserFavoritesDialogClass"));
    resize(571, 529);
    setWindowTitle(tr("Bookmark manager"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("favoritesTableWidget"));
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("URL")});
    m_table->setAlternatingRowColors(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = m_table->horizontalHeader();
    header->setCascadingSectionResizes(false);
    header->setDefaultSectionSize(220);
    header->setMinimumSectionSize(45);
    header->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    layout->addWidget(m_table);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_addButton = new QPushButton(kivIcon(nullptr, QStringLiteral("favorites")),
                                  tr("Add new bookmark ..."), this);
    m_addButton->setObjectName(QStringLiteral("addNewPushButton"));
    m_removeButton =
        new QPushButton(kivIcon(nullptr, QStringLiteral("delete")), tr("Remove"), this);
    m_removeButton->setObjectName(QStringLiteral("removePushButton"));
    // Nothing can be removed yet; updateRemoveButtonStatus enables the button once the table has a
    // current item.
    m_removeButton->setEnabled(false);
    row->addWidget(m_addButton);
    row->addWidget(m_removeButton);
    layout->addLayout(row);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttons);

    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellChanged, this, &QBrowserFavoritesDialog::updateMapForItem);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            &QBrowserFavoritesDialog::updateRemoveButtonStatus);
    connect(m_addButton, &QPushButton::clicked, this, &QBrowserFavoritesDialog::addNewFavorite);
    connect(m_removeButton, &QPushButton::clicked, this,
            &QBrowserFavoritesDialog::removeSelectedItems);
}

void QBrowserFavoritesDialog::setFavorites(const Favorites &favorites)
{
    m_favorites = favorites;
    fillTable();
}

void QBrowserFavoritesDialog::fillTable()
{
    // Setting items, flags, texts and fonts emits cellChanged as well. Without this flag
    // updateMapForItem would take half-filled rows for edits by the operator and write them into
    // the map.
    m_filling = true;
    // The items are kept when the row count stays: an undone edit refills
    // the table while the edited item is still announcing its change.
    if (m_table->rowCount() != m_favorites.size()) {
        m_table->clearContents();
        m_table->setRowCount(int(m_favorites.size()));
    }
    // keys() and the loop below both follow the sorted key order of the map, so index i here is
    // the key shown in row i.
    m_rowNames = m_favorites.keys();
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    int row = 0;
    for (auto it = m_favorites.cbegin(); it != m_favorites.cend(); ++it, ++row) {
        for (int column = 0; column < 2; ++column) {
            QTableWidgetItem *item = m_table->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                m_table->setItem(row, column, item);
            }
            item->setFlags(flags);
            item->setText(column == 0 ? it.key() : it.value().toString());
            if (column == 1) {
                QFont font = item->font();
                font.setItalic(true);
                item->setFont(font);
            }
        }
    }
    m_filling = false;
    // A refill can take away the row that was current, so the button state is worked out again.
    updateRemoveButtonStatus();
}

void QBrowserFavoritesDialog::updateMapForItem(int row, int column)
{
    Q_UNUSED(column);
    if (m_filling || row < 0 || row >= m_rowNames.size())
        return;
    const QTableWidgetItem *nameItem = m_table->item(row, 0);
    const QTableWidgetItem *urlItem = m_table->item(row, 1);
    const QString name = nameItem ? nameItem->text() : QString();
    const QString url = urlItem ? urlItem->text() : QString();
    // The cell already holds the new text, so the old name, which is still the key in the map, has
    // to come from m_rowNames.
    const QString previous = m_rowNames.at(row);
    // The map is still untouched here, so a refill brings the old texts back. With bookmarks
    // "Maps" and "News", typing "News" over "Maps" ends here; changing only the URL of "Maps" does
    // not, as its name equals the previous one.
    if (name.isEmpty() || url.isEmpty() || (name != previous && m_favorites.contains(name))) {
        fillTable();
        return;
    }
    // A rename drops the old key, and the insert below adds the new one. The row stays where it is
    // until the next refill sorts it, so m_rowNames must take the new name for later edits or a
    // removal of this row to find the bookmark.
    if (name != previous) {
        m_favorites.remove(previous);
        m_rowNames[row] = name;
    }
    // An edit that leaves both texts as they were must not mark the dialog as modified.
    if (m_favorites.value(name).toString() == url && name == previous)
        return;
    m_favorites.insert(name, url);
    m_modified = true;
}

void QBrowserFavoritesDialog::addNewFavorite()
{
    const QString title = tr("Bookmark manager");
    const QString name = QInputDialog::getText(this, title, tr("Enter bookmark name: "));
    if (name.isEmpty()) {
        QMessageBox::critical(this, title, tr("This field should not be empty !"));
        return;
    }
    // Inserting under an existing key would replace that bookmark's URL, so a taken name is
    // refused before the URL is asked for.
    if (m_favorites.contains(name)) {
        QMessageBox::critical(this, title, tr("A bookmark with this name already exists !"));
        return;
    }
    const QString url = QInputDialog::getText(this, title, tr("Enter URL: "));
    if (url.isEmpty()) {
        QMessageBox::critical(this, title, tr("This field should not be empty !"));
        return;
    }
    m_favorites.insert(name, url);
    fillTable();
    m_modified = true;
}

void QBrowserFavoritesDialog::updateRemoveButtonStatus()
{
    m_removeButton->setEnabled(m_table->currentItem() != nullptr);
}

void QBrowserFavoritesDialog::removeSelectedItems()
{
    QMessageBox question(QMessageBox::Question, tr("Bookmark manager"),
                         tr("Are you sure you want to remove this bookmark?"),
                         QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                         Qt::Dialog | Qt::WindowStaysOnTopHint);
    if (question.exec() != QMessageBox::Ok)
        return;
    // The row is -1 when the table has no current cell. The bookmark is found through m_rowNames
    // rather than through the cell text, as that list holds the keys of the map.
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_rowNames.size())
        return;
    m_favorites.remove(m_rowNames.at(row));
    fillTable();
    m_modified = true;
}
