/*
 * Turns the command line and the script files it names into one list of commands, then runs them
 * against a control in a window. parseArguments() and parseScript() check names and value counts
 * against Specs and pass on to addCommand(), which applies settings at once and queues the rest.
 * run() feeds the queue to runCommand(), which loads the module and creates control and window
 * when first needed. stop() sets m_stopped and ends the current wait, so that run() returns early.
 * At the end the control is released before its window.
 */
#include "tools/kivhost/qkivhostscript.h"

#include "tools/kivhost/qkivhost.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QImageWriter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

namespace {

// One row of the command table. The count is what both parsers enforce, and the help text is
// printed by usage() as it stands, padding included.
struct CommandSpec
{
    const char *name;
    int arguments; // -1: one or more
    const char *help;
};

// A new command needs a row here and a branch in addCommand() or runCommand(). With the row alone
// it would parse, and then fail at run time as an unknown command.
constexpr CommandSpec Specs[] = {
    {"module", 1, "FILE        the control module (default: libkiv_axcontrol.so beside the host)"},
    {"size", 2, "W H           size of the host window (default 1280 720)"},
    {"connect", 4, "HOST PORT LOGIN PASSWORD   connectServer, then wait for \"Connected\"; "
                   "PASSWORD - reads it from the standard input"},
    {"close", 0, "             closeServer"},
    {"layout", 1, "N|NAME     showLayout by number or by layout name"},
    {"camera", 1, "N          showCamera"},
    {"stream", 1, "N          set videoStream (0..2)"},
    {"output", 2, "N on|off   setOutputOn"},
    {"context", 1, "NAME      setInputContext"},
    {"archive", 1, "on|off    setArchiveMode"},
    {"call", -1, "\"NAME ARGS...\"   call a method by name"},
    {"get", 1, "NAME          print a property"},
    {"set", 2, "NAME VALUE    write a property"},
    {"run-seconds", 1, "N     keep the window running for N seconds"},
    {"snapshot", 1, "FILE     snapshot of the current camera into an image file"},
    {"list", 0, "              print the control's properties and methods"},
    {"register", 0, "          DllRegisterServer"},
    {"unregister", 0, "        DllUnregisterServer"},
    {"dump-idl", 1, "FILE      DumpIDL"},
    {"script", 1, "FILE        run the commands of a script file, one a line"},
    {"statistics", 0, "        print the video picture counters on stderr once a second "
                      "(command line only)"},
};

// Qt's own command-line options, which QApplication takes out of the
// arguments it is given (Qt 6.4 with the X11 platform): QGuiApplication's,
// QApplication's and the X11 platform's. Each reads with one or two leading
// dashes ("-platform", "--platform"). Qt's parts read them one after the
// other, each through all that the parts before left, in the order of
// QtReader: "-qwindowtitle -name x" is a title and an argument "x", while
// "-plugin -name x" is an instance name and a "-plugin" without a value.
// Qt takes the X11 ones under the X11 platform only; they are taken here
// whatever the platform, as under another one nothing reads them.
enum class QtReader { Platform, X11, Core, Gui, Widgets };

// How an option treats the argument after it. Next and NextIfAny differ only when nothing follows:
// the first is still removed, the second stays in the list.
enum class QtValue {
    None, // -reverse
    Next, // -platform xcb; taken also alone, at the end
    NextIfAny, // -display :1; left in the arguments alone, at the end
    Joined, // -style=fusion
};

// A name is stored without its dashes; for Joined it ends in "=", since the rest of the same
// argument is the value.
struct QtOption
{
    QtReader reader;
    const char *name;
    QtValue value;
};

constexpr QtOption QtOptions[] = {
    // QGuiApplication, as it chooses the platform; the X11 names of the
    // window options among them.
    {QtReader::Platform, "platform", QtValue::Next},
    {QtReader::Platform, "platformpluginpath", QtValue::Next},
    {QtReader::Platform, "platformtheme", QtValue::Next},
    {QtReader::Platform, "qwindowgeometry", QtValue::Next},
    {QtReader::Platform, "geometry", QtValue::Next},
    {QtReader::Platform, "qwindowtitle", QtValue::Next},
    {QtReader::Platform, "title", QtValue::Next},
    {QtReader::Platform, "qwindowicon", QtValue::Next},
    {QtReader::Platform, "icon", QtValue::Next},
    // The X11 platform as it loads.
    {QtReader::X11, "display", QtValue::NextIfAny},
    {QtReader::X11, "name", QtValue::NextIfAny},
    {QtReader::X11, "visual", QtValue::NextIfAny},
    {QtReader::X11, "nograb", QtValue::None},
    {QtReader::X11, "dograb", QtValue::None},
    // QCoreApplication.
    {QtReader::Core, "qmljsdebugger", QtValue::NextIfAny},
    {QtReader::Core, "qmljsdebugger=", QtValue::Joined},
    // QGuiApplication.
    {QtReader::Gui, "plugin", QtValue::Next},
    {QtReader::Gui, "session", QtValue::NextIfAny},
    {QtReader::Gui, "style", QtValue::NextIfAny},
    {QtReader::Gui, "style=", QtValue::Joined},
    {QtReader::Gui, "reverse", QtValue::None},
    {QtReader::Gui, "testability", QtValue::None},
    // QApplication.
    {QtReader::Widgets, "stylesheet", QtValue::NextIfAny},
    {QtReader::Widgets, "stylesheet=", QtValue::Joined},
    {QtReader::Widgets, "widgetcount", QtValue::None},
    {QtReader::Widgets, "qdevel", QtValue::None},
    {QtReader::Widgets, "qdebug", QtValue::None},
};

// Finds the option that this reader takes, or null. "--platform" loses one dash, then the other,
// and is compared as "platform"; "---platform" keeps a dash and matches nothing, and an argument
// without a dash is never an option.
const QtOption *findQtOption(QtReader reader, QStringView argument)
{
    if (argument.startsWith(u"--"))
        argument = argument.mid(1);
    if (!argument.startsWith(u'-'))
        return nullptr;
    argument = argument.mid(1);
    for (const QtOption &option : QtOptions) {
        const QLatin1StringView name(option.name);
        // Joined options match by prefix, so "style=" takes "style=fusion" but not
        // "stylesheet=a.qss". The others must match whole.
        if (option.reader == reader
            && (option.value == QtValue::Joined ? argument.startsWith(name) : argument == name))
            return &option;
    }
    return nullptr;
}

// What QApplication leaves of the program's arguments.
QStringList withoutQtOptions(QStringList arguments)
{
    for (const QtReader reader :
         {QtReader::Platform, QtReader::X11, QtReader::Core, QtReader::Gui, QtReader::Widgets}) {
        // Each reader works on what the previous one left, so the passes cannot be merged into
        // one. "--size -display :1 640 480" passes the Platform reader unchanged, loses "-display
        // :1" to X11 and ends as "--size 640 480".
        QStringList left;
        for (qsizetype i = 0; i < arguments.size(); ++i) {
            const QtOption *option = findQtOption(reader, arguments.at(i));
            const bool valueFollows = i + 1 < arguments.size();
            // A NextIfAny option at the very end is kept, as Qt keeps it; parseArguments() then
            // reports it as unknown.
            if (!option || (option->value == QtValue::NextIfAny && !valueFollows))
                left << arguments.at(i);
            else if (option->value == QtValue::Next || option->value == QtValue::NextIfAny)
                ++i;
        }
        // An option skipped above was not copied to the list, and ++i has skipped its value too.
        arguments = left;
    }
    return arguments;
}

// The window that holds the control. Closing it (the window manager's close
// button) ends the script; the close is accepted, so the window goes at once.
class HostScriptWindow : public QWidget
{
public:
    explicit HostScriptWindow(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The base class decides first whether the close is accepted; the callback, which stops
        // the script, runs only after that.
        QWidget::closeEvent(event);
        if (event->isAccepted())
            m_onClose();
    }

private:
    std::function<void()> m_onClose;
};

const CommandSpec *findSpec(const QString &name)
{
    for (const CommandSpec &spec : Specs) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

// When the text is no number, *value becomes 0, so callers have to look at the return value.
bool toInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

bool toIntInRange(const QString &text, int low, int high, int *value)
{
    return toInt(text, value) && *value >= low && *value <= high;
}

// Accepts on, true, 1 and off, false, 0 in lower case. For other text *value is left alone and the
// result is false.
bool toSwitch(const QString &text, bool *value)
{
    if (text == QStringLiteral("on") || text == QStringLiteral("true") || text == QStringLiteral("1"))
        *value = true;
    else if (text == QStringLiteral("off") || text == QStringLiteral("false")
             || text == QStringLiteral("0"))
        *value = false;
    else
        return false;
    return true;
}

} // namespace

QKivHostScript::QKivHostScript(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}

QKivHostScript::~QKivHostScript()
{
    // The timer goes first, so that it closes no dialog while the control is being torn down.
    m_modalCloser.reset();
    // The control goes before the window it sits in.
    if (m_host)
        m_host->release();
    m_window.reset();
}

// Explains a snapshot that the control reported as not saved. The causes are tried in turn: a
// format that cannot be written, a file that cannot be opened, and otherwise a missing picture.
// "out.PNG" is looked up as "png"; a name without a suffix gives an empty format and fails the
// first test.
QString QKivHostScript::snapshotFailure(const QString &fileName)
{
    // The control writes the format that the file name's suffix names.
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QStringLiteral("snapshot: %1 names no image format the control can write")
            .arg(fileName);
    // Open for appending: an existing file keeps its content, a new one is
    // removed again.
    const bool existed = QFileInfo::exists(fileName);
    // Opening is the real test of whether the path can be written, and it creates a missing file;
    // that is why its existence was noted before.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QStringLiteral("snapshot: %1 could not be written: %2")
            .arg(fileName, file.errorString());
    file.close();
    if (!existed)
        file.remove();
    return QStringLiteral("snapshot: no picture of the current camera was saved to %1")
        .arg(fileName);
}

QString QKivHostScript::usage()
{
    QString text = QStringLiteral(
        "Usage: kivhost [--COMMAND ARGS...]...\n"
        "Creates the viewer control, embeds it in a window and runs the commands in order.\n"
        "It ends after the last command, or at once when the window is closed or on SIGINT\n"
        "or SIGTERM (status 0).\n"
        "In a script file the same commands are written without \"--\", one a line.\n\n");
    for (const CommandSpec &spec : Specs)
        text += QStringLiteral("  --%1 %2\n").arg(QLatin1String(spec.name), QLatin1String(spec.help));
    return text;
}

// Applies or queues one command whose value count the parser has checked. origin is the prefix for
// messages: "kivhost" for the command line, or file and line for a script.
bool QKivHostScript::addCommand(const QString &name, const QStringList &arguments,
                                const QString &origin)
{
    if (name == QStringLiteral("module")) {
        // Kept until ensureControl() loads the module. As all parsing comes before run(), the
        // command works from any position, and the last one given counts.
        m_module = arguments.value(0);
        return true;
    }
    if (name == QStringLiteral("size")) {
        int w = 0;
        int h = 0;
        if (!toInt(arguments.value(0), &w) || !toInt(arguments.value(1), &h) || w <= 0 || h <= 0) {
            m_err << origin << ": size needs two positive numbers\n";
            return false;
        }
        // Read when the window is created, so "--layout 0 --size 800 600" also opens at 800 by
        // 600.
        m_width = w;
        m_height = h;
        return true;
    }
    if (name == QStringLiteral("statistics")) {
        // main() passes it to the control as the client option
        // "-videoStatistics 1" before the control reads the process arguments.
        if (origin == QStringLiteral("kivhost")) {
            // Script origins have the form "file:line" and so never equal "kivhost", which keeps
            // the option out of scripts.
            m_statistics = true;
            return true;
        }
        m_err << origin << ": statistics is a command-line option\n";
        return false;
    }
    if (name == QStringLiteral("script")) {
        // A relative name is resolved against the working directory, also when the command stands
        // in another script.
        QFile file(arguments.value(0));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            m_err << origin << ": cannot read the script " << arguments.value(0) << "\n";
            return false;
        }
        // The script's commands are queued right here, between those before and after it: "--close
        // --script a.txt --list" runs close, the lines of a.txt, then list.
        return parseScript(QString::fromUtf8(file.readAll()), arguments.value(0));
    }
    if (!checkNumbers(name, arguments, origin))
        return false;
    m_commands.append({name, arguments});
    return true;
}

// Tests the numbers of camera, output, stream and run-seconds; other commands pass. runCommand()
// converts the same texts later without testing them again.
bool QKivHostScript::checkNumbers(const QString &name, const QStringList &arguments,
                                  const QString &origin)
{
    // Every number is checked before anything runs: a value out of range
    // would otherwise be passed on, and the control ignores it silently.
    int number = 0;
    if (name == QStringLiteral("camera") || name == QStringLiteral("output")) {
        if (!toIntInRange(arguments.value(0), 0, MaxObjectNumber, &number)) {
            m_err << origin << ": " << name << " needs a number from 0 to " << MaxObjectNumber
                  << ", not " << arguments.value(0) << "\n";
            return false;
        }
    } else if (name == QStringLiteral("stream")) {
        if (!toIntInRange(arguments.value(0), 0, MaxStream, &number)) {
            m_err << origin << ": stream needs a number from 0 to " << MaxStream << ", not "
                  << arguments.value(0) << "\n";
            return false;
        }
    } else if (name == QStringLiteral("run-seconds")) {
        bool ok = false;
        const double seconds = arguments.value(0).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > MaxRunSeconds) {
            m_err << origin << ": run-seconds needs a number of seconds from 0 to "
                  << MaxRunSeconds << ", not " << arguments.value(0) << "\n";
            return false;
        }
    }
    return true;
}

bool QKivHostScript::parseArguments(const QStringList &arguments)
{
    // Qt takes its options wherever they stand, also where one of ours
    // expects a value: the host reads what Qt leaves.
    const QStringList own = withoutQtOptions(arguments);
    // Options are handled from left to right, and a false return leaves the earlier commands
    // queued; the caller is expected not to run them. After --help the rest is still checked.
    for (qsizetype i = 0; i < own.size(); ++i) {
        const QString &option = own.at(i);
        if (option == QStringLiteral("--help") || option == QStringLiteral("-h")) {
            m_help = true;
            continue;
        }
        // Without the leading "--" the argument is no command, so a surplus value such as the 3 in
        // "--size 1 2 3" ends here as an unknown option.
        const CommandSpec *spec
            = option.startsWith(QStringLiteral("--")) ? findSpec(option.mid(2)) : nullptr;
        if (!spec) {
            m_err << "kivhost: unknown option " << option << "\n";
            return false;
        }
        const int count = spec->arguments < 0 ? 1 : spec->arguments;
        // The last value would be at i + count. "--size 640" has i = 0, count = 2 and two
        // arguments, so 2 >= 2 reports the shortage; a command without values never fails here.
        if (i + count >= own.size()) {
            m_err << "kivhost: " << option << " needs " << count << " value(s)\n";
            return false;
        }
        // Values are taken by count and not by look, so one that begins with dashes is still a
        // value.
        QStringList values = own.mid(i + 1, count);
        i += count;
        // "--call" takes the method and its arguments as one value.
        if (spec->arguments < 0)
            values = QProcess::splitCommand(values.value(0));
        // An empty or blank string passes the count test but splits into nothing, and a call needs
        // at least its method name.
        if (spec->arguments < 0 && values.isEmpty()) {
            m_err << "kivhost: " << option << " needs a method name\n";
            return false;
        }
        if (!addCommand(option.mid(2), values, QStringLiteral("kivhost")))
            return false;
    }
    return true;
}

// Reads one command a line, skipping blank lines and lines that start with "#". It stops at the
// first bad line and names it as "file:line", counting from 1 with the skipped lines included.
bool QKivHostScript::parseScript(const QString &text, const QString &origin)
{
    int lineNumber = 0;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Double quotes keep spaces together: context "front door" gives the command and one
        // value.
        const QStringList tokens = QProcess::splitCommand(line);
        const QString where = QStringLiteral("%1:%2").arg(origin).arg(lineNumber);
        const CommandSpec *spec = tokens.isEmpty() ? nullptr : findSpec(tokens.first());
        if (!spec) {
            m_err << where << ": unknown command " << tokens.value(0) << "\n";
            return false;
        }
        const QStringList values = tokens.mid(1);
        // The rest of the line has to match the count exactly, as no next option follows that
        // could take a surplus value. For call, the method and its arguments are separate tokens
        // here and need no second split.
        if ((spec->arguments >= 0 && values.size() != spec->arguments)
            || (spec->arguments < 0 && values.isEmpty())) {
            m_err << where << ": wrong number of values for " << tokens.first() << "\n";
            return false;
        }
        if (!addCommand(tokens.first(), values, where))
            return false;
    }
    return true;
}

// Provides a host object with a loaded module, but not the control, which runCommand() creates
// later. This lets register, unregister and dump-idl run without a control or a window. After the
// first successful load it returns at once.
bool QKivHostScript::ensureControl()
{
    if (m_host && m_host->hasControl())
        return true;
    if (!m_host)
        m_host = std::make_unique<QKivHost>();
    if (!m_host->isLoaded()) {
        const QString module = m_module.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/libkiv_axcontrol.so")
            : m_module;
        if (!m_host->load(module)) {
            m_err << "kivhost: " << m_host->errorString() << "\n";
            return false;
        }
    }
    return true;
}

// Runs the queue in order up to the first failure. The result is 1 for a failed command and 0 when
// all ran or the script was stopped.
int QKivHostScript::run()
{
    int code = 0;
    for (const Command &command : m_commands) {
        // Tested before each command, since stop() can arrive while the previous one is running
        // its event loop.
        if (m_stopped)
            break;
        // A command cut short by stop() is no failure.
        if (!runCommand(command) && !m_stopped) {
            code = 1;
            break;
        }
        m_out.flush();
    }
    // No command is left in a modal dialog by now, so the timer has done its work.
    m_modalCloser.reset();
    m_out.flush();
    return code;
}

// Asks the script to end; it does not wait for that. Only the first reason is printed, as later
// calls return at once, for example when the window is closed after a signal.
void QKivHostScript::stop(const QString &reason)
{
    if (m_stopped)
        return;
    // Set before the loop is told to quit, so that the code returning from wait() already sees it.
    m_stopped = true;
    m_out << "stopped: " << reason << "\n";
    m_out.flush();
    if (m_waitLoop)
        m_waitLoop->quit();
    // A call of the control that runs a modal dialog (a connect the recorder
    // is slow to answer shows "Please wait...", a failed one an error box)
    // returns only once the dialog is closed.
    if (QCoreApplication::instance() && !m_modalCloser) {
        // A repeating timer also catches a dialog that opens after the stop, or a second one
        // behind the first. It works inside the dialog's own event loop, where the waiting command
        // cannot.
        m_modalCloser = std::make_unique<QTimer>();
        m_modalCloser->setInterval(ModalClosePollMs);
        QObject::connect(m_modalCloser.get(), &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        m_modalCloser->start();
    }
}

// Runs one queued command and returns false when it failed, with the message already printed. The
// order of the checks matters: the connection first, so that a refused command loads nothing, then
// the module, then the control, and then the command itself.
bool QKivHostScript::runCommand(const Command &command)
{
    const QString &name = command.name;
    const QStringList &args = command.arguments;
    // These act on the recorder's objects or streams: without a connection
    // nothing would happen, yet the control reports success.
    if (!m_connected
        && (name == QStringLiteral("camera") || name == QStringLiteral("output")
            || name == QStringLiteral("stream"))) {
        m_err << name << ": not connected to a recorder\n";
        return false;
    }
    // A module that cannot be loaded fails whichever command comes first.
    if (!ensureControl())
        return false;

    // Commands that need the module only.
    if (name == QStringLiteral("register") || name == QStringLiteral("unregister")
        || name == QStringLiteral("dump-idl")) {
        const int result = name == QStringLiteral("register") ? m_host->registerServer()
            : name == QStringLiteral("unregister")            ? m_host->unregisterServer()
                                                              : m_host->dumpIdl(args.value(0));
        m_out << name << ": " << QKivHost::resultText(result) << "\n";
        return QAxResult::succeeded(result);
    }

    // The control and its window are created once, by the first command that needs them, and serve
    // the ones that follow.
    if (!m_host->hasControl()) {
        if (!m_host->create()) {
            m_err << "kivhost: " << m_host->errorString() << "\n";
            return false;
        }
        // Installed after create(), so events the control sends while it is being created are not
        // printed. Each line is flushed, since events also arrive in the middle of a long wait.
        m_host->setEventHandler([this](const QString &event, const QVariantList &arguments) {
            QStringList values;
            for (const QVariant &value : arguments)
                values.append(text(value));
            m_out << "event " << event << "(" << values.join(QStringLiteral(", ")) << ")\n";
            m_out.flush();
        });
        // Closing the window goes through stop(), so it ends a running wait just as a signal does.
        m_window = std::make_unique<HostScriptWindow>(
            [this] { stop(QStringLiteral("the window was closed")); });
        m_window->setWindowTitle(QStringLiteral("KIV host"));
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // A control without a widget leaves the window empty, and the commands still work by name.
        if (QWidget *control = m_host->widget())
            layout->addWidget(control);
        m_window->resize(m_width, m_height);
        m_window->show();
        m_out << "control created\n";
    }

    if (name == QStringLiteral("connect")) {
        // A failed attempt also clears the flag, so camera, output and stream are refused after
        // it. A connectServer made through call does not set it.
        m_connected = connectServer(args);
        return m_connected;
    }
    if (name == QStringLiteral("close")) {
        // Cleared before the call, so the flag is down even when closeServer fails.
        m_connected = false;
        return callMethod(QStringLiteral("closeServer"), {});
    }
    if (name == QStringLiteral("layout"))
        return showLayout(args.value(0));
    // The numbers were checked when the command was added (checkNumbers).
    if (name == QStringLiteral("camera") || name == QStringLiteral("stream")) {
        const int number = args.value(0).toInt();
        // The stream is a property of the control while the camera is a method, hence the two ways
        // out of this branch.
        if (name == QStringLiteral("stream")) {
            const int result = m_host->setProperty(QStringLiteral("videoStream"), number);
            m_out << "videoStream " << number << ": " << QKivHost::resultText(result) << "\n";
            return QAxResult::succeeded(result);
        }
        return callMethod(QStringLiteral("showCamera"), {number});
    }
    if (name == QStringLiteral("output")) {
        bool on = false;
        // The switch word is not covered by checkNumbers(), so a wrong one shows up only when the
        // command runs.
        if (!toSwitch(args.value(1), &on)) {
            m_err << "output: expected a number and on or off\n";
            return false;
        }
        return callMethod(QStringLiteral("setOutputOn"), {args.value(0).toInt(), on});
    }
    if (name == QStringLiteral("context"))
        return callMethod(QStringLiteral("setInputContext"), {args.value(0)});
    if (name == QStringLiteral("archive")) {
        bool on = false;
        if (!toSwitch(args.value(0), &on)) {
            m_err << "archive: expected on or off\n";
            return false;
        }
        return callMethod(QStringLiteral("setArchiveMode"), {on});
    }
    if (name == QStringLiteral("call")) {
        // The arguments go out as strings, without conversion on this side; the first one is the
        // method's name.
        QVariantList values;
        for (const QString &arg : args.mid(1))
            values.append(arg);
        return callMethod(args.value(0), values);
    }
    if (name == QStringLiteral("get")) {
        QVariant value;
        const int result = m_host->property(args.value(0), &value);
        if (!QAxResult::succeeded(result)) {
            m_err << "get " << args.value(0) << ": " << QKivHost::resultText(result) << "\n";
            return false;
        }
        m_out << args.value(0) << " = " << text(value) << "\n";
        return true;
    }
    if (name == QStringLiteral("set")) {
        const int result = m_host->setProperty(args.value(0), args.value(1));
        m_out << "set " << args.value(0) << ": " << QKivHost::resultText(result) << "\n";
        return QAxResult::succeeded(result);
    }
    if (name == QStringLiteral("run-seconds")) {
        const double seconds = args.value(0).toDouble();
        m_out << "running for " << args.value(0) << " s\n";
        m_out.flush();
        // Fractions count: "0.25" waits 250 ms. The command succeeds also when stop() cuts the
        // wait short.
        wait(int(seconds * 1000));
        return true;
    }
    if (name == QStringLiteral("snapshot")) {
        QVariant saved;
        const int result
            = m_host->call(QStringLiteral("snapshot"), {args.value(0)}, &saved);
        if (!QAxResult::succeeded(result)) {
            m_err << "snapshot: " << QKivHost::resultText(result) << "\n";
            return false;
        }
        // Two results are tested: the code above says whether the call was made, and this returned
        // value whether a picture was saved.
        if (!saved.toBool()) {
            m_err << snapshotFailure(args.value(0)) << "\n";
            return false;
        }
        m_out << "snapshot saved to " << args.value(0) << "\n";
        return true;
    }
    if (name == QStringLiteral("list")) {
        for (const QString &member : m_host->memberNames())
            m_out << member << "\n";
        return true;
    }
    // Reached by a name that has a row in Specs but no branch above.
    m_err << "kivhost: unknown command " << name << "\n";
    return false;
}

// Starts the connection and then polls connectionStatus until it reads "Connected" or
// ConnectWaitSeconds have passed. Success of the call alone does not count as connected.
bool QKivHostScript::connectServer(const QStringList &args)
{
    int port = 0;
    // The port is checked here, not while parsing: 0, 65536 and "http" are all refused before the
    // control is called.
    if (!toInt(args.value(1), &port) || port <= 0 || port > 65535) {
        m_err << "connect: bad port " << args.value(1) << "\n";
        return false;
    }
    QString password = args.value(3);
    // Reading the line blocks the event loop until it arrives, so events wait for that long.
    if (password == QStringLiteral("-")) {
        QTextStream in(stdin);
        password = in.readLine();
    }
    // The password is passed on and never printed.
    m_out << "connecting to " << args.value(0) << ":" << port << " as " << args.value(2) << "\n";
    m_out.flush();
    const int result = m_host->call(QStringLiteral("connectServer"),
                                    {args.value(0), port, args.value(2), password});
    password.fill(QLatin1Char(' '));
    if (!QAxResult::succeeded(result)) {
        m_err << "connect: " << QKivHost::resultText(result) << "\n";
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QString status;
    while (timer.elapsed() < ConnectWaitSeconds * 1000) {
        QVariant value;
        // The result code is not looked at: a failed read leaves an empty status, which counts as
        // not yet connected.
        m_host->property(QStringLiteral("connectionStatus"), &value);
        status = value.toString();
        if (status == QStringLiteral("Connected"))
            break;
        // The wait runs the event loop, which lets the control make progress; a plain sleep would
        // hold it up.
        wait(100);
        // run() does not count this false as a failure, because it tests m_stopped as well.
        if (m_stopped)
            return false;
    }
    m_out << "connectionStatus = " << status << "\n";
    return status == QStringLiteral("Connected");
}

// Shows a layout given by number or by name. The number is tried first, so a layout whose name is
// "2" can be reached only by its position.
bool QKivHostScript::showLayout(const QString &layout)
{
    QVariant count;
    QVariant names;
    // A failed read leaves the count empty, which converts to 0, so each number is then refused
    // below.
    m_host->property(QStringLiteral("layoutCount"), &count);
    m_host->property(QStringLiteral("layoutNames"), &names);
    int number = -1;
    // indexOf() gives -1 for an unknown name, which the range test below turns into the error.
    // With three layouts, 0 to 2 pass and 3 does not.
    if (!toInt(layout, &number))
        number = int(names.toStringList().indexOf(layout));
    if (number < 0 || number >= count.toInt()) {
        m_err << "layout: no layout " << layout << " (the recorder has " << count.toInt()
              << ": " << names.toStringList().join(QStringLiteral(", ")) << ")\n";
        return false;
    }
    return callMethod(QStringLiteral("showLayout"), {number});
}

// Calls the control and prints the outcome: the name alone, or "name -> value" when something came
// back. A returned false is printed and is still a success; only the result code decides.
bool QKivHostScript::callMethod(const QString &name, const QVariantList &arguments)
{
    QVariant returned;
    const int result = m_host->call(name, arguments, &returned);
    if (!QAxResult::succeeded(result)) {
        m_err << name << ": " << QKivHost::resultText(result) << "\n";
        return false;
    }
    m_out << name;
    if (returned.isValid())
        m_out << " -> " << text(returned);
    m_out << "\n";
    return true;
}

// Lists and times get a form of their own: toString() gives nothing for a list of several strings,
// and for a time the milliseconds are wanted. A list of a and b prints as "[a, b]".
QString QKivHostScript::text(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return QStringLiteral("[") + value.toStringList().join(QStringLiteral(", "))
            + QStringLiteral("]");
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

// Runs the event loop for ms milliseconds, or until stop() quits it. After a stop it returns at
// once, so a later wait cannot hold up the end.
void QKivHostScript::wait(int ms)
{
    if (m_stopped)
        return;
    QEventLoop loop;
    // The loop is the timer's context: if the wait ends early and the loop is destroyed, the
    // pending shot is dropped with it.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // m_waitLoop points to a local object, so it must be put back before this method returns.
    // Saving the outer loop lets a wait started from inside another restore it.
    QEventLoop *const outer = std::exchange(m_waitLoop, &loop);
    loop.exec();
    m_waitLoop = outer;
}
