/*
 * Exercises QLogView, which pulls lines from the core log by number and appends them to its text.
 * Most tests put strings into a scripted log and then create the view or call onCallback(), so
 * each fetch happens at a known moment. One test uses a real QCoreLog written from another thread,
 * to cover the path from a log write to the view. The log must be in place in the core services
 * before the view is made.
 */
#include "client/app/qapplog.h"
#include "client/app/qcallback.h"
#include "client/app/qlogview.h"
#include "client/app/qsettingsmanager.h"
#include "clientcorehelpers.h"
#include "core/app/ifapplog.h"
#include "core/app/qcorelog.h"
#include "core/app/qnotify.h"
#include "fakekiv.h"
#include "tests/core/fakeapp.h"
#include "tests/support/kivtest.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtGui/QWindow>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QScrollBar>

#include <memory>

using clientcore::FixedOptions;

namespace {

// A core log whose kept lines the test sets; numbers run from 0.
class ScriptedLog : public QUnknownInterface<IfAppLog>
{
public:
    void setFilter(IfAppLogFilter *) override {}
    bool hasNotificationReceiver() override { return false; }
    void setNotificationReceiver(IfAppLogNotificationReceiver *) override {}
    void setTrace(bool) override {}
    void trace(const char *, const char *, const char *) override {}
    bool trace() override { return false; }
    void write(const QString &, const QString &, const QString &) override {}
    void write(const char *, const char *, const char *) override {}
    bool check(bool condition, const char *) override { return condition; }
    void notifyMessage(const QString &, const QString &) override {}
    void notifyConfigurationChanged(const QString &, IfMsgBase *, const QString &,
                                    const QString &) override
    {
    }
    void notifyEvent(const QString &, const QString &, qint32, qint32) override {}
    void initNotification(QCoreNotification *, qint32, qint32) override {}
    void postNotification(QCoreNotification *) override {}
    qint32 lines(QStringList &out, qint32 from) override
    {
        // Kept unclamped, so a test sees exactly which number the view asked for.
        lastFrom = from;
        for (qint32 i = qMax(from, 0); i < kept.size(); ++i)
            out.append(kept.at(i));
        // The total, not the count appended: with 800 lines kept and from = 300, 500 are appended
        // and 800 is returned, the number the next line will get.
        return qint32(kept.size());
    }
    IfNotify *notifier() override { return &notify; }
    QString logDir() override { return QString(); }

    QStringList kept;
    // -1 until the first fetch.
    qint32 lastFrom = -1;
    QNotify notify;
};

class LogViewTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // Tests that need another log, or none, replace this pointer before calling makeView().
        core.services.log = &scripted;
        kiv.setCore(&core);
        kiv.setCmdLine(&options);
    }

    std::unique_ptr<QLogView> makeView(LocalSettingsInterface *local = nullptr)
    {
        return std::make_unique<QLogView>(&kiv, "LogView", local, nullptr, QContextData());
    }

    static QStringList shown(const QLogView &view)
    {
        // Skipping empty parts makes an empty view give an empty list, not a list with one empty
        // string.
        return view.toPlainText().split('\n', Qt::SkipEmptyParts);
    }

    ScriptedLog scripted;
    kivtest::FakeApp core;
    // Sets the view's line limit, from which the restart numbers in the refresh test follow.
    FixedOptions options{{{"logMaxLines", "500"}}};
    FakeKiv kiv;
};

TEST_F(LogViewTest, ShowsKeptLinesWithLineBreaksRemoved)
{
    scripted.kept = {"first\r\nsecond\r\n", "third\n"};
    auto view = makeView();
    EXPECT_EQ(view->objectName(), "LogView");
    EXPECT_TRUE(view->isReadOnly());
    // Breaks inside an entry are dropped without a space in their place, so one log entry stays
    // one line of the view.
    EXPECT_EQ(shown(*view), (QStringList{"firstsecond", "third"}));
    EXPECT_EQ(view->nextLine(), 2);
    EXPECT_EQ(view->maximumBlockCount(), 500);
}

// The lines are padded into columns: every character takes the same width.
TEST_F(LogViewTest, DrawsInTheSystemsFixedPitchFont)
{
    auto view = makeView();
    EXPECT_EQ(view->font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    const QFontMetrics metrics(view->font());
    // In a proportional font "i" is narrower than "W", so equal widths rule one out whatever the
    // family is called.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("WWWW")));
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral(" ")),
              metrics.horizontalAdvance(QStringLiteral("0")));
}

// Lines wider than the window: it opens at the first column, where each line
// begins with its date and time, and stays there while lines come in.
TEST_F(LogViewTest, OpensScrolledToTheFirstColumn)
{
    const auto line = [](int i) {
        return QStringLiteral("15.12.2026 16:%1:00.000 | Core | tarn.001 | ").arg(i % 60, 2, 10, QLatin1Char('0'))
               + QStringLiteral("a message long enough to run far past the right edge ").repeated(4)
               + QString::number(i);
    };
    for (int i = 0; i < 40; ++i)
        scripted.kept.append(line(i));
    auto view = makeView();
    view->resize(400, 200);
    // Lines logged while the window is hidden, as before the log action opens it.
    for (int i = 40; i < 60; ++i)
        scripted.kept.append(line(i));
    view->onCallback();

    view->show();
    // show() makes the widget visible at once, but the window system exposes it later; the scroll
    // bar is read after that.
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->isVisible() && view->windowHandle()
                                                && view->windowHandle()->isExposed(); }));
    QScrollBar *columns = view->horizontalScrollBar();
    // If the lines fitted, minimum and maximum would be equal and the position checks below would
    // prove nothing.
    ASSERT_GT(columns->maximum(), columns->minimum()) << "the lines fit the window";
    EXPECT_EQ(columns->value(), columns->minimum());

    for (int i = 60; i < 80; ++i)
        scripted.kept.append(line(i));
    view->onCallback();
    // Lets pending events run, so that a delayed scroll would show up in the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(columns->value(), columns->minimum());
}

TEST_F(LogViewTest, RefreshStepsBackByTheMaximum)
{
    // A refresh restarts at the next line less the maximum of 500, but not below 0: 800 gives 300,
    // 400 gives 0 instead of -100, and 500 is the exact edge.
    const struct
    {
        int lines;
        int restart;
    } cases[] = {{800, 300}, {400, 0}, {500, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        scripted.kept.clear();
        for (int i = 0; i < c.lines; ++i)
            scripted.kept.append(QStringLiteral("line %1").arg(i));
        auto view = makeView();
        ASSERT_EQ(view->nextLine(), c.lines);
        ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "refresh"));
        EXPECT_EQ(scripted.lastFrom, c.restart);
        const QStringList lines = shown(*view);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.first(), QStringLiteral("line %1").arg(c.restart));
        // The 400 case also shows that the old text is cleared: appending to it would give more
        // than 400 lines.
        EXPECT_EQ(lines.size(), c.lines - c.restart);
    }
}

TEST_F(LogViewTest, FilterAppliesToLaterLinesIgnoringCase)
{
    scripted.kept = {"old line"};
    auto view = makeView();

    // Answer the filter dialog as soon as it runs.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            EXPECT_EQ(dialog->windowTitle(), "Filter with text");
            EXPECT_EQ(dialog->labelText(), "Filter:");
            dialog->setTextValue("error");
            dialog->accept();
        }
    });
    // Started before setFilter, which does not return until the dialog is closed. The timer
    // repeats, so a tick that comes before the dialog is up does nothing and a later one answers.
    answer.start(10);
    ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "setFilter"));
    answer.stop();
    EXPECT_EQ(view->filterText(), "error");

    scripted.kept << "an ERROR here" << "nothing" << "Error again";
    view->onCallback();
    // "old line" does not match but stays, because the filter is not applied to lines already
    // shown.
    EXPECT_EQ(shown(*view), (QStringList{"old line", "an ERROR here", "Error again"}));

    // Refresh forgets the filter.
    ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "refresh"));
    EXPECT_TRUE(view->filterText().isEmpty());
    // All four kept lines are back, including "nothing", which the filter had held out.
    EXPECT_EQ(shown(*view).size(), 4);
}

TEST_F(LogViewTest, FollowsTheCoreLogFromOtherThreads)
{
    QCoreLog log(false, path());
    core.services.log = &log;
    QAppLog appLog;
    appLog.attach(&log);
    kiv.setLog(&appLog);
    // Made after both logs are connected, and declared after them, so it is destroyed while they
    // still exist.
    auto view = makeView();

    std::unique_ptr<QThread> writer(QThread::create([&] {
        for (int i = 0; i < 5; ++i)
            log.write(QStringLiteral("from thread %1").arg(i), "writer", "Test");
    }));
    writer->start();
    // Waiting here runs no events in this thread, so whatever the writer queued for it is still
    // pending; the polling below gives the text time to arrive.
    ASSERT_TRUE(writer->wait(5000));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return view->toPlainText().contains("from thread 4"); }, 2000));
    // Exactly five: no line is lost, and none is added twice by overlapping notifications.
    EXPECT_EQ(view->toPlainText().count("from thread"), 5);
}

TEST_F(LogViewTest, WithoutCoreLogShowsNothing)
{
    core.services.log = nullptr;
    auto view = makeView();
    view->onCallback();
    EXPECT_TRUE(view->toPlainText().isEmpty());
    // With no log to follow, the view has no QCallback child either.
    EXPECT_EQ(view->findChild<QCallback *>(), nullptr);
}

TEST_F(LogViewTest, KeepsGeometryInLocalSettings)
{
    QSettingsManager settings;
    settings.setSettingsPath(path());
    {
        // The inner scope destroys the view before the store is read. With nothing stored yet, it
        // opens at its default size of 680 by 300.
        auto view = makeView(settings.localSettings("logview"));
        EXPECT_EQ(view->size(), QSize(680, 300));
        view->resize(500, 200);
    }
    std::unique_ptr<LocalSettingsInterface> stored(settings.localSettings("logview"));
    EXPECT_FALSE(stored->value("geometry").toByteArray().isEmpty());
}

} // namespace
