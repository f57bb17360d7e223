#pragma once

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QDialog>

class QDialogButtonBox;
class QPushButton;
class QTableWidget;

// The bookmark manager: a table of bookmark names and URLs that the operator
// edits, extends and prunes. The dialog works on its own copy; modified()
// tells whether anything was changed (added, removed or edited). Editing a
// name renames the bookmark; a name or URL edited to empty, or a name that
// another bookmark has, is undone at once. GUI thread only.
class QBrowserFavoritesDialog : public QDialog
{
    Q_OBJECT

public:
    using Favorites = QMap<QString, QVariant>;

    explicit QBrowserFavoritesDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    void setFavorites(const Favorites &favorites);
    Favorites favorites() const { return m_favorites; }
    bool isModified() const { return m_modified; }

    QTableWidget *table() const { return m_table; }

public slots:
    void updateMapForItem(int row, int column);
    void addNewFavorite();
    void updateRemoveButtonStatus();
    void removeSelectedItems();

private:
    void fillTable();

    Favorites m_favorites;
    QStringList m_rowNames; // the bookmark shown in each row
    bool m_filling = false;
    bool m_modified = false;

    QTableWidget *m_table;
    QPushButton *m_addButton;
    QPushButton *m_removeButton;
    QDialogButtonBox *m_buttons;
};
