/*
 * Runs commands through QCmdDialog and checks what an operator would see and what gets logged.
 * Because the code under test blocks in modal loops, ModalWatcher works from a timer inside those
 * loops: it records dialogs and error boxes, closes the boxes and lets a test act on the dialog.
 * Finisher ends a command from a second thread while the test thread is inside the run. The last
 * test replaces the object registry with a one-entry fake to check that a command reaches the
 * object it names.
 */
#include "client/app/qcmddialog.h"
#include "clientcorehelpers.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifobjectproxy.h"
#include "fakekiv.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>

using clientcore::RecordingLog;

namespace {

// Watches the modal widgets the code under test runs: records every shown
// command dialog and error box, and lets the test act on the dialog. Acts only
// while a modal loop runs, like an operator would.
class ModalWatcher : public QObject
{
public:
    ModalWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::poll);
        // Modal loops keep delivering timer events, so polling goes on while the test itself is
        // stuck in a run. 10 ms is short against the waits used below.
        m_timer.start(10);
        // A filter on the application sees the events of other widgets too, so it also catches a
        // dialog that is shown without being modal.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<QCmdDialog *>(watched))
            ++dialogsShown;
        return false;
    }

    int dialogsShown = 0; // the progress dialog, modal or not

    std::function<void(QCmdDialog *)> onDialog; // called once per dialog
    QStringList dialogTitles;
    QStringList dialogLabels;
    QStringList boxTitles;
    QStringList boxTexts;

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxTitles.append(box->windowTitle());
            boxTexts.append(box->text());
            // Without this the box would wait for a click and the test would hang in its modal
            // loop.
            box->accept();
        } else if (auto *dialog = qobject_cast<QCmdDialog *>(modal)) {
            if (dialog == m_seen)
                return;
            // Set before the callback, because a callback that enters another event loop would
            // otherwise be called again for the same dialog on the next tick.
            m_seen = dialog;
            dialogTitles.append(dialog->windowTitle());
            dialogLabels.append(dialog->labelText());
            if (onDialog)
                onDialog(dialog);
        }
    }

    QTimer m_timer;
    QCmdDialog *m_seen = nullptr;
};

// Finishes a command from another thread after a delay.
class Finisher
{
public:
    // The command is stored before the thread starts, so the thread finds it in place. Code 1
    // means success and goes through complete(); other codes are passed to fail().
    Finisher(IfCmd *command, int delayMs, int code) : m_command(command)
    {
        m_thread.reset(QThread::create([this, delayMs, code] {
            QThread::msleep(static_cast<unsigned long>(delayMs));
            if (code == 1)
                m_command->complete(true);
            else
                m_command->fail(code);
        }));
        m_thread->start();
    }
    // Waiting here keeps the members alive until the thread is done with them; destroying a
    // running QThread would abort the program.
    ~Finisher() { m_thread->wait(); }

private:
    QIfPtr<IfCmd> m_command;
    std::unique_ptr<QThread> m_thread;
};

QIfPtr<IfCmd> newCommand()
{
    return QIfPtr<IfCmd>(new QSetOutput);
}

class CmdDialogTest : public ::testing::Test
{
protected:
    RecordingLog log;
    ModalWatcher watcher;
};

TEST_F(CmdDialogTest, QuickCommandShowsNothingAndIsLogged)
{
    QIfPtr<IfCmd> command = newCommand();
    // The command ends before the default wait time is over, so the dialog must not appear at all.
    Finisher finisher(command, 50, 1);
    EXPECT_TRUE(QCmdDialog::runCommand(command, nullptr, &log, QCmdDialog::DefaultMessage));
    EXPECT_TRUE(watcher.dialogTitles.isEmpty());
    EXPECT_EQ(watcher.dialogsShown, 0);
    EXPECT_TRUE(watcher.boxTexts.isEmpty());
    EXPECT_EQ(log.texts(), QStringList{"Command 'SetOutput', result code is The operation "
                                       "completed successfully. "});
    EXPECT_EQ(command->resultCode(), 1);
}

TEST_F(CmdDialogTest, FailedCommandShowsErrorBoxOnlyWithCaption)
{
    // An empty caption suppresses the box, DefaultMessage shows the error text alone, and a
    // caption of the caller's own comes first on a separate line.
    const struct
    {
        QString caption;
        QStringList texts;
    } cases[] = {
        {QCmdDialog::DefaultMessage, {"Permission denied!\r\n( `SetOutput` )"}},
        {"Switching the output", {"Switching the output\r\nPermission denied!\r\n( `SetOutput` )"}},
        {QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ModalWatcher &boxes = watcher;
        boxes.boxTexts.clear();
        boxes.boxTitles.clear();
        RecordingLog lines;
        QIfPtr<IfCmd> command = newCommand();
        command->fail(4);
        EXPECT_FALSE(QCmdDialog::runCommand(command, nullptr, &lines, c.caption));
        EXPECT_EQ(boxes.boxTexts, c.texts);
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(boxes.boxTitles, QStringList{"Error !"});
        }
        EXPECT_EQ(boxes.dialogsShown, 0); // never the progress dialog
        EXPECT_EQ(lines.texts(),
                  QStringList{"Command 'SetOutput', result code is Permission denied! "});
    }
}

TEST_F(CmdDialogTest, SlowCommandShowsDialogUntilItFinishes)
{
    QIfPtr<IfCmd> command = newCommand();
    QIfPtr<IfCmd> other = newCommand();
    QCmdDialog dialog(nullptr, &log);
    // With 50 ms of waiting and a command that takes 400 ms, the dialog is up for about 350 ms,
    // ample for a 10 ms poll to find it.
    dialog.setWaitTime(50);
    bool secondRun = true;
    watcher.onDialog = [&](QCmdDialog *shown) {
        EXPECT_EQ(shown, &dialog);
        // This runs inside the outer run(). The nested call must be turned down without touching
        // its command, which is why other is still pending at the end.
        secondRun = dialog.run(other, QString()); // one command per dialog
    };
    Finisher finisher(command, 400, 1);
    EXPECT_TRUE(dialog.run(command, QCmdDialog::DefaultMessage));
    EXPECT_EQ(watcher.dialogTitles, QStringList{"SetOutput"});
    EXPECT_EQ(watcher.dialogsShown, 1);
    EXPECT_EQ(watcher.dialogLabels, QStringList{"Please wait..."});
    EXPECT_FALSE(secondRun);
    EXPECT_TRUE(other->isPending());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(watcher.boxTexts.isEmpty());
}

TEST_F(CmdDialogTest, CancelDuringTheRunCancelsTheCommand)
{
    // No Finisher here: the click on Cancel is what ends the command, with result code 3.
    QIfPtr<IfCmd> command = newCommand();
    QCmdDialog dialog(nullptr, &log);
    dialog.setWaitTime(20);
    watcher.onDialog = [](QCmdDialog *shown) {
        auto *cancel = shown->findChild<QPushButton *>();
        ASSERT_TRUE(cancel);
        EXPECT_EQ(cancel->text(), "Cancel");
        cancel->click();
    };
    EXPECT_FALSE(dialog.run(command, "Switching the output"));
    EXPECT_EQ(command->resultCode(), 3);
    EXPECT_EQ(watcher.boxTexts,
              QStringList{"Switching the output\r\nCommand execution was cancelled!\r\n"
                          "( `SetOutput` )"});
    EXPECT_EQ(log.texts(), QStringList{"Command 'SetOutput', result code is Command execution "
                                       "was cancelled! "});
    // The dialog takes the next command.
    QIfPtr<IfCmd> next = newCommand();
    // The command is complete before it is run, so nothing has to be waited for; success shows
    // that the cancelled run doesn't block later ones.
    next->complete(true);
    EXPECT_TRUE(dialog.run(next, QString()));
}

TEST_F(CmdDialogTest, DialogNeverShowsByItself)
{
    // The progress dialog's own timer would force it up behind a long-read
    // error box; only run() may show it.
    QCmdDialog dialog(nullptr, &log);
    for (QTimer *timer : dialog.findChildren<QTimer *>())
        EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(dialog.labelText(), "Please wait...");
    EXPECT_EQ(dialog.minimumDuration(), 0);
    // A range of 0 to 0 makes QProgressDialog show a busy indicator instead of a percentage.
    EXPECT_EQ(dialog.maximum(), 0);
}

TEST_F(CmdDialogTest, NullCommandFailsAtOnce)
{
    EXPECT_FALSE(QCmdDialog::runCommand(nullptr, nullptr, &log, QCmdDialog::DefaultMessage));
    // Without a command there is no name or result to report, so neither log nor box is used
    // although a caption is given.
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(watcher.boxTexts.isEmpty());
}

// An object proxy that completes every command at once.
class CompletingProxy : public QUnknownObject<IfObjectProxy>
{
public:
    bool isConnected() override { return true; }
    IfNotify *connectionNotify() override { return nullptr; }
    void sendCommand(IfMsgBase *item) override
    {
        ++sent;
        item->complete(true);
    }
    IfNotify *messageNotify() override { return nullptr; }
    int sent = 0;
};

// Registry with a single entry. Asking for its name forwards to the proxy's queryInterface();
// other names yield false and leave out unset.
class OneObjectManager : public QUnknownInterface<IfObjectManager>
{
public:
    QStringList objectNames() override { return {name}; }
    bool hasObject(const QString &n) override { return n == name; }
    bool registerObject(const QString &, IfUnknownObject *) override { return false; }
    bool queryObject(const QString &n, const GUID &iid, void **out) override
    {
        if (n != name)
            return false;
        return object->queryInterface(iid, out);
    }
    QString name;
    QIfPtr<CompletingProxy> object;
};

TEST_F(CmdDialogTest, ObjectCommandGoesToTheNamedObject)
{
    OneObjectManager objects;
    objects.name = "object.output.1";
    objects.object = new CompletingProxy;
    kivtest::FakeApp core({.objectManager = &objects});
    FakeKiv kiv;
    kiv.setCore(&core);
    kiv.setLog(&log);

    QIfPtr<IfCmd> command = newCommand();
    EXPECT_TRUE(QCmdDialog::runObjectCommand("object.output.1", command, nullptr, &kiv,
                                             QCmdDialog::DefaultMessage));
    EXPECT_EQ(objects.object->sent, 1);
    EXPECT_EQ(objects.object->refCount(), 1); // the proxy reference went back

    // The name below matches no entry, so the command isn't sent and stays pending. The caption
    // goes to the log, followed by the name that failed, and no box appears. texts[0] belongs to
    // the first command.
    QIfPtr<IfCmd> lost = newCommand();
    EXPECT_FALSE(QCmdDialog::runObjectCommand("object.output.2", lost, nullptr, &kiv,
                                              "Switching the output"));
    EXPECT_TRUE(lost->isPending());
    const QStringList texts = log.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1], "Switching the output");
    EXPECT_EQ(texts[2], "Can't create `object.output.2`");
    EXPECT_TRUE(watcher.boxTexts.isEmpty());
    EXPECT_TRUE(watcher.dialogTitles.isEmpty());
}

} // namespace
