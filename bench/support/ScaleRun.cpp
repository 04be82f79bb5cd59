/*
 * Builds the command lines of the compared programs and hands each to ChildCommand::Run, with
 * /dev/null for the output. Batch and Fpart give their program a scratch folder to write into and
 * count the files found there after the run; the two walks return only the report. The count has
 * to be taken before the function returns, because the scratch folder goes with its QTemporaryDir.
 */
#include "ScaleRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ChildCommand.h"

namespace tarvex::bench {

namespace {

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QTemporaryDir Scratch() {
    return QTemporaryDir(QDir::tempPath() + QStringLiteral("/tarvex-bench-XXXXXX"));
}

// List files `NN-NAME.txt` that name something.
int FilledLists(const QString& dir) {
    // Takes 01-CD.txt but not summary.txt; static, so that the pattern is set up once and not on
    // every call.
    static const QRegularExpression numbered(QStringLiteral("^[0-9]+-.*\\.txt$"));
    int filled = 0;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::Files)) {
        if (numbered.match(info.fileName()).hasMatch() && info.size() > 0) {
            ++filled;
        }
    }
    return filled;
}

}  // namespace

std::string ScaleRun::BatchProgram() {
    const QByteArray set = qgetenv("TARVEX_BENCH_BATCH");
    // A variable that is set but empty counts as unset.
    return set.isEmpty() ? std::string(TARVEX_BATCH_PROGRAM) : set.toStdString();
}

RunReport ScaleRun::Batch(const ScaleInput& input, const std::vector<std::string>& containers,
                          int method, double limit, bool lists, int* discs) {
    const QTemporaryDir scratch = Scratch();
    const QString listDir = scratch.filePath(QStringLiteral("lists"));
    std::vector<std::string> argv{BatchProgram(), input.list ? "--from-list" : "--scan",
                                  Local(input.path)};
    argv.insert(argv.end(), containers.begin(), containers.end());
    argv.insert(argv.end(), {"--method", std::to_string(method), "--output", "/dev/null"});
    if (lists) {
        argv.insert(argv.end(), {"--lists", Local(listDir)});
    }
    // The run may end before listDir exists; FilledLists then finds no files and gives 0, while -1
    // means that no lists were asked for.
    RunReport report = ChildCommand::Run(argv, "/dev/null", limit);
    if (discs != nullptr) {
        *discs = lists ? FilledLists(listDir) : -1;
    }
    return report;
}

RunReport ScaleRun::Fpart(const ScaleInput& input, long long size, double limit, int* parts) {
    const QTemporaryDir scratch = Scratch();
    std::vector<std::string> argv{"fpart", "-s", std::to_string(size), "-o",
                                  Local(scratch.filePath(QStringLiteral("part")))};
    if (input.list) {
        argv.insert(argv.end(), {"-a", "-i", Local(input.path)});
    } else {
        argv.push_back(Local(input.path));
    }
    // Its standard output is a summary line per partition.
    RunReport report = ChildCommand::Run(argv, "/dev/null", limit);
    // A run that was stopped early gives the number of part files written until then.
    if (parts != nullptr) {
        *parts = static_cast<int>(
            QDir(scratch.path()).entryList({QStringLiteral("part.*")}, QDir::Files).size());
    }
    return report;
}

RunReport ScaleRun::FpartWalk(const QString& dir, double limit) {
    return ChildCommand::Run({"fpart", "-n", "1", "-o", "-", Local(dir)}, "/dev/null", limit);
}

RunReport ScaleRun::FindWalk(const QString& dir, double limit) {
    // The doubled backslashes leave \t and \n in the argument for find itself to expand.
    return ChildCommand::Run({"find", Local(dir), "-printf", "%s\\t%p\\n"}, "/dev/null", limit);
}

}  // namespace tarvex::bench
