#include "engine/CandidatePool.h"

#include <algorithm>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

// Where the root is among the tree's members; it goes by its key, as the run takes it out of
// its candidates.
int RootIndexOf(const clsEntities& Ents, const QString& RootName, ProgressGate& gate) {
    const EntityPtr root = Ents.Find(RootName);
    if (!root) {
        throw TarvexError(str::MissingKey, {RootName});
    }
    int index = 0;
    for (const EntityPtr& e : Ents) {
        gate.Tick();
        if (e == root) {
            return index;
        }
        ++index;
    }
    return index;
}

std::vector<double> SizesOf(const CandidateList& candidates) {
    std::vector<double> sizes;
    sizes.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        sizes.push_back(candidates[i]->EntitySize());
    }
    return sizes;
}

}  // namespace

CandidatePool::CandidatePool(const clsEntities& Ents, const QString& RootName, ProgressGate& gate)
    : rootName_(RootName),
      rootIndex_(RootIndexOf(Ents, RootName, gate)),
      keyRule_(Ents.Rule()),
      entities_(Ents, rootIndex_),
      sizes_(SizesOf(entities_)),
      live_(static_cast<int>(entities_.size())),
      aggregates_(sizes_, live_),
      tree_(Ents),
      seen_(entities_.size(), 0) {
    gate.Tick(static_cast<int64_t>(entities_.size()));
}

std::vector<int> CandidatePool::Remaining() const {
    std::vector<int> positions;
    positions.reserve(static_cast<size_t>(live_.Count()));
    for (int p = live_.First(); p != LiveList::kEnd; p = live_.Next(p)) {
        positions.push_back(p);
    }
    return positions;
}

clsEntities CandidatePool::RemainingEntities(ProgressGate& gate, bool shared) const {
    clsEntities remaining(keyRule_);
    for (int p = live_.First(); p != LiveList::kEnd; p = live_.Next(p)) {
        gate.Tick();
        if (shared) {
            remaining.AppendShared(entities_[Index(p)]);
        } else {
            remaining.AddEnt(*entities_[Index(p)]);
        }
    }
    return remaining;
}

void CandidatePool::Take(int position) {
    if (!live_.Contains(position)) {
        throw TarvexError(str::MissingKey, {entities_[Index(position)]->EntityName()});
    }
    live_.Remove(position);
    aggregates_.Removed(position);
}

void CandidatePool::RestoreTo(size_t mark) {
    while (live_.Mark() > mark) {
        const int position = live_.TakenSince(live_.Mark() - 1).front();
        live_.RestoreTo(live_.Mark() - 1);
        aggregates_.Restored(position);
    }
}

void CandidatePool::Withdraw(const std::vector<int>& placed, const CandidateForest& forest) {
    if (forest.Regular()) {
        WithdrawRegular(placed, forest);
    } else {
        WithdrawByNames(placed);
    }
}

// Direct children count whatever the flag of the candidate itself, as the descent of a placed or
// marked one begins with all of them; below them only flagged ones are opened.
void CandidatePool::AppendBelow(int position, const CandidateForest& forest,
                                std::vector<int>& found) const {
    const size_t first = found.size();
    for (int c : forest.Children(position)) {
        if (live_.Contains(c)) {
            found.push_back(c);
        }
    }
    for (size_t i = first; i < found.size(); ++i) {
        const int at = found[i];
        if (!forest.Flagged(at)) {
            continue;
        }
        for (int c : forest.Children(at)) {
            if (live_.Contains(c)) {
                found.push_back(c);
            }
        }
    }
}

// In a tree whose parent links and names agree, the candidates withdrawn are always closed
// upwards: each withdrawal takes a candidate with every candidate above it, and the candidates it
// takes below one lie under it through candidates it takes too. So the walk up from a candidate
// ends at the first one already withdrawn, above which every one is withdrawn as well.
void CandidatePool::WithdrawRegular(const std::vector<int>& placed, const CandidateForest& forest) {
    ++stamp_;
    std::vector<int>& marked = scratch_;
    marked.clear();
    const auto mark = [&](int p) {
        if (seen_[Index(p)] != stamp_) {
            seen_[Index(p)] = stamp_;
            marked.push_back(p);
        }
    };
    for (int p : placed) {
        mark(p);
    }
    std::vector<int> below;
    for (int p : placed) {
        if (entities_[Index(p)]->HasChildren()) {
            below.clear();
            AppendBelow(p, forest, below);
            for (int d : below) {
                mark(d);
            }
        }
    }
    // In candidate order, each one still in the list when its turn comes.
    std::sort(marked.begin(), marked.end());
    for (int e : marked) {
        if (!live_.Contains(e)) {
            continue;
        }
        below.clear();
        AppendBelow(e, forest, below);
        for (int up = forest.Parent(e); up >= 0 && live_.Contains(up); up = forest.Parent(up)) {
            Take(up);
        }
        for (int d : below) {
            Take(d);
        }
        Take(e);
    }
}

// The flagged candidates below come in preorder, each bringing its whole family; the root is
// no candidate, and a family is walked through only where it is still in the list.
std::vector<int> CandidatePool::DescendantsOf(int position) {
    ++stamp_;
    std::vector<int> found;
    const ByNames& names = *byNames_;
    const auto appendFamily = [&](const QString& name) {
        for (int member : names.index.ChildrenOf(name)) {
            const int c = names.positionOfMember[Index(member)];
            if (c >= 0 && live_.Contains(c) && seen_[Index(c)] != stamp_) {
                seen_[Index(c)] = stamp_;
                found.push_back(c);
            }
        }
    };
    const QString& name = entities_[Index(position)]->EntityName();
    appendFamily(name);
    names.index.Walk(name, [&](int member, int) {
        const int c = names.positionOfMember[Index(member)];
        if (c < 0 || !live_.Contains(c) || !entities_[Index(c)]->HasChildren()) {
            return TreeIndex::Step::Over;
        }
        appendFamily(entities_[Index(c)]->EntityName());
        return TreeIndex::Step::Into;
    });
    return found;
}

// Where parent links and names disagree, the names decide, as the run defines the withdrawal.
void CandidatePool::WithdrawByNames(const std::vector<int>& placed) {
    if (!byNames_) {
        byNames_ = std::make_unique<ByNames>(ByNames{{}, TreeIndex(tree_), {}});
        int position = 0;
        for (const EntityPtr& e : tree_) {
            const bool candidate = position < InitialCount() && entities_[Index(position)] == e;
            byNames_->positionOfMember.push_back(candidate ? position : -1);
            if (candidate) {
                byNames_->positionOf.insert(e->EntityName(), position);
                ++position;
            }
        }
    }
    std::vector<char> marked(entities_.size(), 0);
    for (int p : placed) {
        marked[Index(p)] = 1;
    }
    for (int p : placed) {
        if (entities_[Index(p)]->HasChildren()) {
            for (int d : DescendantsOf(p)) {
                marked[Index(d)] = 1;
            }
        }
    }
    for (int e : Remaining()) {
        if (!live_.Contains(e) || marked[Index(e)] == 0) {
            continue;
        }
        const std::vector<int> below = DescendantsOf(e);
        std::vector<int> withdraw;
        // Up to the root by the parent links; a chain that stops short of it ends the walk too.
        for (const clsEntity* up = entities_[Index(e)]->ParEnt().get();
             up != nullptr && up->EntityName() != rootName_; up = up->ParEnt().get()) {
            const int p = byNames_->positionOf.value(up->EntityName(), -1);
            if (p >= 0 && live_.Contains(p)) {
                withdraw.push_back(p);
            }
        }
        withdraw.insert(withdraw.end(), below.begin(), below.end());
        for (int p : withdraw) {
            Take(p);
        }
        if (live_.Contains(e)) {
            Take(e);
        }
    }
}

}  // namespace tarvex
