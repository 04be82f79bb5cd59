#include "batch/BatchCommand.h"

#include "base/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <unistd.h>

#include <cerrno>
#include <exception>
#include <functional>
#include <new>

#include "base/InterruptFlag.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/BatchHelp.h"
#include "batch/CapacityText.h"
#include "batch/ConsoleProgress.h"
#include "batch/ExcludePatterns.h"
#include "batch/FileList.h"
#include "batch/ImagePaths.h"
#include "batch/LinkFarm.h"
#include "batch/ListFiles.h"
#include "batch/MediumSizes.h"
#include "batch/OutputConflicts.h"
#include "batch/OutputSet.h"
#include "batch/WritablePath.h"
#include "engine/DistributionRun.h"
#include "engine/ScanTree.h"
#include "engine/TreeOperations.h"
#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/RecordFilePair.h"
#include "model/RecordFilePath.h"
#include "report/ListForms.h"
#include "report/ResultJson.h"
#include "report/ResultReport.h"
#include "settings/NumberText.h"
#include "settings/ProgramDirectory.h"
#include "settings/Settings.h"

namespace tarvex {

namespace {

// Wrong usage that only the inputs reveal (a reserve larger than a container of a record file).
struct UsageProblem {
    TarvexError error;
};

QString FirstGiven(const QString& first, const QString& second, const QString& fallback) {
    if (!first.isEmpty()) {
        return first;
    }
    return second.isEmpty() ? fallback : second;
}

void ThrowIfProblem(const QString& problem, int stringNumber, const QString& place) {
    if (!problem.isEmpty()) {
        throw TarvexError(stringNumber, {place, problem});
    }
}

int LeftOutText(LeftOutReason reason) {
    switch (reason) {
        case LeftOutReason::HiddenDirectory:
            return str::LeftOutHiddenDirectory;
        case LeftOutReason::SpecialFile:
            return str::LeftOutSpecialFile;
        case LeftOutReason::DirectoryLink:
            return str::LeftOutDirectoryLink;
        case LeftOutReason::BrokenLink:
            return str::LeftOutBrokenLink;
        case LeftOutReason::Unreadable:
            return str::LeftOutUnreadable;
        case LeftOutReason::ListingIncomplete:
            return str::LeftOutListingIncomplete;
        case LeftOutReason::NameNotUtf8:
            return str::LeftOutNameNotUtf8;
        case LeftOutReason::CaseTwin:
            return str::LeftOutCaseTwin;
        case LeftOutReason::TooLarge:
            return str::LeftOutTooLarge;
        case LeftOutReason::TrailingBackslash:
            return str::LeftOutGraftName;
    }
    return str::LeftOutUnreadable;
}

OutputSet::Folder ListsFolder(const BatchOptions& options) {
    OutputSet::Folder folder;
    folder.path = options.listsDirectory;
    folder.markerName = ListFiles::MarkerName();
    folder.heading = ListFiles::MarkerHeading();
    folder.force = options.forceLists;
    folder.foreignMessage = str::BatchListsForeign;
    folder.failure = {str::BatchListsUnwritable, options.listsDirectory};
    return folder;
}

}  // namespace

BatchCommand::BatchCommand(const BatchOptions& options, std::FILE* out, std::FILE* err)
    : options_(options), out_(out), err_(err) {}

BatchExit BatchCommand::Execute() {
    try {
        ReadSettings();
        if (const std::optional<TarvexError> conflict = OutputConflict()) {
            TellUsage(*conflict);
            return BatchExit::Usage;
        }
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
        if (options_.save) {
            RefuseCaseTwins();
        }
        const std::optional<DistributionResult> result = Distribute();
        if (!result || InterruptFlag::IsSet()) {
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            return BatchExit::Cancelled;
        }
        return WriteResults(*result);
    } catch (const UsageProblem& problem) {
        TellUsage(problem.error);
        return BatchExit::Usage;
    } catch (const TarvexError& error) {
        Tell(strings_.Message(error));
    } catch (const std::bad_alloc&) {
        Tell(strings_.StringFromIniFile(str::BatchOutOfMemory));
    } catch (const std::exception& error) {
        Tell(strings_.Message(TarvexError(str::BatchCommandFailed, {error.what()})));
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

std::optional<TarvexError> BatchCommand::OutputConflict() const {
    OutputConflicts conflicts;
    conflicts.AddInput(ProgramDirectory::ConfigFilePath(Settings::FileName()));
    if (const QString& lng = strings_.LngFileName(); !lng.isEmpty()) {
        conflicts.AddInput(lng.contains(u'/') ? lng : ProgramDirectory::ConfigFilePath(lng));
    }
    if (!options_.GivesContainers()) {
        conflicts.AddInput(RecordFilePath::Resolve(containersFile_));
    }
    if (!options_.BuildsTree()) {
        conflicts.AddInput(RecordFilePath::Resolve(entitiesFile_));
    }
    if (!options_.fromList.isEmpty() && options_.fromList != QStringLiteral("-")) {
        conflicts.AddInput(options_.fromList);
    }
    if (!options_.linkFarm.isEmpty()) {
        if (std::optional<TarvexError> problem =
                OutputSet::Foreign(LinkFarm::FarmFolder(options_.linkFarm))) {
            return problem;
        }
    }
    if (!options_.listsDirectory.isEmpty()) {
        if (std::optional<TarvexError> problem = OutputSet::Foreign(ListsFolder(options_))) {
            return problem;
        }
    }
    if (!options_.outputFile.isEmpty()) {
        conflicts.AddOutput(options_.outputFile);
    }
    if (options_.save) {
        for (const QString& file : {containersFile_, entitiesFile_}) {
            const QString path = RecordFilePath::Resolve(file);
            conflicts.AddOutput(path);
            conflicts.AddOutput(FileSetWriter::BackupName(path));
        }
    }
    if (!options_.listsDirectory.isEmpty()) {
        conflicts.SetListDirectory(options_.listsDirectory);
    }
    return conflicts.Find();
}

void BatchCommand::CheckOutputs() const {
    if (!options_.outputFile.isEmpty()) {
        ThrowIfProblem(WritablePath::FileProblem(options_.outputFile), str::ReportWriteFailed,
                       options_.outputFile);
    }
    if (!options_.listsDirectory.isEmpty()) {
        ThrowIfProblem(WritablePath::ListDirectoryProblem(options_.listsDirectory),
                       str::BatchListsUnwritable, options_.listsDirectory);
        if (std::optional<TarvexError> problem = OutputSet::NotPrivate(ListsFolder(options_))) {
            throw *problem;
        }
    }
    if (!options_.linkFarm.isEmpty()) {
        ThrowIfProblem(WritablePath::ListDirectoryProblem(options_.linkFarm),
                       str::BatchLinkFarmFailed, options_.linkFarm);
        if (std::optional<TarvexError> problem =
                OutputSet::NotPrivate(LinkFarm::FarmFolder(options_.linkFarm))) {
            throw *problem;
        }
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

// A record file that is not there is an error here: the window creates it, but a mistyped
// name on a command line must neither give an empty list nor leave a new file behind.
void BatchCommand::TakeContainers() {
    const auto refuse = [](const QString& name, double capacity, double reserve) {
        if (reserve > capacity) {
            throw UsageProblem{
                TarvexError(str::BatchReserveTooLarge,
                            {NumberText::Format(reserve), NumberText::Format(capacity), name})};
        }
        return capacity - reserve;
    };
    if (!options_.GivesContainers()) {
        const QString path = RecordFilePath::Resolve(containersFile_);
        // Not named on the command line and not there: the user most likely meant to give the
        // containers as options.
        if (options_.containersFile.isEmpty() && !QFileInfo::exists(path) &&
            !QFileInfo(path).isSymLink()) {
            throw TarvexError(str::BatchNoContainers, {path});
        }
        containers_ = ContainerRecordFile::Load(path, MissingRecordFile::Refuse);
        const double reserve = options_.reserve.value_or(0.0);
        for (const ContainerPtr& c : containers_) {
            c->SetContainerCapacity(refuse(c->ContainerName(), c->ContainerCapacity(), reserve));
        }
    }
    for (const BatchOptions::Container& c : options_.containers) {
        containers_.Add(c.name, refuse(c.name, c.capacity, options_.ReserveOf(c)));
    }
    if (options_.media) {
        const BatchOptions::Container& m = *options_.media;
        medium_ = MediaRun::Medium{m.name, refuse(m.name, m.capacity, options_.ReserveOf(m))};
    }
}

bool BatchCommand::TakeEntities() {
    if (!options_.scanDirectory.isEmpty()) {
        return ScanEntities();
    }
    if (!options_.fromList.isEmpty()) {
        return ListEntities();
    }
    entities_ =
        EntityRecordFile::Load(RecordFilePath::Resolve(entitiesFile_),
                               strings_.StringFromIniFile(str::Root), MissingRecordFile::Refuse);
    CalcTotalSizes(entities_, entities_);
    return true;
}

// Names that differ only in letter case are two files on Linux: the scan keeps both, and the
// tree tells them apart.
bool BatchCommand::ScanEntities() {
    const QString& dir = options_.scanDirectory;
    if (!CatalogueScanner::IsDirectory(dir)) {
        throw TarvexError(str::StartDirMissing, {dir});
    }
    if (access(QFile::encodeName(dir).constData(), R_OK | X_OK) != 0) {
        throw TarvexError(str::BatchDirectoryUnreadable, {dir, SystemFiles::Reason(errno)});
    }
    const QString rootName = strings_.StringFromIniFile(str::Root);
    const ExcludePatterns excludes(options_.excludes);
    ScanOptions scanOptions{.followLinks = options_.followLinks,
                            .exactNames = true,
                            .hiddenDirectories = !options_.skipHidden,
                            .readableFiles = true};
    if (!excludes.IsEmpty()) {
        scanOptions.excluded = [&excludes](const QString& path, bool isDirectory) {
            return excludes.Matches(path, isDirectory);
        };
    }
    ScanOutcome outcome;
    {
        ConsoleProgress progress = Progress();
        outcome = CatalogueScanner::Scan(dir, {rootName}, scanOptions,
                                         [&progress](int found) { return progress.Scan(found); });
    }
    if (outcome.cancelled || InterruptFlag::IsSet()) {
        return false;
    }
    TellLinksOutside(outcome.linksOutside);
    topFolder_ = CatalogueScanner::Normalized(dir);
    TakeTree(outcome);
    return true;
}

// The list is read and checked in full before anything else is done with it.
bool BatchCommand::ListEntities() {
    const QString shown = options_.fromList == QStringLiteral("-")
                              ? strings_.StringFromIniFile(str::BatchStandardInput)
                              : options_.fromList;
    const std::optional<QByteArray> bytes = FileList::Load(options_.fromList, shown);
    if (!bytes) {
        return false;
    }
    ScanOutcome outcome =
        FileList::Parse(*bytes, options_.nullSeparated, shown, ExcludePatterns(options_.excludes));
    if (!outcome.entries.empty()) {
        topFolder_ = outcome.entries.front().name;
    }
    TakeTree(outcome);
    return true;
}

void BatchCommand::TakeTree(ScanOutcome& outcome) {
    LeaveOutUncarried(outcome);
    leftOut_ = std::move(outcome.leftOut);
    TellLeftOut();
    excluded_ = outcome.excluded;
    QSet<QString> complete;
    for (const ScanEntry& e : outcome.entries) {
        if (e.isGroup && e.complete) {
            complete.insert(e.name);
        }
    }
    completeGroups_ = std::move(complete);
    const MediumSizes sizes(
        options_.BlockSize(),
        {options_.EntryOverhead(), options_.NameOverhead(), options_.FolderOverhead()});
    sizes.SizeFiles(outcome);
    entities_ = ScanTree::Build(outcome, strings_.StringFromIniFile(str::Root), KeyRule::Exact);
    sizes.SizeGroups(entities_);
    double total = 0.0;
    for (const EntityPtr& e : entities_) {
        if (e->ParEnt() && !e->ParEnt()->ParEnt()) {
            total += e->EntitySize();
        }
    }
    if (total > CapacityText::kLargest) {
        throw TarvexError(str::BatchTotalTooLarge, {NumberText::Format(total)});
    }
}

// A file longer than a size counts exactly, and, for graft lists, a file whose name ends in a
// backslash (which genisoimage cannot read back from a graft point) are left out, and named,
// as what the scan leaves out is; the folders above them are then incomplete.
void BatchCommand::LeaveOutUncarried(ScanOutcome& outcome) const {
    const bool graft = options_.listsFormat == BatchOptions::ListsFormat::Graft;
    QHash<QString, size_t> groups;
    std::vector<bool> drop(outcome.entries.size(), false);
    bool any = false;
    for (size_t i = 0; i < outcome.entries.size(); ++i) {
        ScanEntry& e = outcome.entries[i];
        if (e.isGroup) {
            groups.insert(e.name, i);
            continue;
        }
        std::optional<LeftOutReason> reason;
        if (static_cast<double>(e.size) > CapacityText::kLargest) {
            reason = LeftOutReason::TooLarge;
        } else if (graft && e.name.endsWith(u'\\')) {
            reason = LeftOutReason::TrailingBackslash;
        }
        if (!reason) {
            continue;
        }
        outcome.leftOut.push_back({e.name, QFile::encodeName(e.name), *reason, {}});
        drop[i] = true;
        any = true;
        for (auto it = groups.constFind(e.parent); it != groups.constEnd();
             it = groups.constFind(outcome.entries[*it].parent)) {
            outcome.entries[*it].complete = false;
        }
    }
    if (!any) {
        return;
    }
    std::vector<ScanEntry> kept;
    kept.reserve(outcome.entries.size());
    for (size_t i = 0; i < outcome.entries.size(); ++i) {
        if (!drop[i]) {
            kept.push_back(std::move(outcome.entries[i]));
        }
    }
    outcome.entries = std::move(kept);
}

ConsoleProgress BatchCommand::Progress() const {
    if (options_.quiet) {
        return ConsoleProgress(stderr, false, 80, strings_);
    }
    return ConsoleProgress::ForStandardError(strings_);
}

void BatchCommand::TellLeftOut() const {
    if (leftOut_.empty() || options_.quiet) {
        return;
    }
    Tell(TarvexError::Fill(strings_.StringFromIniFile(str::BatchLeftOutHeading),
                           {NumberText::Format(static_cast<double>(leftOut_.size()))}));
    for (const LeftOutEntry& e : leftOut_) {
        Tell(TarvexError::Fill(strings_.StringFromIniFile(LeftOutText(e.reason)),
                               {ListFiles::ShownName(e.name), e.error}));
    }
}

void BatchCommand::TellLinksOutside(const std::vector<OutsideLink>& links) const {
    if (links.empty() || options_.quiet) {
        return;
    }
    Tell(TarvexError::Fill(
        strings_.StringFromIniFile(str::BatchLinksOutside),
        {options_.scanDirectory, NumberText::Format(static_cast<double>(links.size()))}));
    for (const OutsideLink& link : links) {
        Tell(TarvexError::Fill(
            strings_.StringFromIniFile(str::BatchLinkOutsideLine),
            {ListFiles::ShownName(link.name), ListFiles::ShownName(link.target)}));
    }
}

void BatchCommand::RefuseCaseTwins() const {
    QHash<QString, QString> byKey;
    for (const EntityPtr& e : entities_) {
        const QString key = clsEntities::FoldKey(e->EntityName());
        const auto it = byKey.constFind(key);
        if (it != byKey.constEnd()) {
            throw TarvexError(str::BatchCaseTwinsNotStorable, {it.value(), e->EntityName()});
        }
        byKey.insert(key, e->EntityName());
    }
}

QString BatchCommand::Refusal() const {
    if (containers_.IsEmpty() && !medium_) {
        return strings_.StringFromIniFile(str::NoContainers);
    }
    if (entities_.Count() <= 1) {
        return strings_.StringFromIniFile(str::NoEntities);
    }
    return {};
}

std::optional<DistributionResult> BatchCommand::Distribute() const {
    ConsoleProgress progress = Progress();
    return MediaRun::Run(containers_, medium_, entities_, options_.sortMethod,
                         strings_.StringFromIniFile(str::Root), std::ref(progress));
}

// Everything is made in memory first, so that a name that no file can hold stops the command
// before anything is written; the report to standard output comes last, so that a reader of it
// gets it only once the files it may name are there.
BatchExit BatchCommand::WriteResults(const DistributionResult& result) const {
    OutputSet outputs(options_.lockWait);
    FileSetWriter& writer = outputs.Writer();
    const ListForms forms = Forms();
    AddLists(outputs, result, forms);
    std::optional<LinkFarm> farm;
    if (!options_.linkFarm.isEmpty()) {
        farm.emplace(entities_, forms, ImagePaths(topFolder_), options_.hardLinks);
        farm->AddTo(outputs, options_.linkFarm, result);
    }
    if (options_.save) {
        AddRecordFiles(writer, result);
    }
    const QByteArray report = Report(result, forms);
    if (options_.outputFile.isEmpty()) {
        std::fflush(out_);
        writer.AddStream(
            fileno(out_), report,
            {str::ReportWriteFailed, strings_.StringFromIniFile(str::BatchStandardOutput)});
    } else {
        writer.AddFile(options_.outputFile, report, {str::ReportWriteFailed, options_.outputFile});
    }
    const FileSetWriter::Outcome outcome = outputs.Write(&InterruptFlag::IsSet);
    for (const QString& directory : outcome.recovered) {
        Tell(TarvexError::Fill(strings_.StringFromIniFile(str::OutputsRecovered), {directory}));
    }
    switch (outcome.state) {
        case FileSetWriter::Outcome::State::Written:
            if (outcome.lateInterrupt) {
                Tell(strings_.StringFromIniFile(str::BatchCancelledLate));
            }
            if (farm && farm->SymbolicFallbacks() > 0 && !options_.quiet) {
                Tell(TarvexError::Fill(
                    strings_.StringFromIniFile(str::BatchHardLinksFellBack),
                    {NumberText::Format(static_cast<double>(farm->SymbolicFallbacks())),
                     options_.linkFarm}));
            }
            return leftOut_.empty() ? BatchExit::Success : BatchExit::LeftOut;
        case FileSetWriter::Outcome::State::Cancelled:
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            break;
        case FileSetWriter::Outcome::State::Failed:
            Tell(strings_.Message(*outcome.error));
            break;
    }
    if (!outcome.notRestored.isEmpty()) {
        Tell(TarvexError::Fill(strings_.StringFromIniFile(str::BatchOutputsNotRestored),
                               {outcome.notRestored.join(QStringLiteral(", "))}));
    }
    if (!outcome.keptIn.isEmpty()) {
        Tell(TarvexError::Fill(strings_.StringFromIniFile(str::OldFilesKept), {outcome.keptIn}));
    }
    return outcome.state == FileSetWriter::Outcome::State::Cancelled ? BatchExit::Cancelled
                                                                     : BatchExit::Failure;
}

// As F2 saves them, in the same all-or-none step as the other outputs.
void BatchCommand::AddRecordFiles(FileSetWriter& writer, const DistributionResult& result) const {
    RecordFilePair(RecordFilePath::Resolve(containersFile_), RecordFilePath::Resolve(entitiesFile_))
        .AddSave(writer, UsedContainers(result), entities_);
}

// The list files of this run; those of an earlier run that it does not write are removed with
// them (see OutputSet).
void BatchCommand::AddLists(OutputSet& outputs, const DistributionResult& result,
                            const ListForms& forms) const {
    const QString& dir = options_.listsDirectory;
    if (dir.isEmpty()) {
        return;
    }
    const OutputSet::Folder folder = ListsFolder(options_);
    QStringList written;
    const ImagePaths paths(topFolder_);
    const bool graft = options_.listsFormat == BatchOptions::ListsFormat::Graft;
    // Graft points are lines; --null then concerns only the list that was read.
    for (const ListFiles::File& f : ListFiles::Build(
             result, forms, leftOut_, options_.nullSeparated && !graft, graft ? &paths : nullptr)) {
        outputs.Writer().AddFile(dir + u'/' + f.name, f.contents, folder.failure);
        written << f.name;
    }
    outputs.AddFolder(folder, written);
}

ListForms BatchCommand::Forms() const {
    return completeGroups_ ? ListForms(entities_, *completeGroups_) : ListForms(entities_);
}

// The run's own containers, in the order given, then the media containers it used.
clsContainers BatchCommand::UsedContainers(const DistributionResult& result) const {
    clsContainers used;
    for (const ContainerPtr& c : containers_) {
        used.Add(c->ContainerName(), c->ContainerCapacity());
    }
    if (medium_) {
        const int media = static_cast<int>(result.ResultTable.size()) - containers_.Count();
        for (int i = 1; i <= media; ++i) {
            used.Add(MediaRun::ContainerName(medium_->name, i), medium_->capacity);
        }
    }
    return used;
}

QByteArray BatchCommand::Report(const DistributionResult& result, const ListForms& forms) const {
    switch (options_.format) {
        case BatchOptions::Format::Text:
            return ResultReport::Build(result, ReportFormat::Text, strings_);
        case BatchOptions::Format::Html:
            return ResultReport::Build(result, ReportFormat::Html, strings_);
        case BatchOptions::Format::Json:
            return ResultJson::Build(
                result, forms, leftOut_,
                options_.excludes.isEmpty() ? std::nullopt : std::optional<int>(excluded_));
    }
    return {};
}

void BatchCommand::Tell(const QString& message) const {
    std::fputs((QStringLiteral("tarvex-batch: ") + message + u'\n').toUtf8().constData(), err_);
    std::fflush(err_);
}

void BatchCommand::TellUsage(const TarvexError& error) const {
    Tell(strings_.Message(error));
    std::fputs(BatchHelp::Usage().toUtf8().constData(), err_);
    std::fputs("Try 'tarvex-batch --help' for more.\n", err_);
    std::fflush(err_);
}

}  // namespace tarvex
