/*
 * Checks three small windows: a message dialog fed by a message centre, an about dialog and a
 * balloon tip. Text and actions go in through the centre's show(), and the dialog's label, button
 * row and visibility are read back. Closing runs the other way, from the dialog to the centre,
 * whose queue then decides whether another message appears or the dialog hides. The last two tests
 * need no fixture: each builds its widget and inspects it directly.
 */
#include "client/app/qmessagecenter.h"
#include "client/app/qsettingsmanager.h"
#include "client/views/qaboutdialog.h"
#include "client/views/qactiontoolbutton.h"
#include "client/views/qballoontooltip.h"
#include "client/views/qmessagedialog.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/views/viewsfakes.h"

#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order, so the centre goes before the FakeKiv, icons, settings
// and temporary directory that were set up for it. The dialog is held in a QPointer because it can
// be deleted through the centre while the fixture lives.
class MessageDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings.setSettingsPath(dir.path());
        kiv.setSettings(&settings);
        kiv.setIcons(&icons);
        center = std::make_unique<QMessageCenter>(&kiv);
        openDialog();
    }

    // Separate from SetUp so that a test can open a second dialog on the same centre and settings
    // after the first has been deleted.
    void openDialog()
    {
        dialog = new QMessageDialog(&kiv, center.get());
        center->setDialog(dialog);
    }

    QString labelText() const { return dialog->label()->text(); }

    // The widgets of the dialog's row, left to right.
    QList<QWidget *> row() const
    {
        QList<QWidget *> widgets;
        QLayout *layout = dialog->layout();
        for (int i = 0; i < layout->count(); ++i)
            widgets.append(layout->itemAt(i)->widget());
        return widgets;
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, QPoint local, QPoint global)
    {
        // The buttons argument is the state after the event, so a release reports none held, while
        // a press, move or double click reports its button as down.
        QMouseEvent event(type, local, global, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(dialog, &event);
    }

    QTemporaryDir dir;
    QSettingsManager settings;
    viewstest::Icons icons;
    FakeKiv kiv;
    std::unique_ptr<QMessageCenter> center;
    QPointer<QMessageDialog> dialog;
};

TEST_F(MessageDialogTest, CountsTheWaitingMessagesAndMovesOnWhenClosed)
{
    EXPECT_EQ(dialog->objectName(), QStringLiteral("messageDialog"));
    EXPECT_FALSE(dialog->isVisible());
    center->show(QStringLiteral("first"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(labelText().endsWith(QLatin1String("first"))) << labelText().toStdString();

    center->show(QStringLiteral("second"));
    center->show(QStringLiteral("third"));
    // The newest message is shown first and the count leaves out the one on display: three are
    // queued, so "third" comes with 2 left and, once it is closed, "second" with 1.
    EXPECT_TRUE(labelText().endsWith(QLatin1String("third<i> (2 messages left)</i>")))
        << labelText().toStdString();

    dialog->closeButton()->click();
    EXPECT_TRUE(labelText().endsWith(QLatin1String("second<i> (1 messages left)</i>")))
        << labelText().toStdString();

    // A right double click leaves the message; a left one closes it.
    mouse(QEvent::MouseButtonDblClick, Qt::RightButton, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(center->messageCount(), 2);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(center->messageCount(), 1);
    EXPECT_TRUE(labelText().endsWith(QLatin1String("first"))) << labelText().toStdString();

    dialog->closeCurrentMessage();
    EXPECT_EQ(center->messageCount(), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MessageDialogTest, AnActionShowsItsButtonBetweenTextAndCloseButton)
{
    auto *action = new QAction(QStringLiteral("Go"));
    int triggered = 0;
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    center->show(QStringLiteral("plain"));
    center->show(QStringLiteral("with action"), action, false);

    ASSERT_NE(dialog->actionWidget(), nullptr);
    auto *button = qobject_cast<QActionToolButton *>(dialog->actionWidget());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->defaultAction(), action);
    EXPECT_EQ(row(), (QList<QWidget *>{dialog->label(), button, dialog->closeButton()}));
    button->click();
    EXPECT_EQ(triggered, 1);

    // The raw pointer dangles once the action is deleted, so a QPointer, which then turns null,
    // has to observe it. The plain message shown earlier is still queued, so the dialog must stay
    // visible while its row shrinks back to two widgets.
    QPointer<QAction> gone = action;
    dialog->closeButton()->click();
    EXPECT_TRUE(gone.isNull()); // the centre deletes the message's action
    EXPECT_EQ(dialog->actionWidget(), nullptr);
    EXPECT_EQ(row(), (QList<QWidget *>{dialog->label(), dialog->closeButton()}));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(MessageDialogTest, ClearingTheCentreWithAnActionHidesTheDialog)
{
    center->show(QStringLiteral("with action"), new QAction(QStringLiteral("Go")), false);
    ASSERT_NE(dialog->actionWidget(), nullptr);
    center->clear(); // deletes the action before it announces the empty queue
    EXPECT_FALSE(dialog->isVisible());
    // Showing a plain message after the clear checks that the deleted action's button left nothing
    // behind in the dialog or its row.
    center->show(QStringLiteral("plain"));
    EXPECT_EQ(dialog->actionWidget(), nullptr);
    EXPECT_EQ(row(), (QList<QWidget *>{dialog->label(), dialog->closeButton()}));
}

TEST_F(MessageDialogTest, ADraggedDialogComesBackWhereItWasLeft)
{
    center->show(QStringLiteral("drag me"));
    ASSERT_TRUE(dialog->isVisible());
    const QPoint target(300, 200);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5), dialog->mapToGlobal(QPoint(5, 5)));
    // The grab point keeps its offset of (5, 5) from the dialog's corner, so moving the pointer to
    // (305, 205) must put the dialog at (300, 200).
    mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(5, 5), target + QPoint(5, 5));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, 5), target + QPoint(5, 5));
    ASSERT_TRUE(kivtest::waitUntil([&] { return dialog->pos() == target; }, 3000))
        << dialog->pos().x() << "," << dialog->pos().y();

    // Moving without a press does nothing.
    mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(5, 5), QPoint(600, 600));
    kivtest::pumpFor(50);
    EXPECT_EQ(dialog->pos(), target);

    // The new dialog can only know the place if it was kept outside the old one, which is gone by
    // now.
    center->deleteDialog(); // as at the end of the client
    openDialog();
    EXPECT_EQ(dialog->pos(), target);
}

TEST(AboutDialogTest, ShowsTheDealerTextsAboveTheLogo)
{
    viewstest::Dealers dealers;
    dealers.strings = {{"longName", "Tesmo Viewer"}, {"about", "Version 9"}, {"url", "example.org"}};
    dealers.logoPixmap = QPixmap(40, 20);
    dealers.logoPixmap.fill(Qt::green);
    FakeKiv kiv;
    kiv.setDealers(&dealers);

    QAboutDialog about(&kiv);
    const QString text = about.infoLabel()->text();
    const qsizetype name = text.indexOf(QStringLiteral("Tesmo Viewer"));
    const qsizetype version = text.indexOf(QStringLiteral("Version 9"));
    const qsizetype url = text.indexOf(QStringLiteral("example.org"));
    // indexOf gives -1 for a missing text, so this chain of strict comparisons proves that all
    // three texts are present as well as in order.
    EXPECT_TRUE(name >= 0 && version > name && url > version) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("align=\"center\"")), 3);
    EXPECT_FALSE(text.contains(QLatin1Char('{')));
    EXPECT_EQ(about.pixmapLabel()->pixmap().size(), QSize(40, 20));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
}

TEST(BalloonToolTipTest, TheTipLiesOnTheGivenPoint)
{
    QWidget owner;
    QBalloonToolTip balloon(&owner);
    balloon.setText(QStringLiteral("<b>Hint</b>"));
    EXPECT_EQ(balloon.size(), QSize(250, 110));
    EXPECT_EQ(balloon.windowType(), Qt::Popup);
    EXPECT_TRUE(balloon.mask().contains(QPoint(5, 100)));
    EXPECT_FALSE(balloon.mask().contains(QPoint(5, 5))); // above the box, left of the tip

    const QPoint tip(900, 300);
    balloon.showAt(tip);
    EXPECT_TRUE(balloon.isVisible());
    // The tip is the top right corner of the 250 pixel wide window: for a tip at (900, 300) the
    // window starts at (650, 300).
    EXPECT_EQ(balloon.pos(), QPoint(tip.x() - 250, tip.y()));
    balloon.close(); // a pop-up closes like this on a click elsewhere
    EXPECT_FALSE(balloon.isVisible());
}

} // namespace
