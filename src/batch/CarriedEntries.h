#pragma once

#include <string>
#include <vector>

#include "batch/MediumSizes.h"
#include "sources/TreeSink.h"

namespace tarvex {

// The batch command's stage between a source of a tree and the sink that builds it: a file longer
// than a size counts exactly, and, for graft lists, a file whose name ends in a backslash (which
// genisoimage cannot read back from a graft point) are left out, and named after what the source
// left out, as the source names its own; the folders above them are then incomplete. Every other
// file goes on sized as the medium stores it (MediumSizes), every folder as it came.
class CarriedEntries final : public TreeSink {
public:
    CarriedEntries(TreeSink& next, const MediumSizes& sizes, bool graft)
        : next_(next), sizes_(sizes), graft_(graft) {}

    int Add(int folder, std::string_view name, Kind kind, int64_t size) override;
    void LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                  int error) override;
    void LinkOutside(int folder, std::string_view name, std::string_view target) override;
    void Incomplete(int folder) override;
    void End(int excluded) override;

private:
    struct Folder {
        int next;    // the next sink's number
        int parent;  // ours, kNoFolder for the top folder
        bool incomplete = false;
    };
    struct Uncarried {
        int folder;
        std::string name;
        LeftOutReason reason;
    };

    int Next(int folder) const {
        return folder == kNoFolder ? kNoFolder : folders_[static_cast<size_t>(folder)].next;
    }
    void MarkUp(int folder);

    TreeSink& next_;
    const MediumSizes& sizes_;
    bool graft_;
    std::vector<Folder> folders_;
    std::vector<Uncarried> uncarried_;
};

}  // namespace tarvex
