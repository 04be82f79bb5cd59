/*
 * Runs one batch distribution from the parsed options to an exit code. Execute sets the order:
 * settings, checks of the outputs, containers and entities, the distribution, and last the writing
 * of all outputs as one set. The steps hand their data on through members such as containers_,
 * medium_, entities_, leftOut_ and proof_, so each relies on the earlier ones having run. A
 * cancelled step reports it by false or an empty optional, while errors travel as exceptions that
 * Execute turns into a message and an exit code.
 */
#include "batch/BatchCommand.h"

#include "base/SystemFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <malloc.h>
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
#include "batch/CarriedEntries.h"
#include "batch/CaseTwins.h"
#include "batch/ConsoleProgress.h"
#include "batch/ImagePaths.h"
#include "batch/LinkFarm.h"
#include "batch/ListFiles.h"
#include "batch/MediumSizes.h"
#include "batch/OutputConflicts.h"
#include "batch/OutputSet.h"
#include "batch/WritablePath.h"
#include "engine/DistributionRun.h"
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
#include "sources/CatalogueScanner.h"
#include "sources/ExcludePatterns.h"
#include "sources/FileList.h"
#include "sources/ScanTree.h"

namespace tarvex {

namespace {

// After this long, a run of sort method 1 says that method 2 is usually much faster.
constexpr std::chrono::seconds kHintDelay{3};

// Wrong usage that only the inputs reveal (a reserve larger than a container of a record file).
struct UsageProblem {
    // Not derived from std::exception, so it needs its own handler in Execute, which prints the
    // usage text as well and returns Usage instead of Failure.
    TarvexError error;
};

// An empty string counts as not given. ReadSettings passes the command line's value first and the
// stored setting second, so an option overrides the setting.
QString FirstGiven(const QString& first, const QString& second, const QString& fallback) {
    if (!first.isEmpty()) {
        return first;
    }
    return second.isEmpty() ? fallback : second;
}

// An empty problem means that the check passed. In the message the place becomes %1 and the reason
// %2.
void ThrowIfProblem(const QString& problem, int stringNumber, const QString& place) {
    if (!problem.isEmpty()) {
        throw TarvexError(stringNumber, {place, problem});
    }
}

// There is no default case, so that a compiler can warn when a new reason has no text; the return
// after the switch covers a value outside the enumeration.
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

// OutputConflict, CheckOutputs and AddLists all take the folder from here, so the folder that was
// checked at the start is described in the same way when it is written.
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

// The cheap checks come before the lists are read, and the refusals before the distribution, so
// that a command bound to fail does so before its long steps.
BatchExit BatchCommand::Execute() {
    try {
        // The strings must be loaded first, because the messages of all later steps are taken from
        // them.
        ReadSettings();
        if (const std::optional<TarvexError> conflict = OutputConflict()) {
            TellUsage(*conflict);
            return BatchExit::Usage;
        }
        CheckOutputs();
        // Up to here a signal still ends the process in the usual way, with no output begun. From
        // here on it only raises the flag, so the long steps have to ask for it.
        InterruptFlag::Install();
        // False means cancelled and nothing else; a list that cannot be read throws.
        if (!TakeLists()) {
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            return BatchExit::Cancelled;
        }
        if (const QString refusal = Refusal(); !refusal.isEmpty()) {
            Tell(refusal);
            return BatchExit::Failure;
        }
        if (options_.save) {
            // Concerns the record files alone, so without saving such names are accepted. Asked
            // before the run, whose work would otherwise be lost.
            RefuseCaseTwins();
        }
        const std::optional<DistributionResult> result = Distribute();
        // The run's state of a large tree is millions of small blocks, freed now between the
        // tree's own; their pages go back to the system before the outputs are made, instead of
        // adding to them.
        malloc_trim(0);
        // The flag is asked as well as the result, since a signal may arrive when the run has
        // already finished.
        if (!result || InterruptFlag::IsSet()) {
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            return BatchExit::Cancelled;
        }
        return WriteResults(*result);
    } catch (const UsageProblem& problem) {
        TellUsage(problem.error);
        return BatchExit::Usage;
    } catch (const TarvexError& error) {
        // TarvexError and std::bad_alloc both derive from std::exception, so their handlers must
        // stand before the general one. All three go on to the Failure below.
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
    // The language file has no fallback name: with neither option nor setting the name stays
    // empty, and OutputConflict then registers no such input.
    strings_ = InterfaceStrings(FirstGiven(options_.languageFile, settings.LngFileName(), {}));
    containersFile_ =
        FirstGiven(options_.containersFile, settings.CntrsFileName(), kDefaultCntnrsFile);
    entitiesFile_ = FirstGiven(options_.entitiesFile, settings.EntsFileName(), kDefaultEntsFile);
}

// Registers the files that the command reads and those that it will write, then asks for a clash
// between them. It returns the problem instead of throwing it, because Execute answers it with the
// usage text. CheckOutputs, in contrast, throws.
std::optional<TarvexError> BatchCommand::OutputConflict() const {
    OutputConflicts conflicts;
    conflicts.AddInput(ProgramDirectory::ConfigFilePath(Settings::FileName()));
    if (const QString& lng = strings_.LngFileName(); !lng.isEmpty()) {
        // A name with a slash is taken as a path; a bare name is looked up where the program keeps
        // its configuration.
        conflicts.AddInput(lng.contains(u'/') ? lng : ProgramDirectory::ConfigFilePath(lng));
    }
    // A record file counts as an input only when it is really read, not when options supply its
    // content.
    if (!options_.GivesContainers()) {
        conflicts.AddInput(RecordFilePath::Resolve(containersFile_));
    }
    if (!options_.BuildsTree()) {
        conflicts.AddInput(RecordFilePath::Resolve(entitiesFile_));
    }
    // "-" stands for standard input, which is no file that an output could overwrite.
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
            // Saving may use the backup name too, so it is registered like the record file itself;
            // a report under that name can then be found as a clash.
            conflicts.AddOutput(FileSetWriter::BackupName(path));
        }
    }
    if (!options_.listsDirectory.isEmpty()) {
        conflicts.SetListDirectory(options_.listsDirectory);
    }
    return conflicts.Find();
}

// Looks at every requested output before anything is read, so that an unwritable place shows up
// before a long scan and not after it. The first problem found is thrown.
void BatchCommand::CheckOutputs() const {
    if (!options_.outputFile.isEmpty()) {
        ThrowIfProblem(WritablePath::FileProblem(options_.outputFile), str::ReportWriteFailed,
                       options_.outputFile);
    }
    if (!options_.listsDirectory.isEmpty()) {
        ThrowIfProblem(WritablePath::ListDirectoryProblem(options_.listsDirectory),
                       str::BatchListsUnwritable, options_.listsDirectory);
        // Asked only once the directory itself has passed the check above.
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

// Containers come first, so that a reserve that is too large is reported before a scan starts.
bool BatchCommand::TakeLists() {
    TakeContainers();
    return TakeEntities();
}

// A record file that is not there is an error here: the window creates it, but a mistyped
// name on a command line must neither give an empty list nor leave a new file behind.
void BatchCommand::TakeContainers() {
    // Returns the capacity that is left for files: 700 with a reserve of 50 gives 650. A reserve
    // equal to the capacity is accepted and leaves 0; only a larger one is refused.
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
            // exists() follows links, so it is also false for a link whose target is gone. The
            // isSymLink test keeps that case out of here and leaves it to Load.
            throw TarvexError(str::BatchNoContainers, {path});
        }
        containers_ = ContainerRecordFile::Load(path, MissingRecordFile::Refuse);
        const double reserve = options_.reserve.value_or(0.0);
        for (const ContainerPtr& c : containers_) {
            // The capacity is reduced in the loaded list itself, so the run and the report both
            // work with the reduced figure.
            c->SetContainerCapacity(refuse(c->ContainerName(), c->ContainerCapacity(), reserve));
        }
    }
    for (const BatchOptions::Container& c : options_.containers) {
        // Each container given as an option has its own reserve, unlike those of the record file
        // above, which share one.
        containers_.Add(c.name, refuse(c.name, c.capacity, options_.ReserveOf(c)));
    }
    if (options_.media) {
        const BatchOptions::Container& m = *options_.media;
        // The medium is kept apart from containers_, because how many of it are needed is known
        // only from the result. UsedContainers adds them later.
        medium_ = MediaRun::Medium{m.name, refuse(m.name, m.capacity, options_.ReserveOf(m))};
    }
}

// A scan takes precedence over a list, and a list over the record file. Returns false only when
// reading was cancelled.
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
    // Needed on this path alone: scanned and listed trees get their group sizes in TakeTree, which
    // rounds for the medium.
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
    // Listing a directory needs the read permission, reaching what is in it the search permission.
    if (access(QFile::encodeName(dir).constData(), R_OK | X_OK) != 0) {
        throw TarvexError(str::BatchDirectoryUnreadable, {dir, SystemFiles::Reason(errno)});
    }
    const QString rootName = strings_.StringFromIniFile(str::Root);
    const ExcludePatterns excludes(options_.excludes);
    // The options hold only the address of excludes, which must therefore outlive the scanner.
    const ScanOptions scanOptions{.followLinks = options_.followLinks,
                                  .exactNames = true,
                                  .hiddenDirectories = !options_.skipHidden,
                                  .readableFiles = true,
                                  .excludes = &excludes,
                                  .workers = CatalogueScanner::Workers()};
    ScanTree tree(rootName, KeyRule::Exact);
    bool whole = false;
    {
        // Declared before the scanner, whose callback refers to it. The inner block ends both
        // before the messages below are written.
        ConsoleProgress progress = Progress();
        CatalogueScanner scanner(dir, {rootName}, scanOptions,
                                 [&progress](int found) { return progress.Scan(found); });
        whole = ReadTree(scanner, tree);
    }
    // The flag is asked too, so that a signal at the very end of a complete scan still cancels.
    if (!whole || InterruptFlag::IsSet()) {
        return false;
    }
    TellLinksOutside(tree.LinksOutside());
    // WriteResults builds the image paths from this folder.
    topFolder_ = CatalogueScanner::Normalized(dir);
    TakeTree(tree);
    return true;
}

// The list is read and checked in full before anything else is done with it.
bool BatchCommand::ListEntities() {
    const QString shown = options_.fromList == QStringLiteral("-")
                              ? strings_.StringFromIniFile(str::BatchStandardInput)
                              : options_.fromList;
    // Nothing returned means cancelled, as with an interrupted scan.
    std::optional<QByteArray> bytes = FileList::Load(options_.fromList, shown);
    if (!bytes) {
        return false;
    }
    ScanTree tree(strings_.StringFromIniFile(str::Root), KeyRule::Exact);
    FileList list(std::move(*bytes), options_.nullSeparated, shown,
                  ExcludePatterns(options_.excludes));
    ReadTree(list, tree);
    // Without a top name topFolder_ keeps its initial value.
    if (const QString top = tree.TopName(); !top.isEmpty()) {
        topFolder_ = top;
    }
    TakeTree(tree);
    return true;
}

// The source's tree goes through the stage that leaves out what the lists cannot carry and sizes
// the files on the medium; false when it was cancelled.
bool BatchCommand::ReadTree(TreeSource& source, ScanTree& tree) const {
    const MediumSizes sizes = Sizes();
    CarriedEntries carried(tree, sizes, options_.listsFormat == BatchOptions::ListsFormat::Graft);
    return source.Read(carried);
}

// Built anew from the options at each call, so ReadTree and TakeTree measure files and groups by
// the same figures.
MediumSizes BatchCommand::Sizes() const {
    return MediumSizes(options_.BlockSize(), {options_.EntryOverhead(), options_.NameOverhead(),
                                              options_.FolderOverhead()});
}

// Empties the tree into the members that the later steps read. What was left out is told at once,
// before the size check can end the command.
void BatchCommand::TakeTree(ScanTree& tree) {
    leftOut_ = tree.TakeLeftOut();
    TellLeftOut();
    excluded_ = tree.Excluded();
    completeGroups_ = tree.CompleteGroups();
    entities_ = tree.TakeEntities();
    Sizes().SizeGroups(entities_);
    double total = 0.0;
    for (const EntityPtr& e : entities_) {
        // Counts only what lies directly under the root, since a group's size already includes its
        // content. A folder of 300 and a file of 50 under the root give 350; a file inside that
        // folder is passed over.
        if (e->ParEnt() && !e->ParEnt()->ParEnt()) {
            total += e->EntitySize();
        }
    }
    if (total > CapacityText::kLargest) {
        throw TarvexError(str::BatchTotalTooLarge, {NumberText::Format(total)});
    }
}

// The scan and the runs need a progress object in any case, because their callback is also the way
// to stop them. With quiet they therefore still get one.
ConsoleProgress BatchCommand::Progress() const {
    if (options_.quiet) {
        return ConsoleProgress(stderr, false, 80, strings_);
    }
    return ConsoleProgress::ForStandardError(strings_);
}

// Quiet silences only the messages: leftOut_ stays filled, so the exit code still tells that
// something is missing.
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
    // The heading gives the scanned directory and the number of links; one line for each link
    // follows.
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
    if (const std::optional<std::pair<int, int>> twins = CaseTwins::First(entities_)) {
        // The positions found start at 0 and those of Item at 1, so a pair (4, 9) names items 5
        // and 10.
        throw TarvexError(str::BatchCaseTwinsNotStorable,
                          {entities_.Item(twins->first + 1)->EntityName(),
                           entities_.Item(twins->second + 1)->EntityName()});
    }
}

// An empty string means that the run can start. A medium alone is enough, even with no container
// in the list.
QString BatchCommand::Refusal() const {
    if (containers_.IsEmpty() && !medium_) {
        return strings_.StringFromIniFile(str::NoContainers);
    }
    // The root is itself an entity, so a count of 1 is an empty tree.
    if (entities_.Count() <= 1) {
        return strings_.StringFromIniFile(str::NoEntities);
    }
    return {};
}

// Returns nothing when the run was cancelled. The search for the fewest discs takes its own path,
// as it also yields a proof.
std::optional<DistributionResult> BatchCommand::Distribute() {
    SortMethod method = SortMethod::LeastFree;
    switch (options_.method) {
        case BatchOptions::Method::LeastFree:
            break;
        case BatchOptions::Method::StopAtSmallest:
            method = SortMethod::StopAtSmallest;
            break;
        case BatchOptions::Method::Fewest:
            return DistributeFewest();
    }
    ConsoleProgress progress = Progress();
    if (method == SortMethod::LeastFree) {
        progress.SetHint(strings_.StringFromIniFile(str::MethodTwoFaster), kHintDelay);
    }
    // Passed by reference, so that the run calls this very object, with its hint, and not a copy.
    return MediaRun::Run(containers_, medium_, entities_, method,
                         strings_.StringFromIniFile(str::Root), std::ref(progress));
}

// The command line holds --media whenever it asks for the fewest discs.
std::optional<DistributionResult> BatchCommand::DistributeFewest() {
    ConsoleProgress progress = Progress();
    std::optional<FewestRun::Outcome> outcome =
        FewestRun::Run(containers_, *medium_, entities_, strings_.StringFromIniFile(str::Root),
                       options_.TimeLimit(), &InterruptFlag::IsSet, std::ref(progress));
    if (!outcome) {
        return std::nullopt;
    }
    // The only place that sets proof_, so for the other methods it stays empty, and with it the
    // proof line and the proof in the JSON result.
    proof_ = std::move(outcome->proof);
    return std::move(outcome->result);
}

// The order of the arguments must match the placeholders of the two strings. With 5 discs used and
// a lower bound of 4 the second text gets 5, a gap of 1, and 4.
QString BatchCommand::ProofLine() const {
    if (!proof_) {
        return {};
    }
    const auto number = [](int64_t n) { return NumberText::Format(static_cast<double>(n)); };
    if (proof_->proven) {
        return TarvexError::Fill(strings_.StringFromIniFile(str::FewestProven),
                                 {medium_->name, number(proof_->count),
                                  number(static_cast<int64_t>(proof_->openedFolders.size()))});
    }
    return TarvexError::Fill(
        strings_.StringFromIniFile(str::FewestGap),
        {medium_->name, number(proof_->count), number(proof_->count - proof_->lowerBound),
         number(proof_->lowerBound), number(static_cast<int64_t>(proof_->openedFolders.size()))});
}

// Every name is checked first, so that a name that no file can hold stops the command before
// anything is written; the lists and the report are then made only as they are written, one
// after the other, never held whole (for a million files they are about 100 MB). The report to
// standard output comes last, so that a reader of it gets it only once the files it may name
// are there.
BatchExit BatchCommand::WriteResults(const DistributionResult& result) {
    OutputSet outputs(options_.lockWait);
    FileSetWriter& writer = outputs.Writer();
    // Optional so that the report's producer can release it early. Together with paths it is
    // declared before the farm, which is built on both.
    std::optional<ListForms> forms(Forms());
    const ImagePaths paths(topFolder_);
    AddLists(outputs, result, *forms, paths);
    std::optional<LinkFarm> farm;
    if (!options_.linkFarm.isEmpty()) {
        farm.emplace(entities_, *forms, paths, options_.hardLinks);
        farm->AddTo(outputs, options_.linkFarm, result);
    }
    if (options_.save) {
        AddRecordFiles(writer, result);
    }
    // A text or HTML report reads the result alone, whose records hold the entities themselves:
    // the tree's index by name and the list forms go before it is made (after the lists, which
    // are written before it), unless a link farm still needs them while it is written. For a
    // million files that is about 70 MB.
    const bool keepTree = farm || options_.format == BatchOptions::Format::Json;
    // Runs only within outputs.Write below, while the locals that it refers to still exist.
    const FileSetWriter::Producer report = [this, &result, &forms,
                                            keepTree](const ByteSink& write) {
        if (!keepTree) {
            // The forms were built over the entities, so they go first.
            forms.reset();
            entities_.Clear();
        }
        // The pointer is null only for a text or HTML report, which does not use it; for JSON the
        // tree is kept.
        Report(result, forms ? &*forms : nullptr, write);
    };
    if (options_.outputFile.isEmpty()) {
        // The report goes to the descriptor directly, past the stdio buffer, so text still held
        // there would otherwise come out after it.
        std::fflush(out_);
        writer.AddProducedStream(
            fileno(out_), report,
            {str::ReportWriteFailed, strings_.StringFromIniFile(str::BatchStandardOutput)});
    } else {
        writer.AddProducedFile(options_.outputFile, report,
                               {str::ReportWriteFailed, options_.outputFile});
    }
    // Up to here outputs were only registered; this call produces and writes them.
    const FileSetWriter::Outcome outcome = outputs.Write(&InterruptFlag::IsSet);
    for (const QString& directory : outcome.recovered) {
        Tell(TarvexError::Fill(strings_.StringFromIniFile(str::OutputsRecovered), {directory}));
    }
    switch (outcome.state) {
        case FileSetWriter::Outcome::State::Written:
            // The signal came too late to cancel: the outputs are in place, so the user is told
            // and the exit code stays that of a finished run.
            if (outcome.lateInterrupt) {
                Tell(strings_.StringFromIniFile(str::BatchCancelledLate));
            }
            if (farm && farm->SymbolicFallbacks() > 0 && !options_.quiet) {
                Tell(TarvexError::Fill(
                    strings_.StringFromIniFile(str::BatchHardLinksFellBack),
                    {NumberText::Format(static_cast<double>(farm->SymbolicFallbacks())),
                     options_.linkFarm}));
            }
            // The outputs are complete, but a script can see from the code that entries are
            // missing from them.
            return leftOut_.empty() ? BatchExit::Success : BatchExit::LeftOut;
        case FileSetWriter::Outcome::State::Cancelled:
            Tell(strings_.StringFromIniFile(str::BatchCancelled));
            break;
        case FileSetWriter::Outcome::State::Failed:
            Tell(strings_.Message(*outcome.error));
            break;
    }
    // Reached after a cancelled or failed write, to name the files whose old state did not come
    // back and the place where old ones remain.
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
    // The saved containers include the media that the run used, so the saved list matches the
    // result.
    RecordFilePair(RecordFilePath::Resolve(containersFile_), RecordFilePath::Resolve(entitiesFile_))
        .AddSave(writer, UsedContainers(result), entities_);
}

// The list files of this run; those of an earlier run that it does not write are removed with
// them (see OutputSet).
void BatchCommand::AddLists(OutputSet& outputs, const DistributionResult& result,
                            const ListForms& forms, const ImagePaths& paths) const {
    const QString& dir = options_.listsDirectory;
    if (dir.isEmpty()) {
        return;
    }
    const OutputSet::Folder folder = ListsFolder(options_);
    QStringList written;
    const bool graft = options_.listsFormat == BatchOptions::ListsFormat::Graft;
    // Graft points are lines; --null then concerns only the list that was read.
    const bool nullSeparated = options_.nullSeparated && !graft;
    const ImagePaths* graftPoints = graft ? &paths : nullptr;
    // Takes the same arguments as Outputs below, so the names checked are those that will be
    // written. It runs before the first list is registered.
    ListFiles::Check(result, forms, leftOut_, nullSeparated, graftPoints, entities_);
    for (ListFiles::Output& f :
         ListFiles::Outputs(result, forms, leftOut_, nullSeparated, graftPoints)) {
        outputs.Writer().AddProducedFile(dir + u'/' + f.name, std::move(f.write), folder.failure);
        written << f.name;
    }
    // The names just collected tell the set which files of the folder belong to this run.
    outputs.AddFolder(folder, written);
}

ListForms BatchCommand::Forms() const {
    // Only TakeTree sets completeGroups_; with entities from a record file the forms are worked
    // out from the list alone.
    return completeGroups_ ? ListForms(entities_, *completeGroups_) : ListForms(entities_);
}

// The run's own containers, in the order given, then the media containers it used.
clsContainers BatchCommand::UsedContainers(const DistributionResult& result) const {
    clsContainers used;
    for (const ContainerPtr& c : containers_) {
        used.Add(c->ContainerName(), c->ContainerCapacity());
    }
    if (medium_) {
        // The result has a row for each container, so the rows beyond the run's own are media: 5
        // rows with 2 own containers make 3 media, numbered 1 to 3.
        const int media = static_cast<int>(result.ResultTable.size()) - containers_.Count();
        for (int i = 1; i <= media; ++i) {
            used.Add(MediaRun::ContainerName(medium_->name, i), medium_->capacity);
        }
    }
    return used;
}

// Only the JSON format reads forms, which must not be null there. The proof reaches text and HTML
// as a finished sentence, and JSON as separate values.
void BatchCommand::Report(const DistributionResult& result, const ListForms* forms,
                          const ByteSink& write) const {
    switch (options_.format) {
        case BatchOptions::Format::Text:
            ResultReport::Write(result, ReportFormat::Text, strings_, write, QLocale::system(),
                                ProofLine());
            return;
        case BatchOptions::Format::Html:
            ResultReport::Write(result, ReportFormat::Html, strings_, write, QLocale::system(),
                                ProofLine());
            return;
        case BatchOptions::Format::Json: {
            std::optional<ResultJson::Proof> proof;
            if (proof_) {
                proof = ResultJson::Proof{static_cast<double>(proof_->lowerBound), proof_->proven,
                                          proof_->openedFolders};
            }
            write(ResultJson::Build(
                result, *forms, leftOut_,
                options_.excludes.isEmpty() ? std::nullopt : std::optional<int>(excluded_), proof));
            return;
        }
    }
}

void BatchCommand::Tell(const QString& message) const {
    std::fputs((QStringLiteral("tarvex-batch: ") + message + u'\n').toUtf8().constData(), err_);
    // Flushed at once, so that a message is not held back while a long step runs.
    std::fflush(err_);
}

void BatchCommand::TellUsage(const TarvexError& error) const {
    Tell(strings_.Message(error));
    std::fputs(BatchHelp::Usage().toUtf8().constData(), err_);
    std::fputs("Try 'tarvex-batch --help' for more.\n", err_);
    std::fflush(err_);
}

}  // namespace tarvex
