#include "engine/CandidateForest.h"

#include <algorithm>
#include <unordered_map>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

using NameMap = QHash<QString, const clsEntity*>;

// The first member of each exact name.
NameMap MembersByName(const clsEntities& Ents, ProgressGate& gate) {
    NameMap byName;
    byName.reserve(Ents.Count());
    for (const EntityPtr& e : Ents) {
        gate.Tick();
        if (!byName.contains(e->EntityName())) {
            byName.insert(e->EntityName(), e.get());
        }
    }
    return byName;
}

// The member whose children e counts among: the one named like e's parent.
const clsEntity* NameParent(const clsEntity& e, const NameMap& byName) {
    return e.ParEnt() ? byName.value(e.ParEnt()->EntityName(), nullptr) : nullptr;
}

// Walks up from every member while `keep` holds, one step at a time with `up` (null ends the
// walk), and refuses the first walk that comes back to an entity it has passed.
template <typename Keep, typename Up>
void RefuseReturningWalks(const clsEntities& Ents, Keep keep, Up up, ProgressGate& gate) {
    enum class State { Walking, Done };
    std::unordered_map<const clsEntity*, State> state;
    std::vector<const clsEntity*> path;
    for (const EntityPtr& e : Ents) {
        gate.Tick();
        path.clear();
        for (const clsEntity* at = e.get(); at != nullptr && keep(*at); at = up(*at)) {
            const auto it = state.find(at);
            if (it != state.end()) {
                if (it->second == State::Walking) {
                    throw TarvexError(str::TreeCycle, {at->EntityName()});
                }
                break;
            }
            state.emplace(at, State::Walking);
            path.push_back(at);
        }
        for (const clsEntity* p : path) {
            state[p] = State::Done;
        }
    }
}

}  // namespace

void CandidateForest::RefuseCycles(const clsEntities& Ents, ProgressGate& gate) {
    RefuseReturningWalks(
        Ents, [](const clsEntity&) { return true; },
        [](const clsEntity& e) { return e.ParEnt().get(); }, gate);
    // A descent through flagged children comes back to where it began exactly when the members
    // named by successive parents form a ring of flagged entities.
    const NameMap byName = MembersByName(Ents, gate);
    RefuseReturningWalks(
        Ents, [](const clsEntity& e) { return e.HasChildren(); },
        [&byName](const clsEntity& e) { return NameParent(e, byName); }, gate);
}

CandidateForest::CandidateForest(const clsEntities& Ents, const std::vector<EntityPtr>& candidates,
                                 ProgressGate& gate) {
    const size_t n = candidates.size();
    positionOf_.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i) {
        gate.Tick();
        positionOf_.insert(candidates[i]->EntityName(), static_cast<int>(i));
    }
    parent_.assign(n, -1);
    flagged_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        gate.Tick();
        const EntityPtr& up = candidates[i]->ParEnt();
        parent_[i] = up ? positionOf_.value(up->EntityName(), -1) : -1;
        flagged_[i] = candidates[i]->HasChildren() ? 1 : 0;
    }
    forest_ = ForestIndex(parent_);
    gate.Tick(static_cast<int64_t>(n));
    depth_.assign(n, 0);
    cutDepth_.assign(n, -1);
    if (!forest_.Complete()) {
        // Parents' names that run in a circle: only the pairs themselves can tell.
        regular_ = false;
        ListPairs(Ents, candidates, gate);
        return;
    }
    for (int i = 0; i < forest_.Count(); ++i) {
        gate.Tick();
        const int v = forest_.AtPreorder(i);
        const int p = parent_[Index(v)];
        if (p >= 0) {
            depth_[Index(v)] = depth_[Index(p)] + 1;
            cutDepth_[Index(v)] =
                candidates[Index(p)]->HasChildren() ? cutDepth_[Index(p)] : depth_[Index(p)];
        }
    }
    regular_ = ChainsAgree(Ents, candidates, gate);
    if (!regular_) {
        ListPairs(Ents, candidates, gate);
    }
}

// Whether the candidates named along every candidate's parent links are exactly its ancestors
// by the parents' names. Parent links to the members themselves agree at once; links to other
// entities of the same names are followed until they meet the members' own links.
bool CandidateForest::ChainsAgree(const clsEntities& Ents, const std::vector<EntityPtr>& candidates,
                                  ProgressGate& gate) {
    const NameMap byName = MembersByName(Ents, gate);
    std::unordered_map<const clsEntity*, bool> settled;
    // Whether the chain from `at` up names, in order, the candidates from `expected` up.
    const auto agrees = [&](const clsEntity* at, int expected) {
        std::vector<const clsEntity*> passed;
        bool result = true;
        while (true) {
            while (at != nullptr && !positionOf_.contains(at->EntityName())) {
                at = at->ParEnt().get();
            }
            if (at == nullptr || expected < 0) {
                result = at == nullptr && expected < 0;
                break;
            }
            if (positionOf_.value(at->EntityName()) != expected) {
                result = false;
                break;
            }
            if (at == candidates[Index(expected)].get()) {
                break;
            }
            if (const auto it = settled.find(at); it != settled.end()) {
                result = it->second;
                break;
            }
            passed.push_back(at);
            at = at->ParEnt().get();
            expected = parent_[Index(expected)];
        }
        for (const clsEntity* p : passed) {
            settled[p] = result;
        }
        return result;
    };
    for (size_t i = 0; i < candidates.size(); ++i) {
        gate.Tick();
        const clsEntity* member = byName.value(candidates[i]->EntityName(), nullptr);
        if (member != candidates[i].get() || !agrees(member->ParEnt().get(), parent_[i])) {
            return false;
        }
    }
    return true;
}

void CandidateForest::ListPairs(const clsEntities& Ents, const std::vector<EntityPtr>& candidates,
                                ProgressGate& gate) {
    const NameMap byName = MembersByName(Ents, gate);
    ownersBefore_.resize(candidates.size());
    ancestors_.resize(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        gate.Tick();
        const int k = static_cast<int>(i);
        // The candidates whose descendants include k: its parent's namesake, and above that
        // as long as the member passed on the way is flagged.
        for (const clsEntity* owner = NameParent(*candidates[i], byName); owner != nullptr;
             owner = owner->HasChildren() ? NameParent(*owner, byName) : nullptr) {
            const int j = positionOf_.value(owner->EntityName(), -1);
            if (j >= 0 && j < k) {
                ownersBefore_[i].push_back(j);
            }
        }
        // The ancestors are those of the tree's member of that name, along the parent links.
        const clsEntity* member = byName.value(candidates[i]->EntityName(), nullptr);
        for (const clsEntity* up = member ? member->ParEnt().get() : nullptr; up != nullptr;
             up = up->ParEnt().get()) {
            const int above = positionOf_.value(up->EntityName(), -1);
            if (above >= 0 && above != k) {
                ancestors_[i].push_back(above);
            }
        }
    }
}

void CandidateForest::Describe(const std::vector<int>& positions,
                               const std::vector<char>& remaining, SearchProblem& problem) const {
    const size_t m = positions.size();
    std::vector<int> local(parent_.size(), -1);
    for (size_t i = 0; i < m; ++i) {
        local[Index(positions[i])] = static_cast<int>(i);
    }
    problem.parent.assign(m, -1);
    problem.depth.assign(m, 0);
    problem.cutDepth.assign(m, -1);
    problem.explicitExclusions.clear();
    if (regular_) {
        // The nearest remaining ancestor, settled in preorder so that a parent comes first.
        std::vector<int> nearest(parent_.size(), -1);
        for (int i = 0; i < forest_.Count(); ++i) {
            const int v = forest_.AtPreorder(i);
            const int p = parent_[Index(v)];
            nearest[Index(v)] = p < 0 ? -1 : (remaining[Index(p)] != 0 ? p : nearest[Index(p)]);
        }
        for (size_t i = 0; i < m; ++i) {
            const auto v = Index(positions[i]);
            problem.parent[i] = nearest[v] < 0 ? -1 : local[Index(nearest[v])];
            problem.depth[i] = depth_[v];
            problem.cutDepth[i] = cutDepth_[v];
        }
        return;
    }
    problem.explicitExclusions.resize(m);
    for (size_t i = 0; i < m; ++i) {
        const auto k = Index(positions[i]);
        for (int j : ownersBefore_[k]) {
            if (local[Index(j)] >= 0) {
                problem.explicitExclusions[Index(local[Index(j)])].push_back(static_cast<int>(i));
            }
        }
        for (int a : ancestors_[k]) {
            if (local[Index(a)] > static_cast<int>(i)) {
                problem.explicitExclusions[i].push_back(local[Index(a)]);
            }
        }
    }
    for (auto& later : problem.explicitExclusions) {
        std::sort(later.begin(), later.end());
        later.erase(std::unique(later.begin(), later.end()), later.end());
    }
}

}  // namespace tarvex
