/*
 * Carries the client from its command line to its teardown, with the parsed options kept in
 * m_options to steer each later step. start() builds the core, the client and the main window in
 * that order, as each is handed the one before, and queues timers that fire once the event loop
 * runs. The timed run and the termination signals both end in exitApplication(), which asks the
 * windows to close but deletes nothing. stop() then takes down what start() built, in reverse
 * order.
 */
#include "tools/kiv/qkivprogram.h"

#include "client/app/qconnectionaddressbook.h"
#include "client/assembly/qkiv.h"
#include "client/base/archiveinterface.h"
#include "client/views/qmainapplicationwindow.h"
#include "core/app/qcorepluginmanager.h"
#include "core/app/qcoresettingsmanager.h"
#include "core/assembly/qapp.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "tools/common/qterminationsignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>

namespace {

// The form of name the window manager lists as an application window.
const QString WindowName = QStringLiteral("window.n0");
const QString OwnerName = QStringLiteral("kiv");

} // namespace

// Walks the arguments once and picks out this program's keys. Others are stepped over one argument
// at a time: "-settings_path /x" takes two rounds and matches nothing. When a key is repeated, the
// last value stands. After a false return, the options read before the bad one stay set.
bool QKivProgram::parseOptions(const QStringList &arguments, Options *options, QString *error)
{
    // The first argument is the program.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &key = arguments.at(i);
        if (key == QLatin1String("-h") || key == QLatin1String("--help")) {
            options->help = true;
            continue;
        }
        const bool own = key == QLatin1String("-profile") || key == QLatin1String("-module_dir")
                         || key == QLatin1String("-run_seconds")
                         || key == QLatin1String("-screenshot")
                         || key == QLatin1String("-archive_screenshot");
        if (!own)
            continue;
        // With "kiv -profile" the key is at i = 1 and the size is 2, so 1 + 1 >= 2 reports the
        // missing value instead of reading past the end.
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(key);
            return false;
        }
        const QString value = arguments.at(++i);
        if (key == QLatin1String("-profile")) {
            // The profile's settings live in a folder of its name: a name no
            // folder can take would connect with nothing kept.
            if (!QCoreSettingsManager::isStorableProfile(value)) {
                *error = QStringLiteral("-profile needs a name that fits a settings folder "
                                        "(at most 255 bytes), not one of %1 characters")
                             .arg(value.size());
                return false;
            }
            options->profile = value;
        } else if (key == QLatin1String("-module_dir")) {
            options->moduleDir = value;
        } else if (key == QLatin1String("-screenshot")) {
            options->screenshot = value;
        } else if (key == QLatin1String("-archive_screenshot")) {
            options->archiveScreenshot = value;
        } else {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // Zero is accepted and closes the program as soon as the event loop runs. Negative
            // numbers are refused because -1 in the options stands for no time limit.
            if (!ok || seconds < 0) {
                *error = QStringLiteral("-run_seconds needs a whole number of seconds, not \"%1\"")
                             .arg(value);
                return false;
            }
            options->runSeconds = seconds;
        }
    }
    return true;
}

QString QKivProgram::usage()
{
    return QStringLiteral(
        "usage: kiv [-profile NAME] [-module_dir DIR] [-run_seconds N] [-screenshot FILE]\n"
        "           [-settings_path DIR] [-log_path DIR] [other core and client options]\n"
        "  -profile NAME     connect this connection profile at start (a name the address\n"
        "                    book lacks is added as a direct-recorder profile)\n"
        "  -module_dir DIR   folder of core.ini, kiv.ini, coreplugins, icons, lang, styles\n"
        "                    (default: the program's folder)\n"
        "  -run_seconds N    close the application after N seconds\n"
        "  -screenshot FILE  save a picture of the whole window before closing\n"
        "  -archive_screenshot FILE\n"
        "                    after -run_seconds, show the archive browser playing the\n"
        "                    recordings of 30 minutes ago for as long again, then save\n"
        "                    a picture of the window and close\n"
        "  -videoStatistics 1  print the video picture counters on stderr once a second\n");
}

QKivProgram::QKivProgram(const Options &options, QObject *parent)
    : QObject(parent), m_options(options)
{
    // applicationDirPath() needs the application object, so a program without a module folder has
    // to be constructed after it.
    if (m_options.moduleDir.isEmpty())
        m_options.moduleDir = QCoreApplication::applicationDirPath();
}

QKivProgram::~QKivProgram()
{
    stop();
    // The signals get their default action back only once all is down.
    delete std::exchange(m_signals, nullptr);
}

bool QKivProgram::installSignalHandlers()
{
    // A second call reuses the object; another connect() would run exitApplication() twice for one
    // signal. The slot takes no argument, so the signal's number is dropped here.
    if (!m_signals) {
        m_signals = new QTerminationSignals(this);
        connect(m_signals, &QTerminationSignals::received, this, &QKivProgram::exitApplication);
    }
    return m_signals->install();
}

bool QKivProgram::start(const QStringList &arguments)
{
    // Set before the core is built, since Qt derives its standard paths and default settings
    // location from these names.
    QCoreApplication::setApplicationName(QStringLiteral("KIV"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vovuvurazeru"));

    m_core = new QApp(m_options.moduleDir, arguments, false);
    // The plug-in is added between construction and init(), so that it is already registered when
    // the core initializes.
    static_cast<QCorePluginManager *>(m_core->pluginManager())
        ->addPlugin(new QPluginCoreDeviceTarn(OwnerName));
    m_core->init();

    QKiv::Setup setup;
    setup.directory = m_options.moduleDir;
    setup.arguments = arguments;
    m_client = new QKiv(QCoreApplication::instance(), m_core, setup);
    m_client->plugins()->loadPlugins(m_options.moduleDir, m_client);

    QContextData context;
    context.insert(QStringLiteral("window"), WindowName);
    context.insert(QStringLiteral("winnum"), 0);
    // The same name goes to the window, its context and setCurrent(); the three have to stay equal
    // for the manager to find this window.
    m_window = new QMainApplicationWindow(m_client, WindowName, context);
    m_client->windows()->setCurrent(WindowName);
    m_window->show();

    // A delay of 0 runs the slot from the event loop, after start() has returned, so the window is
    // shown before connecting begins.
    if (!m_options.profile.isEmpty())
        QTimer::singleShot(0, this, &QKivProgram::connectProfile);
    // Counted from here, not from the moment a profile is connected: with 5, the timer fires after
    // 5000 ms.
    if (m_options.runSeconds >= 0)
        QTimer::singleShot(m_options.runSeconds * 1000, this, &QKivProgram::onRunTimeElapsed);
    return true;
}

void QKivProgram::connectProfile()
{
    // stop() may have run between the queuing of this call and its delivery.
    if (!m_client)
        return;
    QConnectionManager *connection = m_client->connection();
    QConnectionAddressBook *book = connection->addressBook();
    int index = book ? book->indexOf(m_options.profile) : -1;
    if (book && index < 0) {
        book->addAddress(QConnectionAddress(m_options.profile, QString(), 0, QString(), QString(),
                                            m_options.profile, QString(), false, false, false));
        // The position is looked up again rather than assumed to be the last. If the name is still
        // not found, or there is no address book, the same address is built below as a temporary
        // and connected directly.
        index = book->indexOf(m_options.profile);
    }
    const QConnectionAddress address =
        index >= 0 ? book->address(index)
                   : QConnectionAddress(m_options.profile, QString(), 0, QString(), QString(),
                                        m_options.profile, QString(), false, false, false);
    if (!connection->connect(address))
        qWarning("kiv: could not connect the profile \"%s\"", qPrintable(m_options.profile));
}

void QKivProgram::onRunTimeElapsed()
{
    saveScreenshot(m_options.screenshot);
    // Without a second picture to take, or without a window or client to take it from, the run
    // ends here.
    if (m_options.archiveScreenshot.isEmpty() || !m_window || !m_client) {
        exitApplication();
        return;
    }
    // The second period is as long as the first, so 5 seconds make about 10 in all. A missing
    // player only gives a warning; the second picture is still taken.
    playArchive();
    QTimer::singleShot(m_options.runSeconds * 1000, this, &QKivProgram::onArchiveTimeElapsed);
}

void QKivProgram::onArchiveTimeElapsed()
{
    saveScreenshot(m_options.archiveScreenshot);
    exitApplication();
}

void QKivProgram::saveScreenshot(const QString &fileName)
{
    // An empty name means that no picture was asked for. A failed one is a warning and does not
    // change how the program ends.
    if (!m_window || fileName.isEmpty())
        return;
    // From the screen, so that the OpenGL video windows inside are in it.
    QScreen *screen = m_window->screen();
    const QPixmap picture = screen ? screen->grabWindow(m_window->winId()) : QPixmap();
    if (picture.isNull() || !picture.save(fileName))
        qWarning("kiv: could not save the screenshot to %s", qPrintable(fileName));
}

// The archive browser's tab, and its player at normal speed from 30 minutes
// back, as a user would start it.
void QKivProgram::playArchive()
{
    constexpr int ArchiveTab = 1;
    constexpr qint64 BackMs = 30 * 60 * 1000;
    m_window->setCurrTab(ArchiveTab);
    ArchiveInterface *archive = m_client->archive();
    ArchivePlayerInterface *player = archive ? archive->player(0) : nullptr;
    if (!player) {
        qWarning("kiv: no archive player");
        return;
    }
    // Positioned first and then started, so that playback begins at the wanted time: 30 * 60 *
    // 1000 = 1800000 ms before now.
    player->seek(QDateTime::currentMSecsSinceEpoch() - BackMs);
    player->playX1();
}

// Reached from the timers and from SIGINT or SIGTERM. The objects stay alive until the event loop
// has returned and stop() runs.
void QKivProgram::exitApplication()
{
    if (m_client)
        m_client->exitApplication();
    else
        QApplication::closeAllWindows();
}

void QKivProgram::stop()
{
    // The QPointer is null if the window has already deleted itself, and deleting null does
    // nothing. Clearing each pointer is what lets the destructor call stop() again after main()
    // did.
    delete m_window.data();
    m_window = nullptr;
    if (m_client) {
        m_client->connection()->disconnect();
        delete std::exchange(m_client, nullptr);
    }
    // The core goes last because the client was constructed on it.
    if (m_core) {
        m_core->exit();
        delete std::exchange(m_core, nullptr);
    }
}
