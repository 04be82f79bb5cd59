#include "engine/CandidateForest.h"

#include <algorithm>
#include <unordered_map>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

// Walks up from every member along `up` (a member's index to the next one's, -1 ending the
// walk) and refuses the first walk that comes back to a member it has passed.
template <typename Up>
void RefuseReturningWalks(const TreeMembers& members, Up up, ProgressGate& gate) {
    enum class State : char { Unseen, Walking, Done };
    std::vector<State> state(static_cast<size_t>(members.Count()), State::Unseen);
    std::vector<int> path;
    for (int e = 0; e < members.Count(); ++e) {
        gate.Tick();
        path.clear();
        for (int at = e; at >= 0; at = up(at)) {
            State& s = state[static_cast<size_t>(at)];
            if (s == State::Walking) {
                throw TarvexError(str::TreeCycle, {members.Member(at).EntityName()});
            }
            if (s == State::Done) {
                break;
            }
            s = State::Walking;
            path.push_back(at);
        }
        for (int p : path) {
            state[static_cast<size_t>(p)] = State::Done;
        }
    }
}

// The walks along parent links that leave the collection: they go on through entities that are
// no members, which only odd record files make.
void RefuseReturningLinksOutside(const TreeMembers& members, ProgressGate& gate) {
    enum class State { Walking, Done };
    std::unordered_map<const clsEntity*, State> state;
    std::vector<const clsEntity*> path;
    for (int e = 0; e < members.Count(); ++e) {
        gate.Tick();
        if (members.ParentIndex(e) != TreeMembers::kOutside) {
            continue;
        }
        path.clear();
        for (const clsEntity* at = &members.Member(e); at != nullptr; at = at->ParEnt().get()) {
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

void CandidateForest::RefuseCycles(const TreeMembers& members, ProgressGate& gate) {
    // Among the members first; a circle through entities outside the collection is found by the
    // walks from the members whose links leave it.
    RefuseReturningWalks(
        members, [&members](int e) { return std::max(members.ParentIndex(e), -1); }, gate);
    RefuseReturningLinksOutside(members, gate);
    // A descent through flagged children comes back to where it began exactly when the members
    // named by successive parents form a ring of flagged entities.
    RefuseReturningWalks(
        members,
        [&members](int e) {
            return members.Member(e).HasChildren() ? members.NameParentIndex(e) : -1;
        },
        gate);
}

CandidateForest::CandidateForest(const TreeMembers& members, const CandidateList& candidates,
                                 int rootIndex, ProgressGate& gate)
    : members_(members), rootIndex_(rootIndex) {
    const size_t n = candidates.size();
    if (!members.UniqueNames()) {
        positionOf_.emplace();
        for (size_t i = 0; i < n; ++i) {
            gate.Tick();
            positionOf_->insert(candidates[i]->EntityName(), static_cast<int>(i));
        }
    }
    parent_.assign(n, -1);
    flagged_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        gate.Tick();
        const int up = members.ParentIndex(MemberOf(static_cast<int>(i)));
        if (members.UniqueNames() && up != TreeMembers::kOutside) {
            parent_[i] = up < 0 ? -1 : PositionOf(up);
        } else {
            const EntityPtr& link = candidates[i]->ParEnt();
            parent_[i] = link ? PositionNamed(*link) : -1;
        }
        flagged_[i] = candidates[i]->HasChildren() ? 1 : 0;
    }
    forest_ = ForestIndex(parent_);
    gate.Tick(static_cast<int64_t>(n));
    depth_.assign(n, 0);
    cutDepth_.assign(n, -1);
    if (!forest_.Complete()) {
        // Parents' names that run in a circle: only the pairs themselves can tell.
        regular_ = false;
        ListPairs(candidates, gate);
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
    regular_ = ChainsAgree(candidates, gate);
    if (!regular_) {
        ListPairs(candidates, gate);
    }
}

int CandidateForest::PositionNamed(const clsEntity& e) const {
    if (positionOf_) {
        return positionOf_->value(e.EntityName(), -1);
    }
    const clsEntity* member = members_.NamedLike(e);
    return member == nullptr ? -1 : PositionOf(members_.IndexOf(member));
}

// Whether the candidates named along every candidate's parent links are exactly its ancestors
// by the parents' names. Parent links to the members themselves agree at once; links to other
// entities of the same names are followed until they meet the members' own links.
bool CandidateForest::ChainsAgree(const CandidateList& candidates, ProgressGate& gate) {
    std::unordered_map<const clsEntity*, bool> settled;
    // Whether the chain from `at` up names, in order, the candidates from `expected` up.
    const auto agrees = [&](const clsEntity* at, int expected) {
        std::vector<const clsEntity*> passed;
        bool result = true;
        while (true) {
            int named = -1;
            while (at != nullptr && (named = PositionNamed(*at)) < 0) {
                at = at->ParEnt().get();
            }
            if (at == nullptr || expected < 0) {
                result = at == nullptr && expected < 0;
                break;
            }
            if (named != expected) {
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
        // A link to the candidate that is its parent by name agrees at once.
        const int up = members_.ParentIndex(MemberOf(static_cast<int>(i)));
        if (members_.UniqueNames() && up >= 0 && up != rootIndex_) {
            continue;
        }
        const clsEntity* member = members_.NamedLike(*candidates[i]);
        if (member != candidates[i].get() || !agrees(member->ParEnt().get(), parent_[i])) {
            return false;
        }
    }
    return true;
}

void CandidateForest::ListPairs(const CandidateList& candidates, ProgressGate& gate) {
    ownersBefore_.resize(candidates.size());
    ancestors_.resize(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        gate.Tick();
        const int k = static_cast<int>(i);
        // The candidates whose descendants include k: its parent's namesake, and above that
        // as long as the member passed on the way is flagged.
        for (const clsEntity* owner = members_.NameParent(*candidates[i]); owner != nullptr;
             owner = owner->HasChildren() ? members_.NameParent(*owner) : nullptr) {
            const int j = PositionNamed(*owner);
            if (j >= 0 && j < k) {
                ownersBefore_[i].push_back(j);
            }
        }
        // The ancestors are those of the tree's member of that name, along the parent links.
        const clsEntity* member = members_.NamedLike(*candidates[i]);
        for (const clsEntity* up = member ? member->ParEnt().get() : nullptr; up != nullptr;
             up = up->ParEnt().get()) {
            const int above = PositionNamed(*up);
            if (above >= 0 && above != k) {
                ancestors_[i].push_back(above);
            }
        }
    }
}

void CandidateForest::Describe(const std::vector<int>& positions, SearchProblem& problem) const {
    const size_t m = positions.size();
    std::vector<int> local(parent_.size(), -1);
    for (size_t i = 0; i < m; ++i) {
        local[Index(positions[i])] = static_cast<int>(i);
    }
    problem.parent.assign(m, -1);
    problem.depth.assign(m, 0);
    problem.cutDepth.assign(m, -1);
    problem.explicitExclusions.assign(m, {});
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
