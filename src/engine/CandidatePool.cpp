#include "engine/CandidatePool.h"

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

CandidatePool::CandidatePool(const clsEntities& Ents, const QString& RootName)
    : rootName_(RootName), keyRule_(Ents.Rule()) {
    // The root goes by its key, as the run takes it out of its copy of the tree.
    const EntityPtr root = Ents.Find(RootName);
    if (!root) {
        throw TarvexError(str::MissingKey, {RootName});
    }
    for (const EntityPtr& e : Ents) {
        if (e == root) {
            continue;
        }
        const int position = static_cast<int>(entities_.size());
        entities_.push_back(e);
        positionOf_.insert(e->EntityName(), position);
        if (e->ParEnt()) {
            childrenOf_[e->ParEnt()->EntityName()].push_back(position);
        }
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

std::vector<int> CandidatePool::DescendantsOf(int position) {
    static const std::vector<int> none;
    const auto childrenOf = [this](int p) -> const std::vector<int>& {
        const auto it = childrenOf_.constFind(entities_[Index(p)]->EntityName());
        return it == childrenOf_.constEnd() ? none : it.value();
    };
    struct Frame {
        const std::vector<int>* children;
        size_t next;
    };
    ++stamp_;
    std::vector<int> found;
    std::vector<Frame> stack;
    const auto expand = [&](int p) {
        const std::vector<int>& children = childrenOf(p);
        for (int c : children) {
            if (alive_[Index(c)] != 0 && seen_[Index(c)] != stamp_) {
                seen_[Index(c)] = stamp_;
                found.push_back(c);
            }
        }
        stack.push_back({&children, 0});
    };
    expand(position);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.children->size()) {
            stack.pop_back();
            continue;
        }
        const int c = (*top.children)[top.next++];
        if (alive_[Index(c)] != 0 && entities_[Index(c)]->HasChildren()) {
            expand(c);
        }
    }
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
