#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <optional>

#include "batch/BatchOptions.h"
#include "engine/DistributionResult.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "settings/InterfaceStrings.h"

namespace tarvex {

// Exit statuses of tarvex-batch.
enum class BatchExit : int { Success = 0, Failure = 1, Usage = 2, Cancelled = 130 };

// The work of tarvex-batch: take the containers from their record file or the command line and
// the tree from its record file or a scan, refuse as the window's Result does, run the
// distribution without asking, and only then write what was asked for: the list files, the
// record files and the report (to a file or to standard output). Messages go to the error
// stream in the language of the language file.
class BatchCommand {
public:
    BatchCommand(const BatchOptions& options, std::FILE* out, std::FILE* err);

    BatchExit Execute();

private:
    void ReadSettings();
    // Throws when an output could not be written, before any work is done.
    void CheckOutputs() const;
    // False when the scan was cancelled.
    bool TakeLists();
    void TakeContainers();
    bool TakeEntities();
    bool ScanEntities();
    // The refusal message of the Result command, or the empty text when the run may go on.
    QString Refusal() const;
    // Nothing when the run was cancelled.
    std::optional<DistributionResult> Distribute() const;
    void WriteResults(const DistributionResult& result) const;
    QByteArray Report(const DistributionResult& result) const;
    void WriteReport(const QByteArray& bytes) const;
    // One message line on the error stream.
    void Tell(const QString& message) const;

    const BatchOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    InterfaceStrings strings_;
    QString containersFile_;
    QString entitiesFile_;
    clsContainers containers_;
    clsEntities entities_;
};

}  // namespace tarvex
