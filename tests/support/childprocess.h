#pragma once

// Runs a helper program of the tests as a child process.

#include <gtest/gtest.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

class QProcess;

namespace kivtest {

// Runs `name`, a helper program that the build puts beside the test
// executable, with `arguments` and answers whether it ended by itself with
// `exitCode`. Otherwise the failure says how it ended (a signal, another
// code, or still running after a minute times the time scale, when it is
// killed) and shows its error output, where the sanitizers write.
::testing::AssertionResult childExitsWith(const QString &name, const QStringList &arguments,
                                          int exitCode);

// The same for a process the test started itself (with an environment or
// input of its own, or signalled). Its output is left unread when it ended
// as expected.
::testing::AssertionResult processEndsWith(QProcess &process, int exitCode);

} // namespace kivtest
