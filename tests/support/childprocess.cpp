#include "tests/support/childprocess.h"

#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>

namespace kivtest {

::testing::AssertionResult childExitsWith(const QString &name, const QStringList &arguments,
                                          int exitCode)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    child.setArguments(arguments);
    child.start();
    if (!child.waitForStarted())
        return ::testing::AssertionFailure()
               << name.toStdString() << " did not start: " << child.errorString().toStdString();
    // Only a guard against a child that hangs.
    const bool ended = child.waitForFinished(60000 * timeScale());
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray errors = child.readAllStandardError();
    if (ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == exitCode)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << name.toStdString() << ' ' << arguments.join(QLatin1Char(' ')).toStdString();
    if (!ended)
        failure << " did not end";
    else if (child.exitStatus() == QProcess::CrashExit)
        failure << " crashed (signal " << child.exitCode() << ')';
    else
        failure << " ended with " << child.exitCode() << " instead of " << exitCode;
    return failure << "; its error output:\n" << errors.toStdString();
}

} // namespace kivtest
