/*
 * Fakes that stand in for servers, plug-ins, cameras and logs, so that client code can run without
 * them. A test steers them through public fields and reads back what they recorded. Those built
 * with a `calls` pointer append one text per call to that list without owning it, so the list must
 * outlive them. State changes travel through QNotify members: CentralConnection fires its own
 * while it plays a login, whereas AudioChannel leaves its decoded notifier to the test. Many
 * remaining methods give fixed or empty answers.
 */
#pragma once

// Fakes of core services and client interfaces for the connection, operator
// state, PTZ and audio tests.

#include "client/base/apploginterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/dealerdatainterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/ifcentralserver.h"
#include "core/app/ifconnectionmanager.h"
#include "core/app/ifplugin.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifaudiochannel.h"
#include "core/objects/ifvideochannel.h"
#include "tests/client/app/clientcorehelpers.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVector>

#include <functional>
#include <utility>

namespace connfake {

// Records the profile calls of the client; `calls` is shared with the other
// fakes so that tests can check the order across them.
class CoreConnection : public QUnknownInterface<IfConnectionManager>
{
public:
    explicit CoreConnection(QStringList *calls) : m_calls(calls) {}

    // The name alone decides whether this counts as connected: an empty one still returns true,
    // but isConnected() stays false. The third argument is neither kept nor recorded.
    bool connect(const QString &name, const QString &login, const QString &) override
    {
        m_calls->append(QStringLiteral("core.connect %1 %2").arg(name, login));
        m_name = name;
        return true;
    }
    QString connectionText2() override { return {}; }
    QString connectionText3() override { return {}; }
    bool disconnect() override
    {
        m_calls->append(QStringLiteral("core.disconnect"));
        m_name.clear();
        return true;
    }
    bool isConnected() override { return !m_name.isEmpty(); }
    QString connectionName() override { return m_name; }
    int state() override { return isConnected() ? 1 : 0; }
    // One object answers for all three notifiers, and no method of this class fires it.
    IfNotify *stateNotifier() override { return &m_notify; }
    IfNotify *connectedNotifier() override { return &m_notify; }
    IfNotify *disconnectingNotifier() override { return &m_notify; }

private:
    QStringList *m_calls;
    QString m_name;
    QNotify m_notify;
};

class PluginManager : public QUnknownInterface<IfPluginManager>
{
public:
    // Plain pointers without a reference taken here, so each plug-in must stay alive as long as
    // its entry.
    QHash<QString, IfUnknownInterface *> plugins;

    QStringList pluginNames() override { return plugins.keys(); }
    // An unknown name answers false and leaves *out untouched. For a known one the plug-in's own
    // queryInterface decides.
    bool queryPlugin(const QString &name, const GUID &iid, void **out) override
    {
        IfUnknownInterface *plugin = plugins.value(name);
        if (!plugin)
            return false;
        return plugin->queryInterface(iid, out);
    }
    // Null even for names in the table; registered plug-ins are reached through queryPlugin alone.
    IfPlugin *plugin(const QString &) override { return nullptr; }
    void loadPlugins(const QString &) override {}
    void startPlugins() override {}
    void loadPluginSettings() override {}
    void savePluginSettings() override {}
    void stopPlugins() override {}
    void exitPlugins() override {}
};

// A fixed snapshot of one state. A listener that keeps the object still reads the state it was
// sent for after the connection has moved on.
class CentralState : public QUnknownObject<IfCentralServerState>
{
public:
    explicit CentralState(int state) : m_state(state) {}
    int state() override { return m_state; }

private:
    int m_state;
};

// A central server whose login plays a scripted list of states, each
// reported through the notifier as it is reached.
class CentralConnection : public QUnknownInterface<IfCentralServerConnection>
{
public:
    explicit CentralConnection(QStringList *calls) : m_calls(calls) {}

    // States reached, in order, when login is called.
    QVector<int> loginStates{::CentralServer::Connecting, ::CentralServer::LoggingIn,
                             ::CentralServer::Initializing, ::CentralServer::Connected};
    // Answered by errorCode() and errorText(). Reports do not touch them, so a test that scripts a
    // failed login sets them before calling login.
    int error = 0;
    QString detail;

    // Stores the state before notifying, so a listener that asks state() from inside the
    // notification gets the value it was just sent.
    void report(int state)
    {
        m_state = state;
        // Held for the length of the notify call only; a listener that needs the object later must
        // take its own reference.
        QIfPtr<CentralState> object(new CentralState(state));
        m_notify.notify(static_cast<IfCentralServerState *>(object.get()));
    }

    // Records address, port, login and the domain flag as 1 or 0; the password argument is left
    // out of the text.
    void login(const QString &address, int port, const QString &login, const QString &,
               bool domainLogin) override
    {
        m_calls->append(QStringLiteral("central.login %1 %2 %3 %4")
                            .arg(address)
                            .arg(port)
                            .arg(login)
                            .arg(domainLogin));
        // With an empty loginStates the login stays here: state() answers Connecting and no report
        // is sent.
        m_state = ::CentralServer::Connecting; // at once, reported or not
        // Walks the list itself, so listeners must not change loginStates during the login. A
        // logout from inside a report does not end the script; the states left in the list still
        // follow.
        for (int state : std::as_const(loginStates))
            report(state);
    }
    void logout() override
    {
        // Recorded even when already disconnected, but only a real change is reported: two logouts
        // in a row give two lines and at most one report.
        m_calls->append(QStringLiteral("central.logout"));
        if (m_state != ::CentralServer::Disconnected)
            report(::CentralServer::Disconnected);
    }
    int state() override { return m_state; }
    int errorCode() override { return error; }
    QString errorText() override { return detail; }
    IfNotify *notifier() override { return &m_notify; }
    QString proxyAddress() override { return QStringLiteral("proxy.host"); }
    int proxyPort() override { return 7000; }
    QString handoverText1() override { return QStringLiteral("h1"); }
    QString handoverText2() override { return QStringLiteral("h2"); }

private:
    QStringList *m_calls;
    int m_state = ::CentralServer::Disconnected;
    QNotify m_notify;
};

class DvrController : public QUnknownInterface<IfDvrController>
{
public:
    explicit DvrController(QStringList *calls) : m_calls(calls) {}

    void start(const QString &mode) override
    {
        m_calls->append(QStringLiteral("dvr.start %1").arg(mode));
    }
    void start(const QString &mode, const QString &h1, const QString &h2, const QString &proxy,
               int proxyPort) override
    {
        // Both overloads begin with the same word, and the extra fields show which one ran, as in
        // "dvr.start live h1 h2 proxy.host 7000" for the mode "live".
        m_calls->append(
            QStringLiteral("dvr.start %1 %2 %3 %4 %5").arg(mode, h1, h2, proxy).arg(proxyPort));
    }
    void stop() override { m_calls->append(QStringLiteral("dvr.stop")); }

private:
    QStringList *m_calls;
};

// A camera's video channel that keeps every item sent to it.
class VideoChannel : public QUnknownObject<IfVideoChannel>
{
public:
    bool connected = true;
    int type = 0; // the PTZ kind, answered through stateValid as by the core's channel
    // Smart pointers, so a test can still inspect a message after its sender has let go of it.
    QVector<QIfPtr<IfMsgBase>> sent;

    bool isConnected() override { return connected; }
    IfNotify *connectionNotify() override { return &m_notify; }
    void sendCommand(IfMsgBase *item) override
    {
        // A null item is dropped, so the size of the list counts real messages only.
        if (item)
            sent.append(QIfPtr<IfMsgBase>(item));
    }
    IfNotify *messageNotify() override { return &m_notify; }
    QString presetName(int) override { return {}; }
    QMap<int, QString> presetNames() override { return {}; }
    QString name() override { return {}; }
    int streamCount() override { return 1; }
    IfVideoStream *stream(unsigned) override { return nullptr; }
    int stateValid() override { return type; }
    // Stays 0 whatever `type` holds; the two answers are independent.
    int cameraType() override { return 0; }
    IfNotify *cameraTypeNotify() override { return &m_notify; }
    int stateBitA() override { return 0; }
    bool stateBitB() override { return false; }
    IfNotify *stateBitBNotify() override { return &m_notify; }

private:
    // Shared by the connection, message, camera type and state notifiers, so firing one of them
    // reaches the listeners of all four.
    QNotify m_notify;
};

// An audio channel whose decoded notifier the test fires by hand.
class AudioChannel : public QUnknownObject<IfAudioChannel>
{
public:
    // Goes up with each add and down with each remove, so 0 at the end of a test means that the
    // two were balanced.
    int decodedListeners = 0;
    QNotify decoded;

    bool isConnected() override { return true; }
    IfNotify *connectionNotify() override { return &m_notify; }
    void sendCommand(IfMsgBase *) override {}
    IfNotify *messageNotify() override { return &m_notify; }
    QString name() override { return {}; }
    IfNotify *nameNotify() override { return &m_notify; }
    bool addDecodedListener() override
    {
        ++decodedListeners;
        return true;
    }
    bool addCodedListener() override { return true; }
    // True while listeners remain: going from 2 to 1 answers true, from 1 to 0 false. A remove
    // without an add takes the count to -1 and also answers false.
    bool removeDecodedListener() override { return --decodedListeners > 0; }
    bool removeCodedListener() override { return true; }
    void audioFormat(int *param, int *count) override
    {
        // Either pointer may be null; what is given is set to 0.
        if (param)
            *param = 0;
        if (count)
            *count = 0;
    }
    IfNotify *codedNotify() override { return &m_notify; }
    // Kept apart from m_notify, so firing it does not reach connection, message, name or coded
    // listeners.
    IfNotify *decodedNotify() override { return &decoded; }

private:
    QNotify m_notify;
};

// Keeps every written line as "id: text".
class AppLog : public QObject, public AppLogInterface
{
public:
    // Has no lock, unlike the list in RecordingLog, so writes must come from one thread at a time.
    QStringList lines;

    void setTrace(bool) override {}
    void trace(const QString &, const QString &) override {}
    void trace(const QString &) override {}
    bool trace() override { return false; }
    void write(const QString &text, const QString &id) override
    {
        lines.append(id + QStringLiteral(": ") + text);
    }
    // Without an id the text is stored bare, with no leading ": ".
    void write(const QString &text) override { lines.append(text); }
    bool check(bool ok, const QString &text) override
    {
        // Only a failed check leaves a line, and it goes in without an id.
        if (!ok)
            write(text);
        return ok;
    }
};

using CmdLine = clientcore::FixedOptions;

class Dealer : public DealerDataInterface
{
public:
    QString dealerName;

    QPixmap cameraBitmap(bool) override { return {}; }
    QImage cameraImage() override { return {}; }
    QImage cameraImageSmall() override { return {}; }
    QPixmap dealerBitmap() override { return {}; }
    QPixmap logo() override { return {}; }
    QPixmap splashScreen() override { return {}; }
    QPixmap pixmap(const QString &) override { return {}; }
    QString name() override { return dealerName; }
    QString longName() override { return {}; }
    QString shortName() override { return {}; }
    // Echoes the tag, so a test can tell from the shown text which string was asked for.
    QString string(const QString &tag) override { return tag; }
    QString replaceTaggedStrings(const QString &text) override { return text; }
};

// Answers a one-pixel icon for every name and keeps "name/state" per call.
class IconManager : public IconManagerInterface
{
public:
    // Repeated lookups are kept too, in call order, so a test can see whether an icon was fetched
    // again.
    QStringList requests;

    QStringList iconNames() override { return {}; }
    void addIcon(const QString &, const QImage &) override {}
    void setObjectIcon(const QString &, const QString &) override {}
    void resetObjectIcon(const QString &) override {}
    QIcon icon(const QString &name, int state) override
    {
        requests.append(QStringLiteral("%1/%2").arg(name).arg(state));
        QPixmap pixmap(1, 1);
        // A new pixmap has undefined content until it is filled.
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    }
};

} // namespace connfake
