// kivhost: a small container program for the viewer control. It loads the
// control module, creates the control through the module's class factory,
// embeds it in a window and drives it by name, for example
//   kivhost --connect 127.0.0.1 9000 admin secret --layout 0 --run-seconds 5
//           --camera 0 --run-seconds 2 --snapshot out.png
// It ends after the last command, when its window is closed, or on SIGINT or
// SIGTERM (status 0 for these three); the control is torn down in each case.

#include "tools/common/qterminationsignals.h"
#include "tools/kivhost/qkivhostscript.h"

#include <QtWidgets/QApplication>

#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    // The command line is checked before anything needs a display: the
    // usage and a usage error print without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    auto script = std::make_unique<QKivHostScript>(out, err);
    if (!script->parseArguments(arguments)) {
        err.flush();
        return 2;
    }
    if (script->helpRequested() || script->commands().isEmpty()) {
        out << QKivHostScript::usage();
        out.flush();
        return 0;
    }

    // The control reads its client options from the process arguments:
    // --statistics becomes "-videoStatistics 1" there.
    std::vector<char *> args(argv, argv + argc);
    char statisticsKey[] = "-videoStatistics";
    char statisticsValue[] = "1";
    if (script->statisticsRequested()) {
        args.push_back(statisticsKey);
        args.push_back(statisticsValue);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    QApplication application(count, args.data());

    int code = 0;
    {
        QTerminationSignals termination;
        if (!termination.install())
            err << "kivhost: SIGINT and SIGTERM will not end the program cleanly\n";
        QObject::connect(&termination, &QTerminationSignals::received, [&script](int signal) {
            if (script)
                script->stop(QTerminationSignals::name(signal));
        });
        code = script->run();
        out.flush();
        // The control and its window go before the application object; a
        // signal meanwhile is still taken.
        script.reset();
    }
    err.flush();
    return code;
}
