#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace tarvex::test {

// What a run of tarvex-batch left behind.
struct ProgramOutcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool finished = false;  // false when it was killed for running past its time
};

struct RunSettings {
    int timeoutMs = 120000;
    // Runs in the child between fork and exec, to set limits on it.
    std::function<void()> childSetup;
};

// Runs the built tarvex-batch (or a copy of it) to its end, or kills it once its time is over.
ProgramOutcome RunProgram(const QStringList& arguments, const QString& workingDirectory = {},
                          const QString& program = QStringLiteral(TARVEX_BATCH_PATH),
                          const RunSettings& settings = {});

}  // namespace tarvex::test
