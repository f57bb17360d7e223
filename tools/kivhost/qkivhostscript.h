#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <memory>

class QEventLoop;
class QKivHost;
class QTimer;
class QWidget;

// The host's commands, from its command line ("--connect 127.0.0.1 9000
// admin secret --layout 0 --run-seconds 5 --snapshot out.png") or from a
// script file with one command a line ("connect 127.0.0.1 9000 admin
// secret"; "#" starts a comment). Commands run in the order given; the first
// one that needs the control creates it and shows it in a window.
//
// A password is never printed: a connect is reported without it, and "-" in
// its place reads it from the standard input.
//
// Closing the window ends the run (see stop()). Parsing needs no application
// object; running needs a QApplication. GUI thread only.
class QKivHostScript
{
public:
    struct Command
    {
        QString name;
        QStringList arguments;
    };

    QKivHostScript(QTextStream &out, QTextStream &err);
    ~QKivHostScript();

    // Parses the program's arguments (without the program name); false with
    // a message on the error stream for an unknown option, a missing value or
    // a number out of its range (see checkNumbers). Qt's own options
    // ("-platform offscreen", "-style fusion", X11's "-display :1", ...) are
    // left to QApplication, as it takes them.
    bool parseArguments(const QStringList &arguments);
    // Parses a script text; false on an unknown command or a missing value.
    bool parseScript(const QString &text, const QString &origin);

    QString moduleFileName() const { return m_module; }
    const QList<Command> &commands() const { return m_commands; }
    bool helpRequested() const { return m_help; }
    // --statistics was given (main() hands it to the control).
    bool statisticsRequested() const { return m_statistics; }
    static QString usage();

    // Runs every command; the process exit code (0 when all succeeded, or
    // when the run was stopped).
    int run();

    // Ends the run as its last command would: the command under way returns
    // where it waits (a wait, a connect waiting for "Connected"), no other
    // command runs, and run() answers 0. Modal dialogs of the control are
    // closed until then, so that a call blocked in one comes back. The
    // control and its window go with this object, as after the last command.
    // Called when the window is closed, and by main() on SIGINT and SIGTERM.
    void stop(const QString &reason);
    bool isStopped() const { return m_stopped; }
    // The window that holds the control, once a command created it.
    QWidget *window() const { return m_window.get(); }

    // Why the control saved no snapshot to `fileName` (its answer is only a
    // yes or no): the file cannot be written, its name gives no image format
    // the control can write, or else there was no picture to save.
    static QString snapshotFailure(const QString &fileName);

    // How long a connect waits for the recorder to answer "Connected".
    static constexpr int ConnectWaitSeconds = 15;
    // Camera and output numbers: a recorder has 32 of each, numbered from 0.
    static constexpr int MaxObjectNumber = 31;
    static constexpr int MaxStream = 2;
    // The longest run the event-loop timer can wait for (its milliseconds
    // are an int).
    static constexpr int MaxRunSeconds = 2147483;
    // How often a stopped run closes the control's modal dialogs.
    static constexpr int ModalClosePollMs = 100;

private:
    bool addCommand(const QString &name, const QStringList &arguments, const QString &origin);
    bool runCommand(const Command &command);
    bool ensureControl();
    bool connectServer(const QStringList &arguments);
    bool showLayout(const QString &layout);
    bool callMethod(const QString &name, const QVariantList &arguments);
    bool checkNumbers(const QString &name, const QStringList &arguments, const QString &origin);
    static QString text(const QVariant &value);
    void wait(int ms);

    QTextStream &m_out;
    QTextStream &m_err;
    QString m_module;
    int m_width = 1280;
    int m_height = 720;
    bool m_help = false;
    bool m_statistics = false;
    bool m_connected = false; // a connect succeeded and no close followed
    bool m_stopped = false;
    QEventLoop *m_waitLoop = nullptr; // the loop of the wait under way
    std::unique_ptr<QTimer> m_modalCloser;
    QList<Command> m_commands;
    std::unique_ptr<QKivHost> m_host;
    std::unique_ptr<QWidget> m_window;
};
