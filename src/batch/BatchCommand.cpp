#include "batch/BatchCommand.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>

#include "batch/ConsoleProgress.h"
#include "batch/InterruptFlag.h"
#include "engine/DistributionRun.h"
#include "engine/ResultReport.h"
#include "engine/TreeOperations.h"
#include "model/TarvexError.h"
#include "settings/Settings.h"
#include "settings/StringNumbers.h"

namespace tarvex {

namespace {

QString FirstGiven(const QString& first, const QString& second, const QString& fallback) {
    if (!first.isEmpty()) {
        return first;
    }
    return second.isEmpty() ? fallback : second;
}

}  // namespace

BatchCommand::BatchCommand(const BatchOptions& options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err) {}

BatchExit BatchCommand::Execute() {
    try {
        ReadSettings();
        LoadLists();
        if (const QString refusal = Refusal(); !refusal.isEmpty()) {
            Tell(refusal);
            return BatchExit::Failure;
        }
        const std::optional<DistributionResult> result = Distribute();
        if (!result || InterruptFlag::IsSet()) {
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            return BatchExit::Cancelled;
        }
        WriteReport(*result);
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

void BatchCommand::LoadLists() {
    containers_.LoadFromFile(containersFile_);
    entities_.LoadFromFile(strings_.StringFromIniFile(str::Root), entitiesFile_);
    CalcTotalSizes(entities_, entities_);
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
    InterruptFlag::Install();
    return DistributionRun::Run(containers_, entities_, options_.sortMethod,
                                strings_.StringFromIniFile(str::Root), std::ref(progress));
}

void BatchCommand::WriteReport(const DistributionResult& result) const {
    if (!options_.outputFile.isEmpty()) {
        ResultReport::WriteToFile(options_.outputFile, result, options_.format, strings_);
        return;
    }
    const QByteArray bytes = ResultReport::Build(result, options_.format, strings_);
    const size_t written =
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
    if (written != static_cast<size_t>(bytes.size()) || std::fflush(out_) != 0) {
        throw TarvexError(str::ReportWriteFailed,
                          {strings_.StringFromIniFile(str::BatchStandardOutput),
                           QString::fromLocal8Bit(std::strerror(errno))});
    }
}

void BatchCommand::Tell(const QString& message) const {
    std::fputs((QStringLiteral("tarvex-batch: ") + message + u'\n').toUtf8().constData(), err_);
    std::fflush(err_);
}

}  // namespace tarvex
