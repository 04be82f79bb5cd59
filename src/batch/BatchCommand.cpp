#include "batch/BatchCommand.h"

#include <QFile>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>

#include "base/AtomicFileWriter.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/ConsoleProgress.h"
#include "batch/FileSetWriter.h"
#include "batch/InterruptFlag.h"
#include "batch/ListFiles.h"
#include "batch/ResultJson.h"
#include "batch/WritablePath.h"
#include "engine/CatalogueScanner.h"
#include "engine/DistributionRun.h"
#include "engine/ResultReport.h"
#include "engine/ScanTree.h"
#include "engine/TreeOperations.h"
#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/RecordFileIO.h"
#include "model/RecordFilePath.h"
#include "settings/NumberText.h"
#include "settings/Settings.h"

namespace tarvex {

namespace {

QString FirstGiven(const QString& first, const QString& second, const QString& fallback) {
    if (!first.isEmpty()) {
        return first;
    }
    return second.isEmpty() ? fallback : second;
}

QString SystemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void ThrowIfProblem(const QString& problem, int stringNumber, const QString& place) {
    if (!problem.isEmpty()) {
        throw TarvexError(stringNumber, {place, problem});
    }
}

}  // namespace

BatchCommand::BatchCommand(const BatchOptions& options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err) {}

BatchExit BatchCommand::Execute() {
    try {
        ReadSettings();
        CheckOutputs();
        InterruptFlag::Install();
        if (!TakeLists()) {
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            return BatchExit::Cancelled;
        }
        if (const QString refusal = Refusal(); !refusal.isEmpty()) {
            Tell(refusal);
            return BatchExit::Failure;
        }
        const std::optional<DistributionResult> result = Distribute();
        if (!result || InterruptFlag::IsSet()) {
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            return BatchExit::Cancelled;
        }
        WriteResults(*result);
        return BatchExit::Success;
    } catch (const TarvexError& error) {
        Tell(strings_.Message(error));
    } catch (const std::exception& error) {
        Tell(strings_.Message(TarvexError(str::RunFailed, {error.what()})));
    }
    return BatchExit::Failure;
}

void BatchCommand::ReadSettings() {
    const Settings settings;
    strings_ = InterfaceStrings(FirstGiven(options_.languageFile, settings.LngFileName(), {}));
    containersFile_ =
        FirstGiven(options_.containersFile, settings.CntrsFileName(), kDefaultCntnrsFile);
    entitiesFile_ = FirstGiven(options_.entitiesFile, settings.EntsFileName(), kDefaultEntsFile);
}

void BatchCommand::CheckOutputs() const {
    if (!options_.outputFile.isEmpty()) {
        ThrowIfProblem(WritablePath::FileProblem(options_.outputFile), str::ReportWriteFailed,
                       options_.outputFile);
    }
    if (!options_.listsDirectory.isEmpty()) {
        ThrowIfProblem(WritablePath::DirectoryProblem(options_.listsDirectory),
                       str::BatchListsUnwritable, options_.listsDirectory);
    }
    if (options_.save) {
        for (const QString& file : {containersFile_, entitiesFile_}) {
            const QString path = RecordFilePath::Resolve(file);
            ThrowIfProblem(WritablePath::FileProblem(path), str::SaveFailed, path);
        }
    }
}

bool BatchCommand::TakeLists() {
    TakeContainers();
    return TakeEntities();
}

void BatchCommand::TakeContainers() {
    if (options_.containers.empty()) {
        containers_.LoadFromFile(containersFile_);
        return;
    }
    for (const BatchOptions::Container& c : options_.containers) {
        containers_.Add(c.name, c.capacity);
    }
}

bool BatchCommand::TakeEntities() {
    if (!options_.scanDirectory.isEmpty()) {
        return ScanEntities();
    }
    entities_.LoadFromFile(strings_.StringFromIniFile(str::Root), entitiesFile_);
    CalcTotalSizes(entities_, entities_);
    return true;
}

bool BatchCommand::ScanEntities() {
    const QString& dir = options_.scanDirectory;
    if (!CatalogueScanner::IsDirectory(dir)) {
        throw TarvexError(str::StartDirMissing, {dir});
    }
    if (access(QFile::encodeName(dir).constData(), R_OK | X_OK) != 0) {
        throw TarvexError(str::BatchDirectoryUnreadable, {dir, SystemReason()});
    }
    const QString rootName = strings_.StringFromIniFile(str::Root);
    ScanOutcome outcome;
    {
        ConsoleProgress progress = ConsoleProgress::ForStandardError(strings_);
        outcome = CatalogueScanner::Scan(dir, {rootName},
                                         [&progress](int found) { return progress.Scan(found); });
    }
    if (outcome.cancelled || InterruptFlag::IsSet()) {
        return false;
    }
    if (outcome.leftOut > 0) {
        Tell(strings_.Message(outcome.LeftOutMessage()));
    }
    entities_ = ScanTree::Build(outcome, rootName);
    return true;
}

QString BatchCommand::Refusal() const {
    if (containers_.IsEmpty()) {
        return strings_.StringFromIniFile(str::NoContainers);
    }
    if (entities_.Count() <= 1) {
        return strings_.StringFromIniFile(str::NoEntities);
    }
    return {};
}

std::optional<DistributionResult> BatchCommand::Distribute() const {
    ConsoleProgress progress = ConsoleProgress::ForStandardError(strings_);
    return DistributionRun::Run(containers_, entities_, options_.sortMethod,
                                strings_.StringFromIniFile(str::Root), std::ref(progress),
                                DistributionRun::kNoLimit);
}

// Everything is made in memory first, so that a name that no file can hold stops the command
// before anything is written; the report comes last, so that a reader of standard output gets
// it only once the files it may name are there.
void BatchCommand::WriteResults(const DistributionResult& result) const {
    const QByteArray report = Report(result);
    std::vector<FileSetWriter::File> lists;
    if (!options_.listsDirectory.isEmpty()) {
        lists = ListFiles::Build(result, options_.nullSeparated);
    }
    QByteArray containerRecords;
    QByteArray entityRecords;
    if (options_.save) {
        containerRecords = ContainerRecordFile::Encode(containers_);
        entityRecords = EntityRecordFile::Encode(entities_);
    }
    if (!options_.listsDirectory.isEmpty()) {
        FileSetWriter::Write(options_.listsDirectory, lists);
    }
    if (options_.save) {
        RecordFileIO::Write(RecordFilePath::Resolve(containersFile_), containerRecords);
        RecordFileIO::Write(RecordFilePath::Resolve(entitiesFile_), entityRecords);
    }
    WriteReport(report);
}

QByteArray BatchCommand::Report(const DistributionResult& result) const {
    switch (options_.format) {
        case BatchOptions::Format::Text:
            return ResultReport::Build(result, ReportFormat::Text, strings_);
        case BatchOptions::Format::Html:
            return ResultReport::Build(result, ReportFormat::Html, strings_);
        case BatchOptions::Format::Json:
            return ResultJson::Build(result);
    }
    return {};
}

void BatchCommand::WriteReport(const QByteArray& bytes) const {
    if (!options_.outputFile.isEmpty()) {
        if (const std::optional<QString> reason =
                AtomicFileWriter::Write(options_.outputFile, bytes)) {
            throw TarvexError(str::ReportWriteFailed, {options_.outputFile, *reason});
        }
        return;
    }
    const size_t written =
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
    if (written != static_cast<size_t>(bytes.size()) || std::fflush(out_) != 0) {
        throw TarvexError(str::ReportWriteFailed,
                          {strings_.StringFromIniFile(str::BatchStandardOutput), SystemReason()});
    }
}

void BatchCommand::Tell(const QString& message) const {
    std::fputs((QStringLiteral("tarvex-batch: ") + message + u'\n').toUtf8().constData(), err_);
    std::fflush(err_);
}

}  // namespace tarvex
