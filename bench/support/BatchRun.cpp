/*
 * Runs the batch command once in the calling process and turns its exit code, elapsed time and
 * error text into a RunReport. Measure first changes state of the whole process and does not put
 * it back: the program directory, standard error and a detached timer that sends SIGINT. A second
 * run in the same process would therefore still be under the first one's timer.
 */
#include "BatchRun.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "ProcessMemory.h"
#include "batch/BatchCommand.h"
#include "batch/BatchOptions.h"
#include "settings/ProgramDirectory.h"

namespace tarvex::bench {

namespace {

// What the command wrote to its error stream, without its "tarvex-batch: " prefixes.
std::string Messages(std::FILE* err) {
    std::string text;
    // The command has just written to this stream, so the position is at its end; C also requires
    // a repositioning between writing and reading.
    std::rewind(err);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, err)) > 0) {
        text.append(buffer, n);
    }
    // The position stays put after an erase, because the following text has moved up to it; 14 is
    // the length of the prefix.
    for (size_t at = 0; (at = text.find("tarvex-batch: ", at)) != std::string::npos;) {
        text.erase(at, 14);
    }
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

RunReport::Outcome OutcomeOf(BatchExit exit) {
    switch (exit) {
        // Both count as finished, but Measure attaches the messages for LeftOut as well, since it
        // tests for Success alone.
        case BatchExit::Success:
        case BatchExit::LeftOut:
            return RunReport::Outcome::Finished;
        case BatchExit::Cancelled:
            return RunReport::Outcome::OverLimit;
        case BatchExit::Failure:
            return RunReport::Outcome::Refused;
        case BatchExit::Usage:
            return RunReport::Outcome::Failed;
    }
    return RunReport::Outcome::Failed;
}

}  // namespace

RunReport BatchRun::Measure(const QString& programDir, const QString& entitiesFile,
                            const QString& containersFile, SortMethod method, double limit) {
    ProgramDirectory::SetOverride(programDir);
    BatchOptions options;
    options.entitiesFile = entitiesFile;
    options.containersFile = containersFile;
    switch (method) {
        case SortMethod::LeastFree:
            options.method = BatchOptions::Method::LeastFree;
            break;
        case SortMethod::StopAtSmallest:
            options.method = BatchOptions::Method::StopAtSmallest;
            break;
    }
    options.outputFile = QDir(programDir).filePath(QStringLiteral("report.txt"));

    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(devNull, STDERR_FILENO);
    std::FILE* out = fdopen(devNull, "w");
    std::FILE* err = std::tmpfile();

    RunReport report;
    // The file is counted in units of 128 bytes, less one: 1,280 bytes give 9 candidates.
    report.candidates = static_cast<int>(QFileInfo(entitiesFile).size() / 128) - 1;
    report.treeMB = ProcessMemory::Current();
    // The command ends the process's life here: the thread is never joined.
    std::thread([limit] {
        std::this_thread::sleep_for(std::chrono::duration<double>(limit));
        kill(getpid(), SIGINT);
    }).detach();
    const auto start = std::chrono::steady_clock::now();
    // When the timer's signal ends the run early, the Cancelled exit becomes OverLimit in the
    // report.
    const BatchExit exit = BatchCommand(options, out, err).Execute();
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.outcome = OutcomeOf(exit);
    if (exit != BatchExit::Success) {
        report.message = Messages(err);
    }
    return report;
}

}  // namespace tarvex::bench
