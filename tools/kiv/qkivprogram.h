#pragma once

#include "client/views/qmainapplicationwindow.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class QApp;
class QKiv;
class QTerminationSignals;

// The client program around the event loop: builds the core with the
// recorder plug-in, the client application object and its main window
// (registered with the window manager as "window.n0"), and takes them down in
// the reverse order. The program ends when the last window closes: the exit
// action, the window's close button, or SIGINT/SIGTERM, which close all
// windows through the application object.
//
// Options (the core's and the client's own "-key value" options such as
// "-settings_path" are passed on untouched):
//   -profile NAME     connect this connection profile at start; a name the
//                     address book lacks is added as a direct-recorder profile
//   -module_dir DIR   folder of "core.ini", "kiv.ini", "coreplugins", "icons"
//                     and the other module files (default: the program's)
//   -run_seconds N    close the application after N seconds
//   -screenshot FILE  save a picture of the whole window just before that
//   -archive_screenshot FILE
//                     after that picture, show the archive browser playing the
//                     recordings of 30 minutes ago for as long again, then
//                     save a picture of it and close
class QKivProgram : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString profile;
        QString moduleDir;
        int runSeconds = -1;
        QString screenshot;
        QString archiveScreenshot;
        bool help = false;
    };

    // Reads the program's own options; false with `error` set for a bad one.
    static bool parseOptions(const QStringList &arguments, Options *options, QString *error);
    static QString usage();

    explicit QKivProgram(const Options &options, QObject *parent = nullptr);
    ~QKivProgram() override;

    // Builds everything and shows the window; false when the core failed.
    bool start(const QStringList &arguments);
    // Tears down in order; safe to call twice.
    void stop();

    QKiv *client() const { return m_client; }
    QMainApplicationWindow *window() const { return m_window; }

    // Routes SIGINT and SIGTERM into the event loop of this program.
    bool installSignalHandlers();

public slots:
    // Closes all windows (the event loop ends with the last one).
    void exitApplication();

private slots:
    void onRunTimeElapsed();
    void onArchiveTimeElapsed();
    void connectProfile();

private:
    void saveScreenshot(const QString &fileName);
    void playArchive();

    Options m_options;
    QApp *m_core = nullptr;
    QKiv *m_client = nullptr;
    QPointer<QMainApplicationWindow> m_window; // deletes itself when told to exit
    QTerminationSignals *m_signals = nullptr;
};
