/*
 * Keeps the list as a ring of index links and unwinds removals from a journal, last one first.
 */
#include "engine/LiveList.h"

#include <stdexcept>

namespace tarvex {

LiveList::LiveList(int count)
    : next_(Index(count) + 1), prev_(Index(count) + 1), live_(Index(count), 1), count_(count) {
    const size_t n = live_.size();
    for (size_t i = 0; i <= n; ++i) {
        // The modulo closes the ring through the head slot n: with 3 candidates next_ runs 3, 0,
        // 1, 2 and back to 3. With none, the head links to itself.
        next_[i] = static_cast<int>((i + 1) % (n + 1));
        prev_[i] = static_cast<int>((i + n) % (n + 1));
    }
}

void LiveList::Remove(int position) {
    const size_t p = Index(position);
    if (live_[p] == 0) {
        throw std::logic_error("a candidate was withdrawn twice");
    }
    next_[Index(prev_[p])] = next_[p];
    prev_[Index(next_[p])] = prev_[p];
    live_[p] = 0;
    --count_;
    journal_.push_back(position);
}

void LiveList::RestoreTo(size_t mark) {
    while (journal_.size() > mark) {
        const size_t p = Index(journal_.back());
        journal_.pop_back();
        // The removed position still holds its old neighbours, which are adjacent again once later
        // removals are undone.
        next_[Index(prev_[p])] = static_cast<int>(p);
        prev_[Index(next_[p])] = static_cast<int>(p);
        live_[p] = 1;
        ++count_;
    }
}

}  // namespace tarvex
