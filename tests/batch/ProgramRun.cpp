#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace tarvex::test {

ProgramOutcome RunProgram(const QStringList& arguments, const QString& workingDirectory,
                          const QString& program) {
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << process.errorString().toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace tarvex::test
