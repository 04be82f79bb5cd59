#pragma once

#include <cstddef>

#include "model/clsEntities.h"

namespace tarvex {

// The candidates of a run by position: the tree's members but the root, in tree order, read from
// the tree itself rather than copied, which for a tree of millions saves a pointer to each. The
// tree must outlive the list and stay as it is.
class CandidateList {
public:
    // rootIndex: the root's 0-based position among the tree's members.
    CandidateList(const clsEntities& tree, int rootIndex)
        : tree_(tree), rootIndex_(static_cast<size_t>(rootIndex)) {}

    size_t size() const { return static_cast<size_t>(tree_.Count()) - 1; }
    const EntityPtr& operator[](size_t position) const {
        const size_t member = position < rootIndex_ ? position : position + 1;
        return tree_.begin()[static_cast<std::ptrdiff_t>(member)];
    }

private:
    const clsEntities& tree_;
    size_t rootIndex_;
};

}  // namespace tarvex
