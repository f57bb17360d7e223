// kiv: the client program. Starts the core with the recorder plug-in and the
// client, shows the main application window (the connection screen until a
// profile is connected) and runs until the window is closed, the exit action
// is confirmed, or SIGINT/SIGTERM arrives. `kiv --help` lists the options.

#include "tools/kiv/qkivprogram.h"

#include <QtWidgets/QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // The command line is checked before anything needs a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QKivProgram::Options options;
    QString error;
    if (!QKivProgram::parseOptions(arguments, &options, &error)) {
        std::fprintf(stderr, "kiv: %s\n%s", qPrintable(error), qPrintable(QKivProgram::usage()));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(QKivProgram::usage()), stdout);
        return 0;
    }

    QApplication application(argc, argv);
    int code = 0;
    {
        QKivProgram program(options);
        if (!program.installSignalHandlers())
            std::fputs("kiv: SIGINT and SIGTERM will not end the program cleanly\n", stderr);
        if (!program.start(application.arguments()))
            return 1;
        code = QApplication::exec();
        program.stop();
    }
    return code;
}
