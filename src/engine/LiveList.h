#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tarvex {

// The candidates still in play, by position, as a list linked both ways: a withdrawal unlinks one
// in constant time and leaves its own links as they were, so that a journal of withdrawals can
// link them in again in the reverse order (as dancing links do) and bring the list back to any
// earlier point. Walking the list costs the candidates still in it, not all there were.
class LiveList {
public:
    static constexpr int kEnd = -1;

    explicit LiveList(int count);

    int Count() const { return count_; }
    bool Contains(int position) const { return live_[Index(position)] != 0; }
    // The first candidate still in the list, and the one after a candidate in it; kEnd past the
    // last.
    int First() const { return Out(next_[Head()]); }
    int Next(int position) const { return Out(next_[Index(position)]); }

    // Takes a candidate that is in the list out of it.
    void Remove(int position);

    // How many withdrawals there were; RestoreTo puts back, latest first, those after a mark.
    size_t Mark() const { return journal_.size(); }
    void RestoreTo(size_t mark);
    // The candidates taken out since a mark, in the order of their withdrawal.
    std::span<const int> TakenSince(size_t mark) const {
        return std::span<const int>(journal_).subspan(mark);
    }

private:
    static size_t Index(int position) { return static_cast<size_t>(position); }
    size_t Head() const { return live_.size(); }
    int Out(int link) const { return link == static_cast<int>(live_.size()) ? kEnd : link; }

    // Links per position, and one more slot that heads the list and ends it.
    std::vector<int> next_;
    std::vector<int> prev_;
    std::vector<char> live_;
    std::vector<int> journal_;
    int count_ = 0;
};

}  // namespace tarvex
