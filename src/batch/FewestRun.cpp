#include "batch/FewestRun.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/CapacityText.h"
#include "engine/CandidateForest.h"
#include "engine/TreeOperations.h"
#include "search/FewestDiscs.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

// The candidates the search is given, in tree order, as the tree's own entities, and the forest
// they form: each entity's parent is its nearest ancestor among them.
struct Forest {
    std::vector<EntityPtr> members;
    std::vector<fewest::PackingEntity> entities;
    std::vector<std::vector<int>> children;
};

// What the given containers left (their run's unsorted candidates), or, without any, every
// member of the tree but the root.
std::vector<EntityPtr> Candidates(const clsEntities& tree, const QString& rootName,
                                  const DistributionResult* first) {
    std::vector<EntityPtr> members;
    if (first != nullptr) {
        for (const EntityPtr& e : first->Unsorted) {
            members.push_back(tree.Item(e->EntityName()));
        }
        return members;
    }
    const EntityPtr root = tree.Find(rootName);
    for (const EntityPtr& e : tree) {
        if (e != root) {
            members.push_back(e);
        }
    }
    return members;
}

// The search counts whole bytes: a size of a record file that is no whole number from 0 up
// would have to be rounded one way or the other, and either way the count would prove nothing.
int64_t Bytes(const clsEntity& e) {
    const double size = e.EntitySize();
    if (!(size >= 0.0) || size != std::floor(size) || size > CapacityText::kLargest) {
        throw TarvexError(str::BatchFewestBadSize, {e.EntityName(), NumberText::Format(size)});
    }
    return static_cast<int64_t>(size);
}

Forest MakeForest(std::vector<EntityPtr> members) {
    Forest forest;
    forest.members = std::move(members);
    const size_t n = forest.members.size();
    QHash<const clsEntity*, int> indexOf;
    indexOf.reserve(static_cast<qsizetype>(n));
    for (size_t i = 0; i < n; ++i) {
        indexOf.insert(forest.members[i].get(), static_cast<int>(i));
    }
    forest.entities.resize(n);
    forest.children.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const clsEntity& e = *forest.members[i];
        int parent = -1;
        for (const clsEntity* p = e.ParEnt().get(); p != nullptr && parent < 0;
             p = p->ParEnt().get()) {
            parent = indexOf.value(p, -1);
        }
        forest.entities[i] = {parent, Bytes(e), e.IsGroup()};
        if (parent >= 0) {
            forest.children[static_cast<size_t>(parent)].push_back(static_cast<int>(i));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (forest.children[i].empty()) {
            continue;
        }
        forest.entities[i].folder = true;
        int64_t held = 0;
        for (int c : forest.children[i]) {
            held += forest.entities[static_cast<size_t>(c)].size;
        }
        if (held > forest.entities[i].size) {
            throw TarvexError(str::BatchFewestFolderTooSmall,
                              {forest.members[i]->EntityName(),
                               NumberText::Format(static_cast<double>(forest.entities[i].size)),
                               NumberText::Format(static_cast<double>(held))});
        }
    }
    return forest;
}

// Marks a placed unit, what it holds and what holds it: none of them is left unsorted, as a
// placed candidate withdraws its relatives in the other runs.
void Cover(const Forest& forest, int unit, std::vector<char>& covered) {
    std::vector<int> stack{unit};
    while (!stack.empty()) {
        const auto at = static_cast<size_t>(stack.back());
        stack.pop_back();
        covered[at] = 1;
        stack.insert(stack.end(), forest.children[at].begin(), forest.children[at].end());
    }
    // An ancestor already marked has had its own ancestors marked before.
    for (int p = forest.entities[static_cast<size_t>(unit)].parent;
         p >= 0 && covered[static_cast<size_t>(p)] == 0;
         p = forest.entities[static_cast<size_t>(p)].parent) {
        covered[static_cast<size_t>(p)] = 1;
    }
}

void AddDiscs(const Forest& forest, const fewest::FewestDiscs::Result& found,
              const MediaRun::Medium& medium, KeyRule rule, DistributionResult& out) {
    clsContainers media;
    std::vector<char> covered(forest.members.size(), 0);
    for (size_t d = 0; d < found.discs.size(); ++d) {
        std::vector<int> units = found.discs[d];
        std::sort(units.begin(), units.end());
        clsEntities placed(rule);
        for (int u : units) {
            placed.AddEnt(*forest.members[static_cast<size_t>(u)]);
            Cover(forest, u, covered);
        }
        const double used = EntsSize(placed);
        out.ResultTable.push_back(
            {media.Add(MediaRun::ContainerName(medium.name, static_cast<int>(d) + 1),
                       medium.capacity),
             std::move(placed), used, medium.capacity - used});
    }
    out.Unsorted = clsEntities(rule);
    for (size_t i = 0; i < forest.members.size(); ++i) {
        if (covered[i] == 0) {
            out.Unsorted.AddEnt(*forest.members[i]);
        }
    }
}

}  // namespace

std::optional<FewestRun::Outcome> FewestRun::Run(const clsContainers& given,
                                                 const MediaRun::Medium& medium,
                                                 const clsEntities& tree, const QString& rootName,
                                                 double seconds,
                                                 const std::function<bool()>& cancelled,
                                                 const ProgressCallback& progress) {
    {
        // The check asks nothing of the progress callback: it is linear in the tree.
        ProgressGate quiet({});
        CandidateForest::RefuseCycles(TreeMembers(tree, quiet), quiet);
    }
    Outcome outcome;
    std::optional<DistributionResult> first;
    if (!given.IsEmpty()) {
        first = DistributionRun::Run(given, tree, SortMethod::LeastFree, rootName, progress,
                                     DistributionRun::kNoLimit);
        if (!first) {
            return std::nullopt;
        }
    }
    const Forest forest = MakeForest(Candidates(tree, rootName, first ? &*first : nullptr));
    if (first) {
        outcome.result.ResultTable = std::move(first->ResultTable);
    }
    outcome.result.Unsorted = clsEntities(tree.Rule());
    if (!forest.members.empty()) {
        fewest::FewestDiscs::Problem problem{forest.entities,
                                             static_cast<int64_t>(std::floor(medium.capacity))};
        fewest::FewestDiscs::Limits limits;
        limits.exactSeconds = seconds;
        limits.cancelled = cancelled;
        fewest::FewestDiscs::Result found;
        try {
            found = fewest::FewestDiscs::Solve(problem, limits);
        } catch (const std::invalid_argument& e) {
            throw TarvexError(str::BatchFewestRefused, {QString::fromLocal8Bit(e.what())});
        }
        // A cancel that came after the search's last look at it counts as well.
        if (found.stop == fewest::FewestDiscs::Stop::Cancelled || (cancelled && cancelled())) {
            return std::nullopt;
        }
        AddDiscs(forest, found, medium, tree.Rule(), outcome.result);
        std::sort(found.openedFolders.begin(), found.openedFolders.end());
        for (int f : found.openedFolders) {
            outcome.proof.openedFolders << forest.members[static_cast<size_t>(f)]->EntityName();
        }
        outcome.proof.lowerBound = found.lowerBound;
        outcome.proof.count = found.count;
        outcome.proof.proven = found.proven;
    } else {
        outcome.proof.proven = true;
    }
    // With no other container the report still names the medium, as with the other methods.
    if (outcome.result.ResultTable.empty()) {
        clsContainers media;
        outcome.result.ResultTable.push_back(
            {media.Add(MediaRun::ContainerName(medium.name, 1), medium.capacity),
             clsEntities(tree.Rule()), 0.0, medium.capacity});
    }
    return outcome;
}

}  // namespace tarvex
