#include "client/archive/qexportavidialog.h"

#include "core/app/qcoretimeutils.h"
#include "core/objects/ifobjectproxy.h"
#include "tests/client/archive/archiveuifixture.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

using archivetest::ArchiveUi;
using archivetest::ModalCloser;

namespace {

constexpr qint64 T = 1700000000000LL;
constexpr qint64 HourMs = 3600000;

// The recorder plug-in's export object: answers the start and progress
// commands as told and records what it was sent.
class FakeExporter : public QUnknownObject<IfObjectProxy>
{
public:
    bool isConnected() override { return true; }
    IfNotify *connectionNotify() override { return &m_connection; }
    IfNotify *messageNotify() override { return &m_messages; }
    void sendCommand(IfMsgBase *item) override
    {
        received.append(QString::fromLatin1(item->typeName()));
        if (const auto start = QIfPtr<IfTarnExportAviStart>::query(item)) {
            request = *static_cast<QTarnExportAviStartRequest *>(start->request());
            start->complete(startSucceeds);
        } else if (const auto poll = QIfPtr<IfTarnExportAviProgress>::query(item)) {
            if (holdPolls) {
                held.append(poll);
                return;
            }
            static_cast<QTarnExportAviProgressResponse *>(poll->response())->progress = progress;
            poll->complete(progressSucceeds);
        }
    }

    // Answers the oldest held progress poll, as a slow recorder does.
    void answerHeldPoll(int value)
    {
        const QIfPtr<IfTarnExportAviProgress> poll = held.takeFirst();
        static_cast<QTarnExportAviProgressResponse *>(poll->response())->progress = value;
        poll->complete(true);
    }

    // Sends a message to the clients, as the plug-in does at the end.
    void tell(IfIoManager *io, const GUID &iid, const QString &text = QString())
    {
        IfMsgBase *raw = nullptr;
        ASSERT_TRUE(io->create(iid, &raw));
        const QIfPtr<IfMsgBase> item = QIfPtr<IfMsgBase>::adopt(raw);
        if (const auto finished = QIfPtr<IfTarnExportAviFinished>::query(item.get()))
            static_cast<QTarnExportAviFinishedData *>(finished->data())->message = text;
        m_messages.notify(item.get(), 0);
    }

    QStringList received;
    QTarnExportAviStartRequest request;
    bool startSucceeds = true;
    bool progressSucceeds = true;
    int progress = 0;
    bool holdPolls = false; // progress polls wait for answerHeldPoll
    QList<QIfPtr<IfTarnExportAviProgress>> held;

private:
    QNotify m_connection;
    QNotify m_messages;
};

class ExportAviDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ids = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 3);
        ui.recorders[0]->setObjectName(QStringLiteral("video"), 2, QStringLiteral("Gate"));
        exporter = new FakeExporter;
        ui.objects.registerObject(QStringLiteral("object.tarnAviExport.0..tarn.001"), exporter);
        ui.current.setVideoChannel(ids[2]);
        ui.streams[0]->setRange(T - 100 * HourMs, T + 100 * HourMs); // the recorded range
        ui.player(0)->setMapRange(T, T + HourMs); // the range shown
    }

    std::unique_ptr<QExportAviDialog> make()
    {
        return std::make_unique<QExportAviDialog>(&ui.kiv, ui.player(0));
    }

    ArchiveUi ui;
    QStringList ids;
    FakeExporter *exporter = nullptr; // held by the object manager
    ModalCloser modals;
};

TEST_F(ExportAviDialogTest, ProposesTheShownRangeAFileAtHomeAndNamesTheCamera)
{
    const auto dialog = make();
    EXPECT_EQ(dialog->windowTitle(), "Export AVI");
    EXPECT_EQ(dialog->beginAtDateTimeEdit()->dateTime().toMSecsSinceEpoch(), T);
    EXPECT_EQ(dialog->finishAtDateTimeEdit()->dateTime().toMSecsSinceEpoch(), T + HourMs);
    EXPECT_EQ(dialog->fileNameLineEdit()->text(), QDir::homePath() + "/video.avi");
    EXPECT_EQ(dialog->framerateComboBox()->currentText(), "25");
    EXPECT_EQ(dialog->framerateComboBox()->count(), 2);
    EXPECT_EQ(dialog->cameraLineEdit()->text(), "Rec A: Gate");
    EXPECT_TRUE(dialog->cameraLineEdit()->isReadOnly());
    EXPECT_EQ(dialog->camera(), 2);
    EXPECT_EQ(dialog->exporter(), exporter);
    EXPECT_TRUE(dialog->progressBar()->isHidden());
}

TEST_F(ExportAviDialogTest, OkSendsTheStartCommandAndShowsTheProgress)
{
    struct Case
    {
        QString file;
        int fpsIndex;
        QString path;
        QString baseName;
        int fps;
    };
    const Case cases[] = {
        {"/data/clips/my.video.avi", 0, "/data/clips", "my", 25},
        {"video.avi", 1, ".", "video", 30},
    };
    for (const Case &c : cases) {
        const auto dialog = make();
        dialog->fileNameLineEdit()->setText(c.file);
        dialog->framerateComboBox()->setCurrentIndex(c.fpsIndex);
        dialog->accept();
        EXPECT_EQ(exporter->request.camera, 2);
        EXPECT_EQ(exporter->request.path, c.path);
        EXPECT_EQ(exporter->request.baseName, c.baseName);
        EXPECT_EQ(exporter->request.fps, c.fps);
        EXPECT_EQ(exporter->request.startTime, T);
        EXPECT_EQ(exporter->request.endTime, T + HourMs);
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
    exporter->progressSucceeds = false;
    dialog->pollProgress();
    EXPECT_EQ(dialog->progressBar()->value(), 42);
    EXPECT_EQ(exporter->received.count("TarnExportAviProgress"), 2);
}

TEST_F(ExportAviDialogTest, AProgressPollDoesNotWaitForItsAnswer)
{
    const auto dialog = make();
    dialog->accept();
    exporter->holdPolls = true;
    dialog->pollProgress(); // returns with the poll still out
    ASSERT_EQ(exporter->held.size(), 1);
    EXPECT_EQ(dialog->progressBar()->value(), 0);
    // One poll at a time while the recorder has not answered.
    dialog->pollProgress();
    EXPECT_EQ(exporter->held.size(), 1);

    exporter->answerHeldPoll(37);
    EXPECT_TRUE(kivtest::waitUntil([&] { return dialog->progressBar()->value() == 37; }, 10000));
    dialog->pollProgress();
    EXPECT_EQ(exporter->held.size(), 1);

    // A poll left unanswered for the wait limit gives way to a new one.
    for (unsigned waited = 0; waited < QExportAviDialog::ProgressWaitMs;
         waited += QExportAviDialog::ProgressPollMs)
        dialog->pollProgress();
    EXPECT_EQ(exporter->held.size(), 2);
    EXPECT_EQ(exporter->received.count("TarnExportAviProgress"), 3);
    exporter->answerHeldPoll(50); // the dropped one: too late to count
    exporter->answerHeldPoll(55);
    EXPECT_TRUE(kivtest::waitUntil([&] { return dialog->progressBar()->value() == 55; }, 10000));
}

TEST_F(ExportAviDialogTest, CancelClosesAtOnceBeforeOkAndOnlyAsksTheRecorderDuringExport)
{
    {
        const auto dialog = make();
        dialog->reject();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(exporter->received.isEmpty());
    }
    const auto dialog = make();
    dialog->accept();
    dialog->reject();
    EXPECT_EQ(exporter->received.last(), "TarnExportAviCancel");
    EXPECT_EQ(dialog->result(), 0); // open until the recorder says it finished

    exporter->tell(&ui.io, IfTarnExportAviProgress::IID); // another message: ignored
    kivtest::pumpFor(50);
    EXPECT_EQ(dialog->result(), 0);

    exporter->tell(&ui.io, IfTarnExportAviFinished::IID, QStringLiteral("Export canceled"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return dialog->result() == QDialog::Accepted; }, 3000));
    EXPECT_EQ(modals.titles, QStringList {"Export finished"});
    EXPECT_EQ(modals.texts, QStringList {"Export canceled"});
}

TEST_F(ExportAviDialogTest, AFailedStartIsReportedAndCloses)
{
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
    ui.current.setVideoChannel(other[0]);
    const auto dialog = make();
    EXPECT_EQ(dialog->exporter(), nullptr);
    dialog->accept();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(modals.titles, QStringList {"Error !"});
    dialog->pollProgress(); // nothing to ask
}

TEST_F(ExportAviDialogTest, ACancelledFileChooserKeepsTheName)
{
    const auto dialog = make();
    dialog->fileNameLineEdit()->setText(QStringLiteral("/tmp/keep.avi"));
    QMetaObject::invokeMethod(dialog.get(), "getSaveFileName");
    EXPECT_EQ(dialog->fileNameLineEdit()->text(), "/tmp/keep.avi");
    EXPECT_FALSE(modals.titles.isEmpty());
}

} // namespace
