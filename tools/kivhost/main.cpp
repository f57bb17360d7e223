// kivhost: a small container program for the viewer control. It loads the
// control module, creates the control through the module's class factory,
// embeds it in a window and drives it by name, for example
//   kivhost --connect 127.0.0.1 9000 admin secret --layout 0 --run-seconds 5
//           --camera 0 --run-seconds 2 --snapshot out.png

#include "tools/kivhost/qkivhostscript.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
    // The control reads its client options from the process arguments:
    // --statistics becomes "-videoStatistics 1" there.
    std::vector<char *> args(argv, argv + argc);
    char statisticsKey[] = "-videoStatistics";
    char statisticsValue[] = "1";
    bool statistics = false;
    for (int i = 1; i < argc; ++i)
        statistics = statistics || std::strcmp(argv[i], "--statistics") == 0;
    if (statistics) {
        args.push_back(statisticsKey);
        args.push_back(statisticsValue);
    }
    int count = int(args.size());
    args.push_back(nullptr);
    QApplication application(count, args.data());
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = application.arguments().mid(1);
    if (statistics)
        arguments.resize(arguments.size() - 2);

    int code = 0;
    {
        QKivHostScript script(out, err);
        if (!script.parseArguments(arguments))
            code = 2;
        else if (script.helpRequested() || script.commands().isEmpty())
            out << QKivHostScript::usage();
        else
            code = script.run();
        out.flush();
    }
    err.flush();
    return code;
}
