/*
 * Finds the earliest member whose case-folded name equals that of a member before it. Sorting
 * pairs of hash and position brings possible twins together with their positions ascending. Names
 * are then folded again and compared within each run, because different names can share a hash.
 */
#include "batch/CaseTwins.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tarvex {

std::optional<std::pair<int, int>> CaseTwins::First(const clsEntities& tree) {
    std::vector<const clsEntity*> members;
    std::vector<std::pair<size_t, int>> hashes;
    members.reserve(static_cast<size_t>(tree.Count()));
    hashes.reserve(static_cast<size_t>(tree.Count()));
    for (const EntityPtr& e : tree) {
        hashes.emplace_back(qHash(clsEntities::FoldKey(e->EntityName())),
                            static_cast<int>(members.size()));
        members.push_back(e.get());
    }
    std::sort(hashes.begin(), hashes.end());
    std::optional<std::pair<int, int>> first;
    // Within a run of equal hashes, in tree order: each member against the earlier ones, the
    // first of equal names found first.
    for (size_t begin = 0; begin < hashes.size();) {
        size_t end = begin + 1;
        while (end < hashes.size() && hashes[end].first == hashes[begin].first) {
            ++end;
        }
        for (size_t later = begin + 1; later < end; ++later) {
            const int position = hashes[later].second;
            // Positions rise within a run, so once one lies beyond the best twin so far, the rest
            // cannot improve on it: with a twin at 9, a run at 4, 12 and 15 ends at 12.
            if (first && first->second < position) {
                break;
            }
            const QString folded =
                clsEntities::FoldKey(members[static_cast<size_t>(position)]->EntityName());
            for (size_t earlier = begin; earlier < later; ++earlier) {
                const int other = hashes[earlier].second;
                if (clsEntities::FoldKey(members[static_cast<size_t>(other)]->EntityName()) ==
                    folded) {
                    first = std::pair(other, position);
                    break;
                }
            }
            // The first twin found in a run is its earliest, but another run may still hold an
            // earlier one, so only this run ends.
            if (first && first->second == position) {
                break;
            }
        }
        begin = end;
    }
    return first;
}

}  // namespace tarvex
