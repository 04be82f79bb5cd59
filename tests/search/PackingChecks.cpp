/*
 * Builds small forests, works out reference answers for them by slow and simple means, and checks
 * a packing result against its forest. ForestBuilder appends entities whose returned index serves
 * as the parent of later ones, and Build turns them into a Problem with total folder sizes.
 * ChildrenOf turns the parent links round, and the size lists, the list of oversized folders and
 * the placement check all start from it. RandomForest drives the builder, so its forests keep the
 * order that Build relies on.
 */
#include "PackingChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tarvex::fewest::test {

// The own share waits in own_ because the folder's size is known only once its children are. Both
// lists grow together, so one index serves both.
int ForestBuilder::Folder(int parent, int64_t ownShare) {
    entities_.push_back({parent, 0, true});
    own_.push_back(ownShare);
    return static_cast<int>(entities_.size()) - 1;
}

int ForestBuilder::File(int parent, int64_t size) {
    entities_.push_back({parent, size, false});
    own_.push_back(0);
    return static_cast<int>(entities_.size()) - 1;
}

// Works on a copy, so the builder can be extended and built again. With folder 0 (own share 1),
// folder 1 inside it and a file of 5 in folder 1, the pass from the back gives folder 1 a size of
// 5 and then folder 0 a size of 6.
FewestDiscs::Problem ForestBuilder::Build(int64_t capacity) const {
    FewestDiscs::Problem problem;
    problem.capacity = capacity;
    problem.entities = entities_;
    auto& e = problem.entities;
    for (size_t i = 0; i < e.size(); ++i) {
        if (e[i].folder) {
            e[i].size = own_[i];
        }
    }
    // Children come after their folders here, so one pass from the back adds every size up.
    for (size_t i = e.size(); i-- > 0;) {
        if (e[i].parent >= 0) {
            e[e[i].parent].size += e[i].size;
        }
    }
    return problem;
}

// Starts from one bin per item and searches only for fewer. With a capacity of 10, {5, 5, 5}
// starts at 3; two items share a bin, the third opens another, and best drops to 2. Largest first,
// the bins fill up early and fewer branches remain.
int BruteForceBins(std::vector<int64_t> sizes, int64_t capacity) {
    std::sort(sizes.rbegin(), sizes.rend());
    int best = static_cast<int>(sizes.size());
    std::vector<int64_t> fill;
    const std::function<void(size_t)> place = [&](size_t i) {
        // Checked before the end of the list, so whatever gets past it with all items placed uses
        // fewer bins than best, and best only falls.
        if (static_cast<int>(fill.size()) >= best) {
            return;
        }
        if (i == sizes.size()) {
            best = static_cast<int>(fill.size());
            return;
        }
        for (size_t b = 0; b < fill.size(); ++b) {
            if (fill[b] + sizes[i] <= capacity) {
                fill[b] += sizes[i];
                place(i + 1);
                fill[b] -= sizes[i];
            }
        }
        // A single new bin is tried per item, since empty bins are alike and a second one would
        // repeat the same search.
        fill.push_back(sizes[i]);
        place(i + 1);
        fill.pop_back();
    };
    place(0);
    if (sizes.empty()) {
        return 0;
    }
    return std::max(best, 1);
}

namespace {

std::vector<std::vector<int>> ChildrenOf(const FewestDiscs::Problem& problem) {
    std::vector<std::vector<int>> children(problem.entities.size());
    for (size_t i = 0; i < problem.entities.size(); ++i) {
        if (problem.entities[i].parent >= 0) {
            children[problem.entities[i].parent].push_back(static_cast<int>(i));
        }
    }
    return children;
}

}  // namespace

// An empty folder has no children either and counts like a file, with its own share as its size.
std::vector<int64_t> FileSizes(const FewestDiscs::Problem& problem) {
    const auto children = ChildrenOf(problem);
    std::vector<int64_t> sizes;
    for (size_t i = 0; i < problem.entities.size(); ++i) {
        if (children[i].empty() && problem.entities[i].size <= problem.capacity) {
            sizes.push_back(problem.entities[i].size);
        }
    }
    return sizes;
}

// Goes down from the top and stops at the first entity that fits. With a capacity of 100, a folder
// of 130 holding a folder of 70 and a file of 60 gives 70 and 60, not the files inside the 70. A
// file larger than a disc has nothing below it and adds nothing.
std::vector<int64_t> WholeFolderSizes(const FewestDiscs::Problem& problem) {
    const auto children = ChildrenOf(problem);
    std::vector<int64_t> sizes;
    const std::function<void(int)> visit = [&](int i) {
        if (problem.entities[i].size <= problem.capacity) {
            sizes.push_back(problem.entities[i].size);
            return;
        }
        for (const int c : children[i]) {
            visit(c);
        }
    };
    for (size_t i = 0; i < problem.entities.size(); ++i) {
        if (problem.entities[i].parent < 0) {
            visit(static_cast<int>(i));
        }
    }
    return sizes;
}

// A childless folder over the capacity is left out, as there is nothing to open in it.
std::vector<int> FoldersLargerThanDisc(const FewestDiscs::Problem& problem) {
    const auto children = ChildrenOf(problem);
    std::vector<int> folders;
    for (size_t i = 0; i < problem.entities.size(); ++i) {
        if (!children[i].empty() && problem.entities[i].size > problem.capacity) {
            folders.push_back(static_cast<int>(i));
        }
    }
    return folders;
}

void ExpectValidPlacement(const FewestDiscs::Problem& problem, const FewestDiscs::Result& result) {
    const auto n = static_cast<int>(problem.entities.size());
    const auto children = ChildrenOf(problem);
    // Which unit covers each entity: every leaf must be covered exactly once.
    std::vector<int> coveredBy(n, 0);
    std::vector<bool> isUnit(n, false);
    // Fatal, because the loop reads fills by disc index; the range checks on each unit guard the
    // indexing below in the same way.
    ASSERT_EQ(result.fills.size(), result.discs.size());
    for (size_t d = 0; d < result.discs.size(); ++d) {
        int64_t fill = 0;
        EXPECT_FALSE(result.discs[d].empty()) << "disc " << d << " is empty";
        for (const int u : result.discs[d]) {
            ASSERT_GE(u, 0);
            ASSERT_LT(u, n);
            isUnit[u] = true;
            fill += problem.entities[u].size;
            // Marks the unit and all below it, so a folder placed whole together with something
            // inside it covers a leaf twice. The fill takes the unit's size alone, which already
            // includes its contents.
            std::vector<int> stack{u};
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                ++coveredBy[i];
                stack.insert(stack.end(), children[i].begin(), children[i].end());
            }
        }
        EXPECT_LE(fill, problem.capacity) << "disc " << d << " over capacity";
        EXPECT_EQ(fill, result.fills[d]) << "disc " << d;
        if (d > 0) {
            EXPECT_GE(result.fills[d - 1], result.fills[d]) << "discs not fullest first";
        }
    }
    for (const int u : result.unplaced) {
        EXPECT_TRUE(children[u].empty()) << "unplaced " << u << " has children";
        EXPECT_GT(problem.entities[u].size, problem.capacity) << "unplaced " << u << " fits";
        ++coveredBy[u];
    }
    std::vector<bool> opened(n, false);
    for (int i = 0; i < n; ++i) {
        if (children[i].empty()) {
            EXPECT_EQ(coveredBy[i], 1) << "entity " << i << " placed " << coveredBy[i] << " times";
        } else {
            // An opened folder is covered 0 times, one inside a whole unit once.
            EXPECT_LE(coveredBy[i], 1) << "folder " << i << " placed whole and in parts";
        }
        if (isUnit[i] ||
            std::find(result.unplaced.begin(), result.unplaced.end(), i) != result.unplaced.end()) {
            // Starts at the parent: a unit placed whole is not opened itself, only the folders
            // above it are.
            for (int p = problem.entities[i].parent; p >= 0; p = problem.entities[p].parent) {
                opened[p] = true;
            }
        }
    }
    std::vector<int> expectedOpened;
    for (int i = 0; i < n; ++i) {
        if (opened[i]) {
            expectedOpened.push_back(i);
        }
    }
    // The result may list opened folders in any order, but a folder listed twice fails the
    // comparison.
    auto reported = result.openedFolders;
    std::sort(reported.begin(), reported.end());
    EXPECT_EQ(reported, expectedOpened);
    EXPECT_EQ(result.count, static_cast<int64_t>(result.discs.size()));
    EXPECT_LE(result.lowerBound, result.count);
    // With 5 discs and a bound of 4, proven must be false; with a bound of 5 it must be true.
    EXPECT_EQ(result.proven, result.lowerBound == result.count);
}

// Folders are all made before the files, and each parent is drawn from the folders made so far.
// Some folders may stay empty and become leaves of size 0 or 1. With no folders, all files lie at
// the top.
FewestDiscs::Problem RandomForest(std::mt19937_64& rng, int files, int folders, int64_t low,
                                  int64_t high, int64_t capacity) {
    ForestBuilder builder;
    std::vector<int> folderIds;
    std::uniform_int_distribution<int64_t> size(low, high);
    for (int f = 0; f < folders; ++f) {
        // A folder at the top or inside an earlier one.
        const int parent =
            folderIds.empty() || rng() % 3 == 0 ? -1 : folderIds[rng() % folderIds.size()];
        folderIds.push_back(builder.Folder(parent, static_cast<int64_t>(rng() % 2)));
    }
    for (int i = 0; i < files; ++i) {
        const int parent =
            folderIds.empty() || rng() % 4 == 0 ? -1 : folderIds[rng() % folderIds.size()];
        builder.File(parent, size(rng));
    }
    return builder.Build(capacity);
}

}  // namespace tarvex::fewest::test
