#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstdio>
#include <optional>
#include <vector>

#include "base/ByteSink.h"
#include "batch/BatchOptions.h"
#include "batch/ConsoleProgress.h"
#include "batch/FewestRun.h"
#include "batch/ImagePaths.h"
#include "batch/MediaRun.h"
#include "batch/MediumSizes.h"
#include "engine/DistributionResult.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "report/ListForms.h"
#include "settings/InterfaceStrings.h"
#include "sources/LeftOutEntry.h"

namespace tarvex {

class FileSetWriter;
class OutputSet;
class ScanTree;
class TreeSource;

// Exit statuses of tarvex-batch.
enum class BatchExit : int {
    Success = 0,
    Failure = 1,
    Usage = 2,
    LeftOut = 3,  // done, but the scan left entries out of the tree
    Cancelled = 130,
};

// The work of tarvex-batch: take the containers from their record file or the command line and
// the tree from its record file or a scan, refuse as the window's Result does, run the
// distribution without asking, and only then write what was asked for, all or nothing: the list
// files, the record files and the report (to a file or to standard output). Messages go to the
// error stream in the language of the language file.
class BatchCommand {
public:
    BatchCommand(const BatchOptions& options, std::FILE* out, std::FILE* err);

    BatchExit Execute();

private:
    void ReadSettings();
    // An output that would destroy an input or another output, as a usage error.
    std::optional<TarvexError> OutputConflict() const;
    // Throws when an output could not be written, before any work is done.
    void CheckOutputs() const;
    // False when the scan was cancelled.
    bool TakeLists();
    void TakeContainers();
    bool TakeEntities();
    bool ScanEntities();
    bool ListEntities();
    bool ReadTree(TreeSource& source, ScanTree& tree) const;
    MediumSizes Sizes() const;
    // The tree of a scan or a list, its groups sized on the medium, and what it left out.
    void TakeTree(ScanTree& tree);
    // The progress line, or none with --quiet.
    ConsoleProgress Progress() const;
    void TellLeftOut() const;
    void TellLinksOutside(const std::vector<OutsideLink>& links) const;
    // The record files compare names without regard to case: a tree that has two names differing
    // only in case cannot be saved.
    void RefuseCaseTwins() const;
    // The refusal message of the Result command, or the empty text when the run may go on.
    QString Refusal() const;
    // Nothing when the run was cancelled.
    std::optional<DistributionResult> Distribute();
    // --method fewest; keeps what it proves for the report.
    std::optional<DistributionResult> DistributeFewest();
    // The fewest discs' last line of the text and HTML report; empty for the other methods.
    QString ProofLine() const;
    BatchExit WriteResults(const DistributionResult& result);
    // The lists are made while they are written, from result, forms and paths, which must last
    // until then.
    void AddLists(OutputSet& outputs, const DistributionResult& result, const ListForms& forms,
                  const ImagePaths& paths) const;
    void AddRecordFiles(FileSetWriter& writer, const DistributionResult& result) const;
    // The containers of the run, media included, for --save.
    clsContainers UsedContainers(const DistributionResult& result) const;
    ListForms Forms() const;
    // forms: null when the report is no JSON document, which alone needs them.
    void Report(const DistributionResult& result, const ListForms* forms,
                const ByteSink& write) const;
    // One message line on the error stream.
    void Tell(const QString& message) const;
    void TellUsage(const TarvexError& error) const;

    const BatchOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    InterfaceStrings strings_;
    QString containersFile_;
    QString entitiesFile_;
    clsContainers containers_;
    clsEntities entities_;
    std::vector<LeftOutEntry> leftOut_;
    std::optional<QSet<QString>> completeGroups_;  // from a scan or a list
    std::optional<MediaRun::Medium> medium_;
    std::optional<FewestRun::Proof> proof_;  // of --method fewest
    int excluded_ = 0;
    QString topFolder_;  // of a scanned or listed tree
};

}  // namespace tarvex
