#include "engine/CandidatePool.h"

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

CandidatePool::CandidatePool(const clsEntities& Ents, const QString& RootName)
    : rootName_(RootName), keyRule_(Ents.Rule()), index_(Ents) {
    // The root goes by its key, as the run takes it out of its copy of the tree.
    const EntityPtr root = Ents.Find(RootName);
    if (!root) {
        throw TarvexError(str::MissingKey, {RootName});
    }
    for (const EntityPtr& e : Ents) {
        if (e == root) {
            positionOfMember_.push_back(-1);
            continue;
        }
        const int position = static_cast<int>(entities_.size());
        positionOfMember_.push_back(position);
        entities_.push_back(e);
        positionOf_.insert(e->EntityName(), position);
    }
    alive_.assign(entities_.size(), 1);
    seen_.assign(entities_.size(), 0);
}

std::vector<int> CandidatePool::Remaining() const {
    std::vector<int> positions;
    for (size_t i = 0; i < alive_.size(); ++i) {
        if (alive_[i] != 0) {
            positions.push_back(static_cast<int>(i));
        }
    }
    return positions;
}

clsEntities CandidatePool::RemainingEntities() const {
    clsEntities copies(keyRule_);
    for (int p : Remaining()) {
        copies.AddEnt(*entities_[Index(p)]);
    }
    return copies;
}

// The flagged candidates below come in preorder, each bringing its whole family; the root is
// no candidate, and a family is walked through only where it is still in the list.
std::vector<int> CandidatePool::DescendantsOf(int position) {
    ++stamp_;
    std::vector<int> found;
    const auto appendFamily = [&](const QString& name) {
        for (int member : index_.ChildrenOf(name)) {
            const int c = positionOfMember_[Index(member)];
            if (c >= 0 && alive_[Index(c)] != 0 && seen_[Index(c)] != stamp_) {
                seen_[Index(c)] = stamp_;
                found.push_back(c);
            }
        }
    };
    const QString& name = entities_[Index(position)]->EntityName();
    appendFamily(name);
    index_.Walk(name, [&](int member, int) {
        const int c = positionOfMember_[Index(member)];
        if (c < 0 || alive_[Index(c)] == 0 || !entities_[Index(c)]->HasChildren()) {
            return TreeIndex::Step::Over;
        }
        appendFamily(entities_[Index(c)]->EntityName());
        return TreeIndex::Step::Into;
    });
    return found;
}

void CandidatePool::Take(int position) {
    if (alive_[Index(position)] == 0) {
        throw TarvexError(str::MissingKey, {entities_[Index(position)]->EntityName()});
    }
    alive_[Index(position)] = 0;
}

void CandidatePool::Withdraw(const std::vector<int>& placed) {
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
        if (alive_[Index(e)] == 0 || marked[Index(e)] == 0) {
            continue;
        }
        const std::vector<int> below = DescendantsOf(e);
        std::vector<int> withdraw;
        // Up to the root by the parent links; a chain that stops short of it ends the walk too.
        for (const clsEntity* up = entities_[Index(e)]->ParEnt().get();
             up != nullptr && up->EntityName() != rootName_; up = up->ParEnt().get()) {
            const int p = positionOf_.value(up->EntityName(), -1);
            if (p >= 0 && alive_[Index(p)] != 0) {
                withdraw.push_back(p);
            }
        }
        withdraw.insert(withdraw.end(), below.begin(), below.end());
        for (int p : withdraw) {
            Take(p);
        }
        alive_[Index(e)] = 0;
    }
}

}  // namespace tarvex
