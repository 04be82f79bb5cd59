#pragma once

#include <QString>

#include <random>
#include <string>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex::test {

// Generated trees and container lists for the differential tests, from a seeded generator so
// that a failing case can be made again from its seed.
enum class SizeKind { SmallIntegers, Integers, Fractions, Huge, Signed, Files };

struct RandomTreeOptions {
    int entities = 8;         // besides the root
    bool nested = true;       // else every entity sits directly under the root
    double groupShare = 0.3;  // share of groups among the entities
    SizeKind sizes = SizeKind::Integers;
    bool computedGroupSizes = true;  // group sizes as the element commands leave them
    double flippedFlags = 0.0;       // share of entities whose HasChildren disagrees with the tree
    bool shuffled = false;           // members in random order, groups often after their children
    bool detachedParents = false;    // parents are objects outside the collection, found by name
    bool foldersFirst = false;       // every group before every element, as a typed-in tree
    int copies = 0;                  // else the tree is this many near-copies of one folder
};

class RandomTrees {
public:
    explicit RandomTrees(uint64_t seed) : rng_(seed) {}

    RandomTreeOptions RandomOptions(int maxEntities);
    clsEntities Tree(const RandomTreeOptions& options);
    // Between one and four containers around shares of the total size, now and then equal,
    // zero, negative or smaller than every entity.
    clsContainers Containers(const clsEntities& tree, SizeKind sizes);

    double Size(SizeKind kind);
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    std::mt19937_64& Engine() { return rng_; }

private:
    void AddCopies(clsEntities& tree, const RandomTreeOptions& options);

    std::mt19937_64 rng_;
};

// A copy of a tree whose parent links point into the copy wherever they pointed into the tree.
clsEntities CloneTree(const clsEntities& tree);

// Clears every parent link, so that a tree whose links run in a circle can be freed.
void CutParentLinks(const clsEntities& tree);

std::string Describe(const RandomTreeOptions& options);

}  // namespace tarvex::test
