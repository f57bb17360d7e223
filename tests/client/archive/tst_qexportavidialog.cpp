/*
 * Drives the AVI export dialog against a fake recorder object: a test sets up the client, presses
 * Ok or calls a slot, then reads back the command the fake recorded and the state of the widgets.
 * The fake answers inside sendCommand() unless told to hold progress polls, so most results can be
 * checked straight after the call. The end of an export comes as a message instead, and the tests
 * wait for it with the event loop running. Two fixtures share one setup and differ in how modal
 * windows are answered, by one blanket rule or by answers queued before the action that opens the
 * window.
 */
#include "client/archive/qexportavidialog.h"

#include "core/app/qcoretimeutils.h"
#include "core/objects/ifobjectproxy.h"
#include "tests/client/archive/archiveuifixture.h"
#include "tests/client/layouts/modaldriver.h"
#include "tests/client/widgettest.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using archivetest::ArchiveUi;
using archivetest::ModalCloser;

namespace {

// Milliseconds since the epoch, the unit of the stream and map ranges and of the start and end
// times in the export request.
constexpr qint64 ExportT = 1700000000000LL;
constexpr qint64 ExportHourMs = 3600000;

// The recorder plug-in's export object: answers the start and progress
// commands as told and records what it was sent.
class FakeExporter : public QUnknownObject<IfObjectProxy>
{
public:
    bool isConnected() override { return true; }
    IfNotify *connectionNotify() override { return &m_connection; }
    IfNotify *messageNotify() override { return &m_messages; }
    // The type name is recorded before any branch, so a command that fits neither, such as the
    // cancel, still shows up in received. Such a command gets no answer here.
    void sendCommand(IfMsgBase *item) override
    {
        received.append(QString::fromLatin1(item->typeName()));
        if (const auto start = QIfPtr<IfTarnExportAviStart>::query(item)) {
            // Copied by value, so that a test can read the request after the command object is
            // gone. A later start overwrites it.
            request = *static_cast<QTarnExportAviStartRequest *>(start->request());
            start->complete(startSucceeds);
        } else if (const auto poll = QIfPtr<IfTarnExportAviProgress>::query(item)) {
            // A held poll returns without complete(). The pointer in the list keeps it alive until
            // answerHeldPoll() takes it out.
            if (holdPolls) {
                held.append(poll);
                return;
            }
            // The value is written before complete() and even when the poll is about to fail. A
            // test can so tell a dialog that ignores failed answers from one that got no number.
            static_cast<QTarnExportAviProgressResponse *>(poll->response())->progress = progress;
            poll->complete(progressSucceeds);
        }
    }

    // Answers the oldest held progress poll, as a slow recorder does.
    void answerHeldPoll(int value)
    {
        // Needs at least one held poll, as takeFirst() must not be called on an empty list. The
        // local pointer keeps the poll alive once it has left the list.
        const QIfPtr<IfTarnExportAviProgress> poll = held.takeFirst();
        static_cast<QTarnExportAviProgressResponse *>(poll->response())->progress = value;
        poll->complete(true);
    }

    // Sends a message to the clients, as the plug-in does at the end.
    void tell(IfIoManager *io, const GUID &iid, const QString &text = QString())
    {
        IfMsgBase *raw = nullptr;
        // A failed ASSERT leaves only this function, not the test that called it.
        ASSERT_TRUE(io->create(iid, &raw));
        const QIfPtr<IfMsgBase> item = QIfPtr<IfMsgBase>::adopt(raw);
        // Only the finished message carries the text. For another iid the query gives null, text
        // is ignored and the message goes out as created.
        if (const auto finished = QIfPtr<IfTarnExportAviFinished>::query(item.get()))
            static_cast<QTarnExportAviFinishedData *>(finished->data())->message = text;
        m_messages.notify(item.get(), 0);
    }

    // Type names in the order of sending. Tests that loop over cases clear the list themselves,
    // because one exporter serves all the dialogs of a test.
    QStringList received;
    QTarnExportAviStartRequest request;
    // The two success flags are read when a command arrives, so they must be set before the dialog
    // is made to send it.
    bool startSucceeds = true;
    bool progressSucceeds = true;
    int progress = 0;
    bool holdPolls = false; // progress polls wait for answerHeldPoll
    QList<QIfPtr<IfTarnExportAviProgress>> held;

private:
    QNotify m_connection;
    QNotify m_messages;
};

// Common ground of both dialog fixtures: one recorder with an export object, its camera 2 as the
// current channel, and a shown range of one hour inside a much longer recorded one. Tests that
// need other values change them before they make the dialog.
class ExportAviFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ids = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 3);
        // The name of camera 2, the one picked through ids[2] below. With the recorder's own name
        // it gives the "Rec A: Gate" that the dialog shows.
        ui.recorders[0]->setObjectName(QStringLiteral("video"), 2, QStringLiteral("Gate"));
        exporter = new FakeExporter;
        // The object name ends in the recorder's name. A camera of "tarn.002", for which nothing
        // is registered, therefore has no exporter.
        ui.objects.registerObject(QStringLiteral("object.tarnAviExport.0..tarn.001"), exporter);
        ui.current.setVideoChannel(ids[2]);
        ui.streams[0]->setRange(ExportT - 100 * ExportHourMs, ExportT + 100 * ExportHourMs); // the recorded range
        ui.player(0)->setMapRange(ExportT, ExportT + ExportHourMs); // the range shown
    }

    // Gives a new dialog on each call, while the exporter and the client behind it stay the same.
    // The caller owns the dialog, and as a local of the test it is gone before ui is.
    std::unique_ptr<QExportAviDialog> make()
    {
        return std::make_unique<QExportAviDialog>(&ui.kiv, ui.player(0));
    }

    ArchiveUi ui;
    QStringList ids;
    FakeExporter *exporter = nullptr; // held by the object manager
};

// Every message box is accepted, every other dialog rejected.
class ExportAviDialogTest : public ExportAviFixture
{
protected:
    // Collects the titles and texts of what it closes. Comparing a whole list with one entry thus
    // also proves that a single box was shown.
    ModalCloser modals;
};

// The dialog shown as a person sees it, the questions answered one by one.
class ExportAviReplaceTest : public ExportAviFixture
{
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on a usable
    // folder.
    void SetUp() override
    {
        ExportAviFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
    }

    // Opening for writing empties a file that is already there. The default content is what a test
    // later looks for to see that the file was left alone.
    void writeFile(const QString &name, const QByteArray &content = "precious")
    {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened reads as empty, so a comparison with "precious" fails for a
    // missing file just as for an overwritten one.
    QByteArray contentOf(const QString &name)
    {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // show() returns at once, unlike exec(), so the test keeps control. The text is set afterwards
    // and replaces the name the dialog proposed.
    std::unique_ptr<QExportAviDialog> show(const QString &typed)
    {
        auto dialog = make();
        dialog->show();
        dialog->fileNameLineEdit()->setText(typed);
        return dialog;
    }

    // click() runs the whole Ok handling before it returns, including any message box it opens.
    // The answer must therefore be queued with answers.then() first, or nobody is there to give
    // it.
    static void pressOk(QExportAviDialog *dialog)
    {
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    }

    QTemporaryDir folder;
    // then() queues the answer for one window and seen lists the texts of the windows in order.
    // The tests compare seen with the exact list they expect and end by checking that unexpected
    // is empty.
    layoutview::ModalDriver answers;
};

TEST_F(ExportAviDialogTest, ProposesTheShownRangeAFileAtHomeAndNamesTheCamera)
{
    const auto dialog = make();
    EXPECT_EQ(dialog->windowTitle(), "Export AVI");
    EXPECT_EQ(dialog->beginAtDateTimeEdit()->dateTime().toMSecsSinceEpoch(), ExportT);
    EXPECT_EQ(dialog->finishAtDateTimeEdit()->dateTime().toMSecsSinceEpoch(), ExportT + ExportHourMs);
    EXPECT_EQ(dialog->fileNameLineEdit()->text(), QDir::homePath() + "/video.avi");
    EXPECT_EQ(dialog->framerateComboBox()->currentText(), "25");
    EXPECT_EQ(dialog->framerateComboBox()->count(), 2);
    EXPECT_EQ(dialog->cameraLineEdit()->text(), "Rec A: Gate");
    EXPECT_TRUE(dialog->cameraLineEdit()->isReadOnly());
    EXPECT_EQ(dialog->camera(), 2);
    EXPECT_EQ(dialog->exporter(), exporter);
    // isHidden() and not isVisible(): the dialog itself is never shown in this test, so
    // isVisible() would be false for every child and prove nothing.
    EXPECT_TRUE(dialog->progressBar()->isHidden());
}

TEST_F(ExportAviDialogTest, OkSendsTheStartCommandAndShowsTheProgress)
{
    // One typed name and frame rate, with the request they must lead to.
    // "/data/clips/my.video.avi" splits into the folder "/data/clips" and the base "my.video", and
    // a name without a folder gives the path ".".
    struct Case
    {
        QString file;
        int fpsIndex;
        QString path;
        QString baseName;
        int fps;
    };
    // The typed name is kept whole; only an ".avi" at its end (in any case)
    // is taken off, the recorder plug-in adds it.
    const Case cases[] = {
        {"/data/clips/my.video.avi", 0, "/data/clips", "my.video", 25},
        {"video.avi", 1, ".", "video", 30},
        {"/data/clips/Gate 12.30", 0, "/data/clips", "Gate 12.30", 25},
        {"/data/clips/CLIP.AVI", 0, "/data/clips", "CLIP", 25},
        {"/data/clips/notes.txt", 0, "/data/clips", "notes.txt", 25},
        {"/data/clips/clip.avi.old", 0, "/data/clips", "clip.avi.old", 25},
    };
    // Each case gets its own dialog, since Ok is disabled and the parameters are hidden once an
    // export has started.
    for (const Case &c : cases) {
        const auto dialog = make();
        dialog->fileNameLineEdit()->setText(c.file);
        dialog->framerateComboBox()->setCurrentIndex(c.fpsIndex);
        dialog->accept();
        EXPECT_EQ(exporter->request.camera, 2);
        EXPECT_EQ(exporter->request.path, c.path);
        EXPECT_EQ(exporter->request.baseName, c.baseName);
        // Index 0 of the box stands for 25 frames per second and index 1 for 30, so the request
        // must carry the number and not the index.
        EXPECT_EQ(exporter->request.fps, c.fps);
        EXPECT_EQ(exporter->request.startTime, ExportT);
        EXPECT_EQ(exporter->request.endTime, ExportT + ExportHourMs);
        EXPECT_TRUE(dialog->isExporting());
        EXPECT_EQ(dialog->result(), 0); // still open
        EXPECT_TRUE(dialog->paramsWidget()->isHidden());
        EXPECT_FALSE(dialog->progressBar()->isHidden());
        EXPECT_FALSE(dialog->buttonBox()->button(QDialogButtonBox::Ok)->isEnabled());
    }
}

TEST_F(ExportAviDialogTest, ProgressPollsUpdateTheBarOnlyWhenTheyAnswer)
{
    const auto dialog = make();
    dialog->accept();
    exporter->progress = 42;
    dialog->pollProgress();
    EXPECT_EQ(dialog->progressBar()->value(), 42);
    exporter->progress = 60;
    // The fake still writes 60 into the response but completes the poll as failed, so the bar has
    // to stay at 42.
    exporter->progressSucceeds = false;
    dialog->pollProgress();
    EXPECT_EQ(dialog->progressBar()->value(), 42);
    // Both polls went out. The bar kept its value because the second answer failed, not because no
    // poll was sent.
    EXPECT_EQ(exporter->received.count("TarnExportAviProgress"), 2);
}

TEST_F(ExportAviDialogTest, AProgressPollDoesNotWaitForItsAnswer)
{
    const auto dialog = make();
    dialog->accept();
    // Set after accept(), which needs its start command answered. From here on polls stay open
    // until the test answers them.
    exporter->holdPolls = true;
    dialog->pollProgress(); // returns with the poll still out
    ASSERT_EQ(exporter->held.size(), 1);
    EXPECT_EQ(dialog->progressBar()->value(), 0);
    // One poll at a time while the recorder has not answered.
    dialog->pollProgress();
    EXPECT_EQ(exporter->held.size(), 1);

    // Takes the only held poll off the list, which is then empty. The single entry found after the
    // next pollProgress() is therefore a new poll, the second one sent.
    exporter->answerHeldPoll(37);
    EXPECT_TRUE(kivtest::waitUntil([&] { return dialog->progressBar()->value() == 37; }, 10000));
    dialog->pollProgress();
    EXPECT_EQ(exporter->held.size(), 1);

    // A poll left unanswered for the wait limit gives way to a new one.
    for (unsigned waited = 0; waited < QExportAviDialog::ProgressWaitMs;
         waited += QExportAviDialog::ProgressPollMs)
        dialog->pollProgress();
    // Time is counted in calls here: each pollProgress() stands for one period of ProgressPollMs,
    // so the limit is reached without really waiting. The list holds the poll given up and its
    // replacement.
    EXPECT_EQ(exporter->held.size(), 2);
    // Three in all: the one answered with 37, the one given up and the one that replaced it. The
    // calls in between sent nothing.
    EXPECT_EQ(exporter->received.count("TarnExportAviProgress"), 3);
    exporter->answerHeldPoll(50); // the dropped one: too late to count
    exporter->answerHeldPoll(55);
    EXPECT_TRUE(kivtest::waitUntil([&] { return dialog->progressBar()->value() == 55; }, 10000));
}

TEST_F(ExportAviDialogTest, CancelClosesAtOnceBeforeOkAndOnlyAsksTheRecorderDuringExport)
{
    {
        const auto dialog = make();
        // Before Ok there is no export to stop, so the dialog closes without a word to the
        // recorder.
        dialog->reject();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(exporter->received.isEmpty());
    }
    const auto dialog = make();
    dialog->accept();
    // During an export reject() only passes the wish on. The fake does not answer the cancel, and
    // the dialog must neither wait for that nor close by itself.
    dialog->reject();
    EXPECT_EQ(exporter->received.last(), "TarnExportAviCancel");
    EXPECT_EQ(dialog->result(), 0); // open until the recorder says it finished

    exporter->tell(&ui.io, IfTarnExportAviProgress::IID); // another message: ignored
    // Nothing is expected to happen, so there is no condition to wait for. The loop runs for a
    // fixed 50 ms to give a wrongly handled message the chance to close the dialog.
    kivtest::pumpFor(50);
    EXPECT_EQ(dialog->result(), 0);

    exporter->tell(&ui.io, IfTarnExportAviFinished::IID, QStringLiteral("Export canceled"));
    // The dialog ends as Accepted even for a canceled export. The result says that the recorder
    // finished, and only the message text says how.
    ASSERT_TRUE(kivtest::waitUntil([&] { return dialog->result() == QDialog::Accepted; }, 3000));
    EXPECT_EQ(modals.titles, QStringList {"Export finished"});
    EXPECT_EQ(modals.texts, QStringList {"Export canceled"});
}

TEST_F(ExportAviDialogTest, AFailedStartIsReportedAndCloses)
{
    // The start command is completed with false inside accept(), so the box has been shown and the
    // dialog closed by the time accept() returns.
    exporter->startSucceeds = false;
    const auto dialog = make();
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isExporting());
    EXPECT_EQ(modals.titles, QStringList {"Error !"});
}

TEST_F(ExportAviDialogTest, ACameraWithoutAnExportObjectIsReportedOnOk)
{
    const QStringList other
        = ui.addRecorder(QStringLiteral("tarn.002"), QStringLiteral("Rec B"), 1);
    // The channel is switched before make(), so that the dialog is built for a camera whose
    // recorder has no export object.
    ui.current.setVideoChannel(other[0]);
    const auto dialog = make();
    EXPECT_EQ(dialog->exporter(), nullptr);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(modals.titles, QStringList {"Error !"});
    // exporter() is null here, and the call must simply return.
    dialog->pollProgress(); // nothing to ask
}

TEST_F(ExportAviDialogTest, ACancelledFileChooserKeepsTheName)
{
    const auto dialog = make();
    dialog->fileNameLineEdit()->setText(QStringLiteral("/tmp/keep.avi"));
    // Called by name through the meta-object, so it has to remain a slot or invokable method with
    // exactly this name. The call is direct, as both sides live on one thread, and returns once
    // the chooser is closed.
    QMetaObject::invokeMethod(dialog.get(), "getSaveFileName");
    EXPECT_EQ(dialog->fileNameLineEdit()->text(), "/tmp/keep.avi");
    // Proves that a window really opened and was turned down. Without this an unchanged name could
    // also mean that the call did nothing.
    EXPECT_FALSE(modals.titles.isEmpty());
}

// Finish's lower limit follows Begin as a person edits Begin, so that no
// step on Finish (nor on Begin) gives a range that ends before it begins.
TEST_F(ExportAviReplaceTest, FinishCannotBeSteppedBeforeBegin)
{
    // Begin and Finish lie 14 days apart in one month, so that Begin can be moved by days without
    // passing Finish.
    const QDateTime begin(QDate(2023, 12, 1), QTime(10, 0));
    const QDateTime finish(QDate(2023, 12, 15), QTime(10, 0));
    // The range shown by the player becomes the dialog's range, so it has to be set before show()
    // makes the dialog.
    ui.player(0)->setMapRange(begin.toMSecsSinceEpoch(), finish.toMSecsSinceEpoch());
    const auto dialog = show(folder.filePath("clip.avi"));
    QDateTimeEdit *beginEdit = dialog->beginAtDateTimeEdit();
    QDateTimeEdit *finishEdit = dialog->finishAtDateTimeEdit();

    beginEdit->setFocus();
    beginEdit->setCurrentSection(QDateTimeEdit::DaySection);
    for (int day = 1; day < 14; ++day)
        widgettest::pressKey(beginEdit, Qt::Key_Up);
    // Thirteen steps lead from day 1 to day 14, one day short of Finish. If the keys had no
    // effect, the checks below would pass without testing anything, hence the ASSERT.
    ASSERT_EQ(beginEdit->dateTime(), QDateTime(QDate(2023, 12, 14), QTime(10, 0)));

    finishEdit->setFocus();
    finishEdit->setCurrentSection(QDateTimeEdit::MonthSection);
    // One month down from 15 December would be 15 November, before Begin at 14 December. The lower
    // limit has to prevent that.
    widgettest::pressKey(finishEdit, Qt::Key_Down);
    EXPECT_GE(finishEdit->dateTime(), beginEdit->dateTime());

    // Begin stepped past Finish takes Finish along.
    beginEdit->setFocus();
    beginEdit->setCurrentSection(QDateTimeEdit::MonthSection);
    widgettest::pressKey(beginEdit, Qt::Key_Up);
    EXPECT_GE(finishEdit->dateTime(), beginEdit->dateTime());
}

// A range that does not end after it begins is refused in words; the dialog
// stays as it was, with what was typed, and asks the recorder nothing.
TEST_F(ExportAviReplaceTest, OkRefusesARangeThatDoesNotEndAfterItBegins)
{
    struct Case
    {
        const char *what;
        QDateTimeEdit::Section section;
        bool onBegin; // else on Finish
        int key;
    };
    const Case cases[] = {
        {"Finish stepped down to Begin", QDateTimeEdit::HourSection, false, Qt::Key_Down},
        {"Begin stepped past Finish", QDateTimeEdit::DaySection, true, Qt::Key_Up},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The extra dot in the name shows that a refusal hands back the text exactly as typed, not
        // a version rebuilt from base name and suffix.
        const QString typed = folder.filePath("clip.part1.avi");
        const auto dialog = show(typed);
        QDateTimeEdit *edit = c.onBegin ? dialog->beginAtDateTimeEdit()
                                        : dialog->finishAtDateTimeEdit();
        edit->setFocus();
        edit->setCurrentSection(c.section);
        widgettest::pressKey(edit, c.key);
        widgettest::pressKey(edit, c.key);
        QDateTimeEdit *beginEdit = dialog->beginAtDateTimeEdit();
        // Read after the key presses: the refusal must keep the range the user made, not go back
        // to the one first proposed.
        const QDateTime beginShown = beginEdit->dateTime();
        exporter->received.clear();

        answers.seen.clear();
        answers.then(layoutview::ModalDriver::clickButton(QMessageBox::Ok));
        pressOk(dialog.get());
        // The text asks for "later", so a range of zero length is refused as well. One entry in
        // the list means one box.
        EXPECT_EQ(answers.seen, QStringList{"\"Finish at\" must be later than \"Begin at\"."});
        EXPECT_TRUE(exporter->received.isEmpty());
        EXPECT_FALSE(dialog->isExporting());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), 0);
        EXPECT_FALSE(dialog->paramsWidget()->isHidden());
        EXPECT_EQ(dialog->fileNameLineEdit()->text(), typed);
        EXPECT_EQ(beginEdit->dateTime(), beginShown);
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// A file name without a name part is refused in words, before anything is
// sent, and the dialog keeps what was typed.
TEST_F(ExportAviReplaceTest, OkRefusesAFileNameWithoutAName)
{
    // Nothing at all, only blanks, a folder without a file, and a bare suffix: ".avi" has nothing
    // left in front once the suffix is taken off.
    const QString names[] = {QString(), QStringLiteral("   "), folder.path() + QStringLiteral("/"),
                             folder.filePath(QStringLiteral(".avi"))};
    for (const QString &typed : names) {
        SCOPED_TRACE(typed.toStdString());
        const auto dialog = show(typed);
        exporter->received.clear();
        answers.seen.clear();
        answers.then(layoutview::ModalDriver::clickButton(QMessageBox::Ok));
        pressOk(dialog.get());
        EXPECT_EQ(answers.seen, QStringList{"Enter the name of the file to write."});
        EXPECT_TRUE(exporter->received.isEmpty());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isExporting());
        // The blanks must come back untrimmed. For the first case a null QString compares equal to
        // an empty one.
        EXPECT_EQ(dialog->fileNameLineEdit()->text(), typed);
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// The finish box tells a success as information; whatever else ends the
// export is a warning.
TEST_F(ExportAviReplaceTest, TheFinishBoxShowsSuccessAsInformation)
{
    struct Case
    {
        QString message;
        QMessageBox::Icon icon;
    };
    // The cases differ only in the message text, so the icon has to follow from it. A success with
    // a sentence added still counts as one, while an incomplete file is a warning although
    // something was written.
    const Case cases[] = {
        {"Export success", QMessageBox::Information},
        // Short of the range's end where the recordings end.
        {"Export success. The recordings end at 2026-12-15 14:20:05.", QMessageBox::Information},
        {"Archive read error!", QMessageBox::Warning},
        {"Archive read error: the export is incomplete. The file ends at 2026-12-15 14:20:05.",
         QMessageBox::Warning},
        {"Export canceled", QMessageBox::Warning},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto dialog = show(folder.filePath("clip.avi"));
        // No question about replacing comes up, because the fake writes no file and the folder
        // stays empty over all cases. The answer queued below is thus free for the finish box.
        pressOk(dialog.get());
        ASSERT_TRUE(dialog->isExporting());
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The answer runs later, when the box opens, and writes to this iteration's locals by
        // reference. The wait below keeps them in scope until then.
        answers.then([&](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Clicked last, after title, text and icon are read, because the click closes the box.
            box->button(QMessageBox::Ok)->click();
        });
        exporter->tell(&ui.io, IfTarnExportAviFinished::IID, c.message);
        ASSERT_TRUE(
            kivtest::waitUntil([&] { return dialog->result() == QDialog::Accepted; }, 3000));
        EXPECT_EQ(title, "Export finished");
        EXPECT_EQ(text, c.message);
        EXPECT_EQ(icon, c.icon);
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// Ok asks before the export replaces a file of that name; No keeps the
// dialog as it was, with what was typed, and touches nothing; Yes goes on.
TEST_F(ExportAviReplaceTest, OkAsksBeforeReplacingAFileNoKeepsTheDialogYesExports)
{
    writeFile("clip.avi");
    const QString typed = folder.filePath("clip.avi");
    const auto dialog = show(typed);

    answers.then(layoutview::ModalDriver::clickButton(QMessageBox::No));
    pressOk(dialog.get());
    // The question names the file without its folder.
    EXPECT_EQ(answers.seen, QStringList{"clip.avi already exists.\nDo you want to replace it?"});
    EXPECT_TRUE(exporter->received.isEmpty());
    EXPECT_FALSE(dialog->isExporting());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(dialog->fileNameLineEdit()->text(), typed);
    EXPECT_FALSE(dialog->paramsWidget()->isHidden());
    EXPECT_EQ(contentOf("clip.avi"), "precious");

    answers.then(layoutview::ModalDriver::clickButton(QMessageBox::Yes));
    pressOk(dialog.get());
    // The list is not cleared between the two presses, so it counts the question of the refused
    // attempt and that of the accepted one.
    EXPECT_EQ(answers.seen.size(), 2);
    // Ok was pressed twice but one start was sent: the No stopped the first attempt before any
    // command.
    EXPECT_EQ(exporter->received, QStringList{"TarnExportAviStart"});
    EXPECT_EQ(exporter->request.baseName, "clip");
    EXPECT_TRUE(dialog->isExporting());
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// The question names the files the export would write: "base.avi" and the
// parts "base_01.avi", ... of a large export, where base is the typed name
// without its last suffix.
TEST_F(ExportAviReplaceTest, TheQuestionComesForTheFilesTheExportWrites)
{
    // The files in the folder, the typed name and what must follow. With a question set, the test
    // answers No and nothing is exported, so baseName is left empty there.
    struct Case
    {
        const char *what;
        QStringList present;
        QString typed;
        QString question; // empty: none
        QString baseName;
    };
    // For "big.avi" the base is "big", so big_01.avi and big_02.avi count as its parts even though
    // big.avi does not exist. For "other.avi" neither other_1.avi nor other_x.avi counts, as a
    // part has two digits after the underscore.
    const Case cases[] = {
        {"parts", {"big_01.avi", "big_02.avi"}, "big.avi",
         "2 files of this export already exist: big_01.avi, big_02.avi.\n"
         "Do you want to replace them?", {}},
        {"name with dots", {"clip.avi", "clip.part1.avi"}, "clip.part1.avi",
         "clip.part1.avi already exists.\nDo you want to replace it?", {}},
        {"same name up to a dot", {"clip.avi"}, "clip.other.avi", {}, "clip.other"},
        {"other names", {"other.mp4", "otherwise.avi", "other_x.avi", "other_1.avi"}, "other.avi",
         {}, "other"},
        // Typed without ".avi": the whole name, dots included, gets it.
        {"dotted name without the suffix", {"Gate 12.avi", "Gate 12.30.avi"}, "Gate 12.30",
         "Gate 12.30.avi already exists.\nDo you want to replace it?", {}},
        {"dotted name without the suffix, new", {"Gate 12.avi"}, "Gate 12.45", {}, "Gate 12.45"},
        {"suffix in capitals", {"Yard.avi"}, "Yard.AVI",
         "Yard.avi already exists.\nDo you want to replace it?", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Files of earlier cases stay in the folder, which is shared by the whole test. A new case
        // must use names that do not clash with those above it.
        for (const QString &name : c.present)
            writeFile(name);
        answers.seen.clear();
        exporter->received.clear();
        // Queued only when a question is due. An answer left over would be taken by a window of a
        // later case.
        if (!c.question.isEmpty())
            answers.then(layoutview::ModalDriver::clickButton(QMessageBox::No));
        const auto dialog = show(folder.filePath(c.typed));
        pressOk(dialog.get());
        EXPECT_EQ(answers.seen, c.question.isEmpty() ? QStringList{} : QStringList{c.question});
        EXPECT_EQ(dialog->isExporting(), c.question.isEmpty());
        // Without an export the request still holds the values of an earlier case, so it is
        // compared only after a start.
        if (dialog->isExporting()) {
            EXPECT_EQ(exporter->request.baseName, c.baseName);
        }
    }
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

// A file chosen with the file chooser, which asked about replacing it
// already, is not asked about a second time; another name typed is.
TEST_F(ExportAviReplaceTest, AFileConfirmedInTheChooserIsNotAskedAgain)
{
    writeFile("chosen.avi");
    writeFile("typed.avi");
    const auto dialog = show(folder.filePath("video.avi"));
    // The first of two queued answers: this one picks the file in the chooser, the next says Yes
    // to the chooser's own question about replacing it.
    answers.then([&](QWidget *window) {
        auto *chooser = qobject_cast<QFileDialog *>(window);
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(folder.filePath("chosen.avi"));
        auto *buttons = chooser->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        // Clicked once this answer is done, so that the chooser's own
        // question gets its answer too.
        QTimer::singleShot(0, buttons->button(QDialogButtonBox::Save), &QAbstractButton::click);
    });
    answers.then(layoutview::ModalDriver::clickButton(QMessageBox::Yes));
    // Returns only when the chooser and its question are both closed, so both answers have to be
    // queued before the click.
    dialog->saveFileButton()->click();
    // One entry for the chooser and one for its question. The ASSERT also guards the access to
    // seen[1].
    ASSERT_EQ(answers.seen.size(), 2);
    EXPECT_TRUE(answers.seen[1].contains("already exists")) << answers.seen[1].toStdString();
    EXPECT_EQ(dialog->fileNameLineEdit()->text(), folder.filePath("chosen.avi"));

    dialog->fileNameLineEdit()->setText(folder.filePath("typed.avi"));
    answers.then(layoutview::ModalDriver::clickButton(QMessageBox::No));
    pressOk(dialog.get());
    EXPECT_EQ(answers.seen.size(), 3);
    EXPECT_FALSE(dialog->isExporting());

    // The consent belongs to the file name and outlasts the other name typed in between. No answer
    // is queued, and the count staying at 3 shows that nothing was asked.
    dialog->fileNameLineEdit()->setText(folder.filePath("chosen.avi"));
    pressOk(dialog.get());
    EXPECT_EQ(answers.seen.size(), 3);
    EXPECT_TRUE(dialog->isExporting());
    EXPECT_TRUE(answers.unexpected.isEmpty());
}

} // namespace
