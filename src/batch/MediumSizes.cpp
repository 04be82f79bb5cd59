#include "batch/MediumSizes.h"

#include <QHash>

namespace tarvex {

double MediumSizes::Of(int64_t length) const {
    const auto block = static_cast<int64_t>(block_);
    const int64_t blocks = length / block + (length % block != 0 ? 1 : 0);
    return static_cast<double>(blocks) * block_ + overhead_;
}

void MediumSizes::SizeFiles(ScanOutcome& outcome) const {
    for (ScanEntry& e : outcome.entries) {
        if (!e.isGroup) {
            e.size = static_cast<int64_t>(Of(e.size));
        }
    }
}

void MediumSizes::SizeGroups(clsEntities& tree) const {
    if (overhead_ == 0.0) {
        return;
    }
    for (const EntityPtr& e : tree) {
        if (e->IsGroup()) {
            e->SetEntitySize(overhead_);
        }
    }
    // Backwards, so that every group is complete before it is added to its parent.
    for (int i = tree.Count(); i >= 1; --i) {
        const EntityPtr& e = tree.Item(i);
        if (e->ParEnt() && e->ParEnt()->IsGroup()) {
            e->ParEnt()->SetEntitySize(e->ParEnt()->EntitySize() + e->EntitySize());
        }
    }
}

}  // namespace tarvex
