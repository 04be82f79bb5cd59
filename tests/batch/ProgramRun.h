#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tarvex::test {

// What a run of tarvex-batch left behind.
struct ProgramOutcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the built tarvex-batch (or a copy of it) to its end.
ProgramOutcome RunProgram(const QStringList& arguments, const QString& workingDirectory = {},
                          const QString& program = QStringLiteral(TARVEX_BATCH_PATH));

}  // namespace tarvex::test
