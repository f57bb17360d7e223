/*
 * Starts a helper program and turns the way it ends into a gtest assertion result. childExitsWith
 * builds the process and hands it to processEndsWith, which waits for the start and then for the
 * end, and kills a child that does not end in time. The error output is read on the failure path.
 */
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
    return processEndsWith(child, exitCode);
}

::testing::AssertionResult processEndsWith(QProcess &process, int exitCode)
{
    const std::string name = process.program().toStdString();
    if (process.state() == QProcess::Starting)
        process.waitForStarted();
    // A child that has already run and ended is NotRunning too; the error tells it from one that
    // never started.
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return ::testing::AssertionFailure()
               << name << " did not start: " << process.errorString().toStdString();
    // Only a guard against a child that hangs.
    const bool ended
        = process.state() == QProcess::NotRunning || process.waitForFinished(60000 * timeScale());
    if (!ended) {
        // The second wait lets the killed child end and its last output arrive before it is read
        // below.
        process.kill();
        process.waitForFinished();
    }
    // `ended` stays false after a kill, so a killed child fails whatever its exit code.
    if (ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == exitCode)
        return ::testing::AssertionSuccess();
    const QByteArray errors = process.readAllStandardError();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << name << ' ' << process.arguments().join(QLatin1Char(' ')).toStdString();
    if (!ended)
        failure << " did not end";
    else if (process.exitStatus() == QProcess::CrashExit)
        failure << " crashed (signal " << process.exitCode() << ')';
    else
        failure << " ended with " << process.exitCode() << " instead of " << exitCode;
    return failure << "; its error output:\n" << errors.toStdString();
}

} // namespace kivtest
