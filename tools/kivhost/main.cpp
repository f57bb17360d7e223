// kivhost: a small container program for the viewer control. It loads the
// control module, creates the control through the module's class factory,
// embeds it in a window and drives it by name, for example
//   kivhost --connect 127.0.0.1 9000 admin secret --layout 0 --run-seconds 5
//           --camera 0 --run-seconds 2 --snapshot out.png

#include "tools/kivhost/qkivhostscript.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    int code = 0;
    {
        QKivHostScript script(out, err);
        if (!script.parseArguments(application.arguments().mid(1)))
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
