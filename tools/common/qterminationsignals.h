#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a Qt signal, so that a program ends through
// its own shutdown instead of being killed in the middle of it. The handler
// only writes the signal's number into one end of a socket pair (all a
// handler may safely do); a notifier on the other end emits received() from
// the event loop of this object's thread. A signal that arrives while the
// event loop does not run is delivered once it runs again.
//
// One object at a time handles the signals in a process; when it goes, the
// signals get back the action they had before install().
class QTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit QTerminationSignals(QObject *parent = nullptr);
    ~QTerminationSignals() override;

    QTerminationSignals(const QTerminationSignals &) = delete;
    QTerminationSignals &operator=(const QTerminationSignals &) = delete;

    // Installs the handlers; false when that failed or another object has
    // them, and the signals then keep their action.
    bool install();
    bool isInstalled() const { return m_notifier != nullptr; }

    // "SIGTERM", "SIGINT", or the number.
    static QString name(int signal);

signals:
    void received(int signal);

private:
    void onReadable();
    void uninstall();

    QSocketNotifier *m_notifier = nullptr;
};
