/*
 * Checks a flat list of entities linked by parent index and sorts them by how they can go on a
 * disc. The constructor runs Check before Split, because Split walks roots_ and children_ without
 * guarding against bad indices, both of which Check fills. Every list holds indices into
 * entities_, and a refused entity ends construction with an exception.
 */
#include "PackingForest.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace tarvex::fewest {

namespace {

// Sums stay far from overflow below this.
constexpr int64_t kMaxTotal = int64_t{1} << 60;

[[noreturn]] void Refuse(int entity, const std::string& why) {
    throw std::invalid_argument("entity " + std::to_string(entity) + ": " + why);
}

}  // namespace

PackingForest::PackingForest(std::vector<PackingEntity> entities, int64_t capacity)
    : entities_(std::move(entities)), capacity_(capacity) {
    if (capacity_ <= 0) {
        throw std::invalid_argument("the disc capacity must be positive, not " +
                                    std::to_string(capacity_));
    }
    Check();
    Split();
}

void PackingForest::Check() {
    const int n = Size();
    children_.assign(n, {});
    for (int i = 0; i < n; ++i) {
        const auto& e = entities_[i];
        if (e.size < 0) {
            Refuse(i, "negative size " + std::to_string(e.size));
        }
        // With each size at most 2^60 and the running sums stopped as soon as they pass 2^60, no
        // addition below exceeds 2^61, well within int64_t.
        if (e.size > kMaxTotal) {
            Refuse(i, "size " + std::to_string(e.size) + " too large");
        }
        if (e.parent == -1) {
            roots_.push_back(i);
            continue;
        }
        if (e.parent < 0 || e.parent >= n || e.parent == i) {
            Refuse(i, "no such parent " + std::to_string(e.parent));
        }
        if (!entities_[e.parent].folder) {
            Refuse(i, "its parent " + std::to_string(e.parent) + " is not a folder");
        }
        children_[e.parent].push_back(i);
    }
    // Depths from the top down; whatever is not reached hangs in a cycle of parents.
    depth_.assign(n, -1);
    std::vector<int> stack = roots_;
    for (const int r : roots_) {
        depth_[r] = 0;
    }
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        for (const int c : children_[i]) {
            depth_[c] = depth_[i] + 1;
            stack.push_back(c);
        }
    }
    int64_t total = 0;
    ownShare_.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        if (depth_[i] < 0) {
            Refuse(i, "its parents form a cycle");
        }
        int64_t inside = 0;
        for (const int c : children_[i]) {
            inside += entities_[c].size;
            if (inside > kMaxTotal) {
                Refuse(i, "its children add up to more than 2^60 bytes");
            }
        }
        if (!children_[i].empty() && inside > entities_[i].size) {
            Refuse(i, "folder of " + std::to_string(entities_[i].size) +
                          " bytes smaller than its children's " + std::to_string(inside));
        }
        // A folder of 10 whose children hold 4 and 3 has a share of 3. Without children the share
        // is 0 and the whole size counts as content.
        ownShare_[i] = children_[i].empty() ? 0 : entities_[i].size - inside;
        // Only entities without children are added up, so that no byte counts again for each
        // folder above it.
        if (children_[i].empty()) {
            total += entities_[i].size;
            if (total > kMaxTotal) {
                Refuse(i, "the sizes add up to more than 2^60 bytes");
            }
        }
    }
}

void PackingForest::Split() {
    // Children and roots are pushed in reverse so that they are popped in input order. With a
    // capacity of 10, a folder of 15 holding 8 and 7 goes to forcedOpen_, and the 8 and then the 7
    // to forcedUnits_.
    std::vector<int> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        if (entities_[i].size <= capacity_) {
            forcedUnits_.push_back(i);
        } else if (children_[i].empty()) {
            tooLarge_.push_back(i);
        } else {
            forcedOpen_.push_back(i);
            stack.insert(stack.end(), children_[i].rbegin(), children_[i].rend());
        }
    }
    // This looks at all entities, not just those the walk reached, so an atom may lie inside a
    // folder that is itself a forced unit.
    for (int i = 0; i < Size(); ++i) {
        if (children_[i].empty() && entities_[i].size <= capacity_) {
            atoms_.push_back(i);
        }
    }
}

}  // namespace tarvex::fewest
