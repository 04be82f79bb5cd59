/*
 * Forwards a tree to the next sink but holds back the files that cannot be carried. Folders are
 * numbered here by their position in folders_, and Next translates such a number into the next
 * sink's on each call, so a folder must be added before anything in it. Files held back wait in
 * uncarried_ until End, which reports them and marks their folders before it passes the end on.
 */
#include "batch/CarriedEntries.h"

#include "batch/CapacityText.h"

namespace tarvex {

int CarriedEntries::Add(int folder, std::string_view name, Kind kind, int64_t size) {
    if (kind == Kind::Folder) {
        folders_.push_back({next_.Add(Next(folder), name, kind, size), folder});
        return static_cast<int>(folders_.size()) - 1;
    }
    // Size is tested first, so a file that is too large and also ends in a backslash is reported
    // as TooLarge. The conversion may round sizes above 2^53, but never down to kLargest.
    if (static_cast<double>(size) > CapacityText::kLargest) {
        uncarried_.push_back({folder, std::string(name), LeftOutReason::TooLarge});
    } else if (graft_ && name.ends_with('\\')) {
        uncarried_.push_back({folder, std::string(name), LeftOutReason::TrailingBackslash});
    } else {
        next_.Add(Next(folder), name, kind,
                  static_cast<int64_t>(sizes_.OfFile(size, static_cast<qsizetype>(name.size()))));
    }
    return kNoFolder;
}

void CarriedEntries::LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                              int error) {
    next_.LeaveOut(Next(folder), name, kind, reason, error);
}

void CarriedEntries::LinkOutside(int folder, std::string_view name, std::string_view target) {
    next_.LinkOutside(Next(folder), name, target);
}

void CarriedEntries::Incomplete(int folder) {
    next_.Incomplete(Next(folder));
}

// The folder of an uncarried file and every folder above it; one marked here before has those
// above it marked already.
void CarriedEntries::MarkUp(int folder) {
    for (int f = folder; f != kNoFolder && !folders_[static_cast<size_t>(f)].incomplete;
         f = folders_[static_cast<size_t>(f)].parent) {
        folders_[static_cast<size_t>(f)].incomplete = true;
        next_.Incomplete(folders_[static_cast<size_t>(f)].next);
    }
}

void CarriedEntries::End(int excluded) {
    for (const Uncarried& u : uncarried_) {
        next_.LeaveOut(Next(u.folder), u.name, Kind::File, u.reason, 0);
        MarkUp(u.folder);
    }
    next_.End(excluded);
}

}  // namespace tarvex
