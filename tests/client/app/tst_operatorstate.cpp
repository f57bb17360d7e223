/*
 * Checks the state an operator works with: the input context, the current device and channels, the
 * message queue and administrator mode. The tests record signals into lists and compare them with
 * literal values, so a repeated, missing or misordered signal fails as surely as a wrong value.
 * ConnectionSignals plays the connection manager, and FakeKiv carries the settings, icons, input
 * and administrator objects through which the actions and managers reach one another. Those parts
 * must be put into FakeKiv before the object that uses them is started or constructed.
 */
#include "client/app/qadminloginaction.h"
#include "client/app/qadminmanager.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qinputdevicecontext.h"
#include "client/app/qinputdevicecontextchangeaction.h"
#include "client/app/qmessagecenter.h"
#include "client/app/qsettingsmanager.h"
#include "client/base/connectionmanagerinterface.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

namespace {

// Emits the connection manager's two state signals on demand.
class ConnectionSignals : public QObject
{
    Q_OBJECT

signals:
    // The overloads differ by argument type alone: the current item tests emit the bool form, the
    // message centre test the ConnectionState form. This class shares just QObject with the real
    // manager, so a receiver has to match the signals by name and signature, and a changed
    // spelling breaks the link at run time, not at compile time.
    void connectionStateChanged(bool connected);
    void connectionStateChanged(ConnectionState state);
};

// ---------------------------------------------------------------------------
// Input context

TEST(InputDeviceContextTest, SignalsAndTable)
{
    QInputDeviceContext input;
    QList<int> changed;
    // Counts requests, whereas the list above counts real changes; the two differ when the context
    // is set to the value it already has.
    QList<int> invoked;
    QObject::connect(&input, &QInputDeviceContext::contextChanged,
                     [&](InputContext c) { changed.append(int(c)); });
    QObject::connect(&input, &QInputDeviceContext::setContextInvoked,
                     [&](InputContext c) { invoked.append(int(c)); });

    EXPECT_EQ(input.context(), InputContext::Default);
    input.setContext(InputContext::View);
    input.setContext(InputContext::View);
    // The 2 is View's numeric value, its place in the name table below. The second call leaves the
    // context at View, so it adds to the requests but not to the changes.
    EXPECT_EQ(changed, QList<int>({2}));
    EXPECT_EQ(invoked, QList<int>({2, 2}));

    // Names are exact: capitals select the default context.
    input.setContext(QStringLiteral("PTZ"));
    // The context was View before, so an unknown name resets it to Default; it does not leave the
    // current one in place.
    EXPECT_EQ(input.context(), InputContext::Default);
    input.setContext(QStringLiteral("zoom"));
    EXPECT_EQ(input.context(), InputContext::Zoom);

    const QStringList names = {"default", "ptz", "view", "zoom", "text"};
    const QStringList titles = {"default", "PTZ", "View", "Zoom", "Text"};
    // Ties the enumerator values to the table positions: "zoom" at index 3 must belong to
    // InputContext(3), in both directions.
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(input.contextName(InputContext(i)), names[i]);
        EXPECT_EQ(input.contextTitle(InputContext(i)), titles[i]);
        EXPECT_EQ(int(input.contextFromName(names[i])), i);
    }
    // Values with no table entry, such as 7 and None, fall back to the default entry, so they must
    // not be used as an index unchecked.
    EXPECT_EQ(input.contextName(InputContext(7)), "default");
    EXPECT_EQ(input.contextTitle(InputContext::None), "default");
    EXPECT_EQ(input.contextFromName(QString()), InputContext::Default);
}

TEST(InputDeviceContextTest, TemporaryTextContextSavesOneLevel)
{
    QInputDeviceContext input;
    input.restoreContext(); // nothing saved: nothing happens
    EXPECT_EQ(input.context(), InputContext::Default);

    input.setContext(InputContext::Ptz);
    input.setTemporaryTextContext();
    EXPECT_EQ(input.context(), InputContext::Text);
    EXPECT_EQ(input.savedContext(), InputContext::Ptz);
    input.setTemporaryTextContext(); // already in text with PTZ saved
    // The second call must not save again. It would store Text over Ptz, and restoreContext()
    // could then no longer leave the text context.
    EXPECT_EQ(input.savedContext(), InputContext::Ptz);

    int changes = 0;
    QObject::connect(&input, &QInputDeviceContext::contextChanged, [&] { ++changes; });
    input.restoreContext();
    EXPECT_EQ(input.context(), InputContext::Ptz);
    // Restoring uses up the saved value, and None marks the slot as empty. That is why the second
    // restoreContext() below neither changes the context nor emits a signal.
    EXPECT_EQ(input.savedContext(), InputContext::None);
    EXPECT_EQ(changes, 1);
    input.restoreContext();
    EXPECT_EQ(input.context(), InputContext::Ptz);
    EXPECT_EQ(changes, 1);
}

TEST(InputDeviceContextTest, ChangeActionFollowsTheContext)
{
    FakeKiv kiv;
    QInputDeviceContext input;
    connfake::IconManager icons;
    // Needed before the action is built, because its constructor already reads the context and
    // asks for an icon.
    kiv.setInput(&input);
    kiv.setIcons(&icons);

    QInputDeviceContextChangeAction action(&kiv, QStringLiteral("InputContext.ptz.extra"), {},
                                           nullptr);
    // The context is the second dot-separated part of the action's name; the trailing "extra" has
    // no influence.
    EXPECT_EQ(action.contextName(), "ptz");
    EXPECT_EQ(action.ownContext(), InputContext::Ptz);
    EXPECT_EQ(action.text(), "PTZ");
    EXPECT_EQ(icons.requests, QStringList({"ptz/2"}));

    action.trigger();
    EXPECT_EQ(input.context(), InputContext::Ptz);
    input.setContext(InputContext::View);
    // The number after the slash follows the state: 2 while another context is current, 1 while
    // the action's own is. So construction under Default gives "ptz/2", the trigger "ptz/1", and
    // the switch to View "ptz/2" again.
    EXPECT_EQ(icons.requests, QStringList({"ptz/2", "ptz/1", "ptz/2"}));

    // A name without a second part selects the default context and still gives a usable action.
    QInputDeviceContextChangeAction unknown(&kiv, QStringLiteral("InputContext"), {}, nullptr);
    EXPECT_EQ(unknown.ownContext(), InputContext::Default);
    EXPECT_EQ(unknown.text(), "default");
}

// ---------------------------------------------------------------------------
// Current item

TEST(CurrentItemTest, ChangesAndConnectionReset)
{
    ConnectionSignals connection;
    QCurrentItem current(nullptr, &connection);
    QStringList events;
    QObject::connect(&current, &QCurrentItem::deviceChanged, [&] { events.append("device"); });
    QObject::connect(&current, &QCurrentItem::videoChannelChanged,
                     [&] { events.append("video"); });
    QObject::connect(&current, &QCurrentItem::audioChannelChanged,
                     [&] { events.append("audio"); });

    current.setDevice(QStringLiteral("dev"));
    current.setDevice(QStringLiteral("dev"));
    current.setDevice(QString()); // ignored
    current.setVideoChannel(QStringLiteral("cam"));
    current.setVideoChannel(QStringLiteral("cam"));
    current.setAudioChannel(QStringLiteral("mic"));
    // Six setter calls leave three events: repeating a value is silent, and an empty device is
    // refused, so "dev" stays current.
    EXPECT_EQ(events, QStringList({"device", "video", "audio"}));
    EXPECT_EQ(current.device(), "dev");
    // Read by name through the meta-object system, so the property's spelling is part of what is
    // tested.
    EXPECT_EQ(current.property("videoChannel").toString(), "cam");

    // Any change of the connected flag empties both channels, not the device.
    events.clear();
    emit connection.connectionStateChanged(false);
    // Clearing reports video before audio, and the comparison depends on that order.
    EXPECT_EQ(events, QStringList({"video", "audio"}));
    EXPECT_TRUE(current.videoChannel().isEmpty());
    EXPECT_TRUE(current.audioChannel().isEmpty());
    EXPECT_EQ(current.device(), "dev");
    events.clear();
    emit connection.connectionStateChanged(true);
    // The channels were emptied by the previous signal, so clearing them again is no change and
    // stays silent.
    EXPECT_TRUE(events.isEmpty());
}

// ---------------------------------------------------------------------------
// Message centre

class MessageCenterTest : public ::testing::Test
{
protected:
    // Connects before a test shows its first message, so the lists hold the whole signal history.
    // Tests clear them just before the step they want to look at.
    void SetUp() override
    {
        QObject::connect(&center, &QMessageCenter::currentMessageChanged,
                         [this](const QString &text, QAction *action) {
                             current.append(text);
                             currentActions.append(action);
                         });
        QObject::connect(&center, &QMessageCenter::messageCountChanged,
                         [this](int count) { counts.append(count); });
    }

    static QString body(const QString &text)
    {
        // Cuts off the time prefix: "<b>12:30:05</b> : four" gives "four". Everything after the
        // first separator is kept, even if the text contains the separator again.
        return text.section(QStringLiteral("</b> : "), 1);
    }

    QMessageCenter center{nullptr};
    QStringList current;
    // Plain pointers that are not reset when the message centre deletes an action. Compare them,
    // but do not dereference them after the message has gone.
    QList<QAction *> currentActions;
    QList<int> counts;
};

TEST_F(MessageCenterTest, PriorityMessagesStayOnTop)
{
    center.show(QStringLiteral("one"));
    center.show(QStringLiteral("two"));
    center.show(QStringLiteral("three"));
    auto *urgent = new QAction;
    center.show(QStringLiteral("urgent"), urgent, true);
    // The action was created without a parent; show() hands it to the message centre, which
    // deletes it together with its message.
    EXPECT_EQ(urgent->parent(), &center);
    EXPECT_EQ(body(center.currentMessage()), "urgent");
    EXPECT_EQ(center.currentAction(), urgent);

    current.clear();
    center.show(QStringLiteral("four"));
    // The queue is now urgent, four, three, two, one: a new ordinary message goes below the
    // priority message but above the older ordinary ones. The count signal is sent even though the
    // current message stays.
    EXPECT_EQ(center.messageCount(), 5);
    EXPECT_EQ(counts.last(), 5);
    EXPECT_TRUE(current.isEmpty()); // the current message did not change
    EXPECT_EQ(body(center.currentMessage()), "urgent");

    QPointer<QAction> gone = urgent;
    center.nextMessage();
    // nextMessage() deletes the action at once. No event loop runs here, so a deferred deletion
    // would leave this pointer set.
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(body(center.currentMessage()), "four");
    EXPECT_EQ(body(current.last()), "four");

    // The text carries the local time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<b>\\d\\d:\\d\\d:\\d\\d</b> : four$"))
                    .match(center.currentMessage())
                    .hasMatch());
}

TEST_F(MessageCenterTest, OldestMessagesAreDroppedWithTheirActions)
{
    QPointer<QAction> oldest = new QAction;
    center.show(QStringLiteral("m0"), oldest, false);
    // Adds m1 to m99. With m0 that fills the queue to its limit of 100 without dropping anything.
    for (int i = 1; i < QMessageCenter::MaxMessages; ++i)
        center.show(QStringLiteral("m%1").arg(i));
    EXPECT_EQ(center.messageCount(), 100);
    EXPECT_FALSE(oldest.isNull());

    current.clear();
    center.show(QStringLiteral("m100"));
    EXPECT_EQ(center.messageCount(), 100);
    // m100 pushes out m0 at the far end, and m0's action is deleted with it, so dropped messages
    // do not leave actions behind.
    EXPECT_TRUE(oldest.isNull());
    // Dropping the oldest message sends no signal of its own for the current message; the single
    // entry comes from m100.
    EXPECT_EQ(current.size(), 1);
    EXPECT_EQ(body(current.last()), "m100");
}

TEST_F(MessageCenterTest, EmptyQueueEdges)
{
    center.show(QString());
    EXPECT_TRUE(center.currentMessage().endsWith(" : (empty message)"));

    // Takes off the placeholder message, so the next call really meets an empty queue.
    center.nextMessage();
    counts.clear();
    current.clear();
    center.nextMessage(); // empty: both signals all the same
    EXPECT_EQ(counts, QList<int>({0}));
    EXPECT_EQ(current, QStringList({QString()}));
    EXPECT_EQ(currentActions.last(), nullptr);

    counts.clear();
    current.clear();
    center.clear(); // empty: nothing
    EXPECT_TRUE(counts.isEmpty());
    EXPECT_TRUE(current.isEmpty());
}

TEST_F(MessageCenterTest, ConnectionChangesClearTheQueue)
{
    ConnectionSignals connection;
    center.startUp(&connection);
    QPointer<QAction> action = new QAction;
    center.show(QStringLiteral("a"), action, true);
    center.show(QStringLiteral("b"));
    counts.clear();
    current.clear();
    emit connection.connectionStateChanged(ConnectionState::Connecting);
    EXPECT_EQ(center.messageCount(), 0);
    EXPECT_TRUE(action.isNull());
    // Both messages, the priority one included, go in one step with one signal for the count and
    // one for the current text.
    EXPECT_EQ(counts, QList<int>({0}));
    EXPECT_EQ(current, QStringList({QString()}));
}

TEST_F(MessageCenterTest, ActionsByName)
{
    // Without an action registry, or for a name it does not know, the message
    // has no action.
    center.show(QStringLiteral("x"), QStringLiteral("ConnectionAction"), false);
    EXPECT_EQ(center.currentAction(), nullptr);
    EXPECT_EQ(center.messageCount(), 1);
}

TEST_F(MessageCenterTest, OwnsItsDialog)
{
    QPointer<QWidget> first = new QWidget;
    center.setDialog(first);
    QPointer<QWidget> second = new QWidget;
    center.setDialog(second);
    // setDialog() owns what it is given and deletes the previous dialog immediately, so callers
    // must not keep plain pointers to a replaced one.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(center.dialog(), second.data());
    center.deleteDialog();
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(center.dialog(), nullptr);
}

// ---------------------------------------------------------------------------
// Administrator mode

class AdminManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // The path has to be set before startUp(), which reads the stored protection and password
        // digest through these settings.
        settings.setSettingsPath(path());
        kiv.setSettings(&settings);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
        admin.startUp(&kiv);
        QObject::connect(&admin, &QAdminManager::loginChanged,
                         [this](bool on) { logins.append(on); });
    }

    // Members are destroyed in reverse order, so admin goes before the icons, application object
    // and settings it was started with. Keep it declared after them.
    QSettingsManager settings;
    FakeKiv kiv;
    connfake::IconManager icons;
    QAdminManager admin;
    QList<bool> logins;
};

TEST_F(AdminManagerTest, UnprotectedModeLogsInAndOut)
{
    // Two separate switches: isEnabled() tells whether a password protects the mode,
    // isAdminModeEnabled() whether the mode is allowed at all.
    EXPECT_FALSE(admin.isEnabled());
    EXPECT_TRUE(admin.isAdminModeEnabled());
    EXPECT_TRUE(admin.logIn(QStringLiteral("anything")));
    EXPECT_TRUE(admin.logIn(QString())); // already in: no second signal
    admin.logOut();
    admin.logOut();
    EXPECT_EQ(logins, QList<bool>({true, false}));

    EXPECT_TRUE(admin.logInWithDialog(nullptr));
    admin.logInWithoutPassword();
    EXPECT_EQ(logins, QList<bool>({true, false, true}));

    // Forbidding the mode logs out; logIn then answers true but stays out.
    admin.setAdminModeEnabled(false);
    EXPECT_FALSE(admin.isLoggedIn());
    EXPECT_TRUE(admin.logIn(QString()));
    // The true result above means just that the password was not refused. A caller that needs to
    // know whether the mode was entered has to ask isLoggedIn().
    EXPECT_FALSE(admin.isLoggedIn());
    EXPECT_EQ(logins, QList<bool>({true, false, true, false}));
}

TEST_F(AdminManagerTest, PasswordIsKeptAsADigestOnly)
{
    admin.setPassword(QStringLiteral("Sesame-42"));
    admin.setEnabled(true);

    // A fresh manager reads protection and digest back.
    QAdminManager other;
    other.startUp(&kiv);
    EXPECT_TRUE(other.isEnabled());
    // Differs from the password in the case of one letter, which is enough to be refused.
    EXPECT_FALSE(other.logIn(QStringLiteral("sesame-42")));
    EXPECT_FALSE(other.isLoggedIn());
    EXPECT_TRUE(other.logIn(QStringLiteral("Sesame-42")));
    EXPECT_TRUE(other.isLoggedIn());

    QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
    EXPECT_TRUE(file.value("loginInfo/password").toByteArray().startsWith("$pbkdf2-sha256$"));
    // QSettings objects for one file share unsaved values within a process, so pending changes are
    // written out before the file is read as raw bytes.
    file.sync();
    QFile raw(path() + "/kiv.ini");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Sesame"));
}

TEST_F(AdminManagerTest, ProtectionWithoutAPasswordAdmitsNobody)
{
    admin.setEnabled(true);
    // With no password stored, an empty entry must not count as a match for the missing one.
    EXPECT_FALSE(admin.logIn(QString()));
    EXPECT_FALSE(admin.logIn(QStringLiteral("admin")));
    // Without a login dialog the protected mode cannot be entered that way.
    EXPECT_FALSE(admin.logInWithDialog(nullptr));
    EXPECT_TRUE(logins.isEmpty());
}

TEST_F(AdminManagerTest, DialogDecidesWhileProtected)
{
    admin.setPassword(QStringLiteral("pw"));
    admin.setEnabled(true);
    // Captured by reference, so the same dialog function enters a wrong password first and the
    // right one later.
    QString typed = QStringLiteral("wrong");
    int runs = 0;
    admin.setLoginDialog([&](KivInterface *app, QWidget *) {
        ++runs;
        EXPECT_EQ(app, &kiv);
        // The dialog performs the login itself, and its result becomes the answer of
        // logInWithDialog().
        return app->admin()->logIn(typed);
    });
    EXPECT_FALSE(admin.logInWithDialog(nullptr));
    typed = QStringLiteral("pw");
    EXPECT_TRUE(admin.logInWithDialog(nullptr));
    EXPECT_TRUE(admin.logInWithDialog(nullptr)); // logged in: no dialog
    // Three calls but two dialogs: the last one finds the mode already entered.
    EXPECT_EQ(runs, 2);
}

TEST_F(AdminManagerTest, LoginActionTogglesTheMode)
{
    QAdminLoginAction action(&kiv, QStringLiteral("AdminLoginAction"), {}, nullptr);
    EXPECT_EQ(action.text(), "Enter administrator mode");
    EXPECT_EQ(icons.requests.last(), "locked/0");

    action.trigger(); // unprotected: logs in
    EXPECT_TRUE(admin.isLoggedIn());
    EXPECT_EQ(action.text(), "Leave administrator mode");
    EXPECT_EQ(icons.requests.last(), "unlocked/0");

    action.trigger();
    EXPECT_FALSE(admin.isLoggedIn());
    EXPECT_EQ(action.text(), "Enter administrator mode");

    // Not allowed: an information box, and nothing changes.
    admin.setAdminModeEnabled(false);
    bool boxShown = false;
    // Has to be queued before trigger(), which does not return while the modal box is open. The
    // timer fires inside the box's own event loop and accepts it; without this the test would
    // hang.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->accept();
        }
    });
    action.trigger();
    EXPECT_TRUE(boxShown);
    EXPECT_FALSE(admin.isLoggedIn());
}

} // namespace

#include "tst_operatorstate.moc"
