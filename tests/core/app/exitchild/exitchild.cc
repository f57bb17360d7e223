// A child process for the exit tests of the core's process globals. It holds
// them as a core application does and ends with exit() from inside the event
// loop, the way Qt's X11 connection ends a program whose display goes away:
// no stack object is destroyed, only the static ones. It should end with
// exit code 3 and no sanitizer report.
//
//   kivtest_exitchild holder-first    the holder comes before Qt's codec list
//   kivtest_exitchild registry-first  Qt's codec list comes before the holder
//   kivtest_exitchild core DIR        a running core application (its log and
//                                     settings in DIR)
//
// The source is named .cc so that the test executable's glob leaves it out.

#include "core/app/qcoreprocessglobals.h"
#include "core/assembly/qapp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtCore5Compat/QTextCodec>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    std::unique_ptr<QApp> core;
    if (mode == QLatin1String("holder-first")) {
        QCoreProcessGlobals::acquire();
        if (!QTextCodec::codecForName("Mazovia"))
            return 2;
    } else if (mode == QLatin1String("registry-first")) {
        if (!QTextCodec::codecForLocale())
            return 2;
        QCoreProcessGlobals::acquire();
    } else if (mode == QLatin1String("core") && arguments.size() == 3) {
        const QString dir = arguments.at(2);
        core = std::make_unique<QApp>(dir,
                                      QStringList{arguments.at(0), QStringLiteral("-log_path"),
                                                  dir + QStringLiteral("/logs"),
                                                  QStringLiteral("-settings_path"),
                                                  dir + QStringLiteral("/settings")},
                                      false);
        core->init();
    } else {
        std::fputs("usage: kivtest_exitchild holder-first | registry-first | core DIR\n", stderr);
        return 2;
    }
    QTimer::singleShot(0, [] { std::exit(3); });
    return QCoreApplication::exec();
}
