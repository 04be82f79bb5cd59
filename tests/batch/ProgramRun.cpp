/*
 * Runs a program as a child process and returns its exit code and both output streams, recording a
 * timeout or a crash as a failure of the calling test.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace tarvex::test {

ProgramOutcome RunProgram(const QStringList& arguments, const QString& workingDirectory,
                          const QString& program, const RunSettings& settings) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    if (settings.childSetup) {
        process.setChildProcessModifier(settings.childSetup);
    }
    process.start(program, arguments);
    const bool finished = process.waitForFinished(settings.timeoutMs);
    EXPECT_TRUE(finished) << "still running after " << settings.timeoutMs << " ms";
    if (!finished) {
        process.kill();
        // Waits for the killed process to end, so that its output is complete before it is read.
        process.waitForFinished();
    } else {
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    }
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError(),
            finished};
}

}  // namespace tarvex::test
