#pragma once

#include <QString>

#include <vector>

#include "sources/ScanOutcome.h"
#include "sources/TreeSink.h"

namespace tarvex {

// The sink that keeps a source's tree as rows named by their full paths (a ScanOutcome): what the
// window adds entry by entry through its element Add, and what the tests compare.
class ScanCollector final : public TreeSink {
public:
    int Add(int folder, std::string_view name, Kind kind, int64_t size) override;
    void LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                  int error) override;
    void LinkOutside(int folder, std::string_view name, std::string_view target) override;
    void Incomplete(int folder) override;
    void End(int excluded) override;

    ScanOutcome& Outcome() { return outcome_; }

private:
    struct Folder {
        QString name;
        size_t entry;  // its row
    };

    QString PathOf(int folder) const;

    std::vector<Folder> folders_;
    ScanOutcome outcome_;
};

}  // namespace tarvex
