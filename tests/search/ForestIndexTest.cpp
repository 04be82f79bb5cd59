#include "search/ForestIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ForestShapes.h"

namespace tarvex {
namespace {

struct Forest {
    const char* name;
    std::vector<int> parent;
    bool complete;
};

const Forest kForests[] = {
    {"empty", {}, true},
    {"flat", {-1, -1, -1, -1}, true},
    {"a chain", {-1, 0, 1, 2, 3, 4}, true},
    {"children before their parents", {3, 3, -1, 2, 2, 4, -1, 6}, true},
    {"two trees", {-1, 0, 0, 1, -1, 4, 4, 1, 5, -1}, true},
    {"a circle beside a tree", {-1, 0, 3, 2, 0}, false},
};

// Whether a lies strictly above b, by walking b's parents (the forests here have no circles
// where this is asked).
bool Above(const std::vector<int>& parent, int a, int b) {
    for (int at = parent[static_cast<size_t>(b)]; at >= 0; at = parent[static_cast<size_t>(at)]) {
        if (at == a) {
            return true;
        }
    }
    return false;
}

TEST(ForestIndexTest, TellsAncestryAsTheParentsDo) {
    for (const Forest& f : kForests) {
        SCOPED_TRACE(f.name);
        const ForestIndex index(f.parent);
        EXPECT_EQ(index.Complete(), f.complete);
        if (!f.complete) {
            continue;
        }
        for (int a = 0; a < index.Count(); ++a) {
            for (int b = 0; b < index.Count(); ++b) {
                EXPECT_EQ(index.IsAncestor(a, b), Above(f.parent, a, b)) << a << " above " << b;
            }
        }
    }
}

// An index laid out again in its buffers, after any other forest, larger or smaller, complete
// or not, answers exactly as one made for the new forest alone.
TEST(ForestIndexTest, LaidOutAgainAnswersAsANewOne) {
    for (const Forest& before : kForests) {
        for (const Forest& after : kForests) {
            SCOPED_TRACE(std::string(before.name) + " then " + after.name);
            ForestIndex reused(before.parent);
            reused.Assign(after.parent);
            reused.Assign(after.parent);
            EXPECT_EQ(test::IndexLayout(reused), test::IndexLayout(ForestIndex(after.parent)));
        }
    }
}

}  // namespace
}  // namespace tarvex
