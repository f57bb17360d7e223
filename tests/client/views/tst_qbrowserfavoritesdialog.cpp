/*
 * Drives the bookmark manager dialog through its table, its add and remove calls and the modal
 * windows these open. Each test starts from the same two bookmarks and checks the visible rows,
 * the resulting favorites and the modified flag. Calls that open a modal window block until it
 * closes, so a ModalDriver must have its answers queued before the call.
 */
#include "client/views/qbrowserfavoritesdialog.h"
#include "tests/client/layouts/modaldriver.h"

#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <gtest/gtest.h>

using layoutview::ModalDriver;

namespace {

// Captures the text by value because the handler runs later, inside the dialog's modal loop. A
// window that is not an input dialog is passed on to closeWindow, so the test does not hang on it.
ModalDriver::Handler answerFavorite(const QString &text)
{
    return [text](QWidget *window) {
        auto *dialog = qobject_cast<QInputDialog *>(window);
        if (!dialog)
            return ModalDriver::closeWindow()(window);
        dialog->setTextValue(text);
        dialog->accept();
    };
}

class FavoritesDialogTest : public ::testing::Test
{
protected:
    FavoritesDialogTest()
    {
        dialog.setFavorites({{QStringLiteral("Beta"), QStringLiteral("http://b.example")},
                             {QStringLiteral("Alpha"), QStringLiteral("http://a.example")}});
    }

    // Gives one "name=url" string per row in table order, so comparisons check sorting as well.
    // Both cells of a row must hold an item.
    QStringList rows() const
    {
        QStringList texts;
        QTableWidget *table = dialog.table();
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, 0)->text() + '=' + table->item(row, 1)->text();
        return texts;
    }

    QBrowserFavoritesDialog dialog;
};

TEST_F(FavoritesDialogTest, TableShowsTheBookmarksByName)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Bookmark manager"));
    EXPECT_EQ(rows(), (QStringList{"Alpha=http://a.example", "Beta=http://b.example"}));
    EXPECT_TRUE(dialog.table()->item(0, 1)->font().italic());
    EXPECT_FALSE(dialog.isModified());
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("removePushButton"));
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    // Making a cell current is enough to enable the button; nothing was current before.
    dialog.table()->setCurrentCell(1, 0);
    EXPECT_TRUE(remove->isEnabled());
}

TEST_F(FavoritesDialogTest, CellEditsAreTakenOrUndone)
{
    // An emptied URL comes back at once and changes nothing.
    dialog.table()->item(0, 1)->setText(QString());
    EXPECT_EQ(rows(), (QStringList{"Alpha=http://a.example", "Beta=http://b.example"}));
    EXPECT_FALSE(dialog.isModified());
    // A name another bookmark has is undone too.
    dialog.table()->item(0, 0)->setText(QStringLiteral("Beta"));
    // Looked up by name to show that the refused rename neither dropped Alpha nor replaced Beta's
    // URL.
    EXPECT_EQ(dialog.favorites().value("Alpha").toString(), QStringLiteral("http://a.example"));
    EXPECT_EQ(dialog.favorites().value("Beta").toString(), QStringLiteral("http://b.example"));
    EXPECT_FALSE(dialog.isModified());

    // Row 1 is Beta. Its URL is edited before row 0 is renamed, while the row numbers still follow
    // the initial name order.
    dialog.table()->item(1, 1)->setText(QStringLiteral("http://b2.example"));
    EXPECT_TRUE(dialog.isModified());
    dialog.table()->item(0, 0)->setText(QStringLiteral("First"));
    // Compares the favorites and not the rows, so the check does not depend on where "First" is
    // sorted.
    EXPECT_EQ(dialog.favorites(),
              (QBrowserFavoritesDialog::Favorites{{"First", QStringLiteral("http://a.example")},
                                                  {"Beta", QStringLiteral("http://b2.example")}}));
}

TEST_F(FavoritesDialogTest, AddingAsksForANameAndAUrl)
{
    struct Case
    {
        QString name;
        QString url;
        QString message; // empty: added
    };
    // The cases share one dialog and run in order. The third passes the name check but fails on
    // the URL, so "Gamma" is still free for the fourth.
    const QList<Case> cases = {
        {"", "", "This field should not be empty !"},
        {"Alpha", "", "A bookmark with this name already exists !"},
        {"Gamma", "", "This field should not be empty !"},
        {"Gamma", "http://g.example", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + "|" + c.url.toStdString());
        ModalDriver driver;
        driver.then(answerFavorite(c.name));
        // A URL is asked for only after the name is accepted. For an empty name or "Alpha" a
        // second queued answer would have no prompt to go to.
        if (!c.name.isEmpty() && c.name != "Alpha")
            driver.then(answerFavorite(c.url));
        dialog.addNewFavorite();
        // No handler is queued for the message box, so its text ends up in `unexpected`; an added
        // bookmark leaves that list empty.
        EXPECT_EQ(driver.unexpected, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    EXPECT_EQ(rows(), (QStringList{"Alpha=http://a.example", "Beta=http://b.example",
                                   "Gamma=http://g.example"}));
    EXPECT_TRUE(dialog.isModified());
}

TEST_F(FavoritesDialogTest, RemovingAsksFirst)
{
    // Row 0 is Alpha, the bookmark both removal attempts below act on.
    dialog.table()->setCurrentCell(0, 0);
    {
        // The scope ends this driver before the next prompt, which gets a driver of its own.
        ModalDriver driver;
        driver.then(ModalDriver::clickButton(QMessageBox::Cancel));
        dialog.removeSelectedItems();
        EXPECT_EQ(driver.seen, QStringList{"Are you sure you want to remove this bookmark?"});
    }
    // Cancelling keeps both rows and leaves the dialog unmodified, so the flag checked at the end
    // comes from the confirmed removal.
    EXPECT_EQ(rows().size(), 2);
    EXPECT_FALSE(dialog.isModified());
    {
        ModalDriver driver;
        driver.then(ModalDriver::clickButton(QMessageBox::Ok));
        dialog.removeSelectedItems();
    }
    EXPECT_EQ(rows(), QStringList{"Beta=http://b.example"});
    EXPECT_TRUE(dialog.isModified());
}

} // namespace
