#include "tools/common/qterminationsignals.h"

#include <QtCore/QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

// The socket pair from the handler into the event loop: the handler writes
// to [0], the notifier reads [1]. -1 while no object has the signals.
int terminationPair[2] = {-1, -1};
// The actions the signals had before install().
struct sigaction previousIntAction = {};
struct sigaction previousTermAction = {};

extern "C" void writeTerminationSignal(int signal)
{
    // Only async-signal-safe calls here. The socket does not block: when it
    // is full, the byte is dropped and the ones waiting say enough.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(terminationPair[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

QTerminationSignals::QTerminationSignals(QObject *parent) : QObject(parent) {}

QTerminationSignals::~QTerminationSignals()
{
    uninstall();
}

bool QTerminationSignals::install()
{
    if (m_notifier)
        return true;
    if (terminationPair[0] != -1)
        return false; // another object has them
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, terminationPair)
        != 0) {
        terminationPair[0] = terminationPair[1] = -1;
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = writeTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &action, &previousIntAction) != 0) {
        ::close(terminationPair[0]);
        ::close(terminationPair[1]);
        terminationPair[0] = terminationPair[1] = -1;
        return false;
    }
    if (::sigaction(SIGTERM, &action, &previousTermAction) != 0) {
        ::sigaction(SIGINT, &previousIntAction, nullptr);
        ::close(terminationPair[0]);
        ::close(terminationPair[1]);
        terminationPair[0] = terminationPair[1] = -1;
        return false;
    }
    m_notifier = new QSocketNotifier(terminationPair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QTerminationSignals::onReadable);
    return true;
}

void QTerminationSignals::uninstall()
{
    if (!m_notifier)
        return;
    // The handlers go first, so that none writes into a closed socket.
    ::sigaction(SIGINT, &previousIntAction, nullptr);
    ::sigaction(SIGTERM, &previousTermAction, nullptr);
    delete std::exchange(m_notifier, nullptr);
    ::close(terminationPair[0]);
    ::close(terminationPair[1]);
    terminationPair[0] = terminationPair[1] = -1;
}

void QTerminationSignals::onReadable()
{
    // One signal a call; the notifier comes back while more wait.
    char byte = 0;
    if (::read(terminationPair[1], &byte, 1) == 1)
        emit received(int(byte));
}

QString QTerminationSignals::name(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    default:
        return QStringLiteral("signal %1").arg(signal);
    }
}
