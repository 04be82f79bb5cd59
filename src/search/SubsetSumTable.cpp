#include "search/SubsetSumTable.h"

#include <algorithm>
#include <utility>

#include "search/BitRow.h"

namespace tarvex {

namespace {

int64_t DivisorOf(const TakeableForest& forest) {
    return std::max<int64_t>(forest.Divisor(), 1);
}

}  // namespace

// A shortfall row needs bits up to MaxSum - lo, a row of sums up to hi.
int64_t SubsetSumTable::RowBits(Rows rows, int64_t lo, int64_t hi) const {
    switch (rows) {
        case Rows::Sums:
            return hi / DivisorOf(forest_);
        case Rows::Shortfalls:
            return (forest_.MaxSum() - std::max<int64_t>(lo, 0)) / DivisorOf(forest_);
    }
    return hi;
}

SubsetSumTable::Rows SubsetSumTable::Cheaper(int64_t lo, int64_t hi) const {
    return RowBits(Rows::Shortfalls, lo, hi) < RowBits(Rows::Sums, lo, hi) ? Rows::Shortfalls
                                                                           : Rows::Sums;
}

bool SubsetSumTable::Fits(int64_t lo, int64_t hi, int64_t budget) {
    const Rows rows = Cheaper(lo, hi);
    const int64_t bits = RowBits(rows, lo, hi);
    if (bits > kLargestRow) {
        return false;
    }
    // Only nodes that leave a choice within the row cost a pass over it.
    divisor_ = DivisorOf(forest_);
    const ForestIndex& f = forest_.Forest();
    int64_t costly = 0;
    for (int i = 0; i < f.Count(); ++i) {
        const int v = f.AtPreorder(i);
        switch (Reach(rows, v, bits)) {
            case Choice::Both:
                ++costly;
                break;
            case Choice::PassOnly:
                break;
            case Choice::TakeOnly:
                i = f.Leave(v) - 1;
                break;
        }
    }
    return static_cast<int64_t>(bitrow::Words(bits)) * costly <= budget;
}

// Whether a node can be taken and passed within a row of `top` bits. A sum cannot take a node
// larger than the row; a shortfall cannot pass a node when passing it alone falls short by more.
SubsetSumTable::Choice SubsetSumTable::Reach(Rows rows, int v, int64_t top) const {
    switch (rows) {
        case Rows::Sums:
            return forest_.Weight(v) / divisor_ > top ? Choice::PassOnly : Choice::Both;
        case Rows::Shortfalls:
            return (forest_.Best(v) - forest_.BestBelow(v)) / divisor_ > top ? Choice::TakeOnly
                                                                             : Choice::Both;
    }
    return Choice::Both;
}

SearchAnswer SubsetSumTable::LargestIn(int64_t lo, int64_t hi, bool withNodes) {
    divisor_ = DivisorOf(forest_);
    hi = std::min(hi, forest_.MaxSum());
    const int64_t top = hi / divisor_;
    const int64_t bottom = (std::max<int64_t>(lo, 0) + divisor_ - 1) / divisor_;
    if (bottom > top) {
        return SearchAnswer::No();
    }
    std::vector<uint64_t> row;
    int64_t sum = 0;
    const Rows rows = Cheaper(lo, hi);
    switch (rows) {
        case Rows::Sums: {
            FillRows(forest_.Forest().Roots(), top, rows, row);
            const int64_t best = bitrow::LastAtMost(row.data(), top);
            if (best < bottom) {
                return SearchAnswer::No();
            }
            sum = best * divisor_;
            break;
        }
        case Rows::Shortfalls: {
            const int64_t most = forest_.MaxSum() / divisor_;
            FillRows(forest_.Forest().Roots(), most - bottom, rows, row);
            const int64_t least = bitrow::FirstIn(row.data(), most - top, most - bottom);
            if (least < 0) {
                return SearchAnswer::No();
            }
            sum = (most - least) * divisor_;
            break;
        }
    }
    if (!withNodes) {
        return SearchAnswer::Yes(sum);
    }
    std::vector<int> nodes = NodesFor(lo, hi, sum);
    std::sort(nodes.begin(), nodes.end());
    return SearchAnswer::Yes(sum, std::move(nodes));
}

std::vector<int> SubsetSumTable::NodesFor(int64_t lo, int64_t hi, int64_t sum) {
    divisor_ = DivisorOf(forest_);
    std::vector<int> taken;
    const Rows rows = Cheaper(lo, std::min(hi, forest_.MaxSum()));
    const int64_t value = rows == Rows::Sums ? sum : forest_.MaxSum() - sum;
    Split(forest_.Forest().Roots(), value / divisor_, rows, taken);
    return taken;
}

std::vector<int> SubsetSumTable::NodesFor(const std::vector<int>& roots, int64_t sum) {
    divisor_ = DivisorOf(forest_);
    std::vector<int> taken;
    Split(roots, sum / divisor_, Rows::Sums, taken);
    return taken;
}

void SubsetSumTable::Fill(const std::vector<int>& roots, int64_t top, std::vector<uint64_t>& row) {
    divisor_ = DivisorOf(forest_);
    FillRows(roots, top, Rows::Sums, row);
}

// Walks the subtrees in preorder. At a node the values so far either pass on into its subtree or,
// with the node taken, wait for the first position after it; such waiting rows nest like the
// subtrees, so they form a stack. A sum grows by the node's weight when it is taken; a shortfall
// grows by what taking the node falls short of its subtree's best, or, when it is passed,
// by what its children's best falls short of it (for a leaf: all of it). Each row keeps the
// highest bit it can hold, so that the early nodes pass over short rows only.
void SubsetSumTable::FillRows(const std::vector<int>& roots, int64_t top, Rows rows,
                              std::vector<uint64_t>& row) {
    const ForestIndex& f = forest_.Forest();
    const size_t words = bitrow::Words(top);
    row.assign(words, 0);
    bitrow::Set(row.data(), 0);
    int64_t live = 0;  // no bit above it is set in row
    const auto upTo = [top](int64_t from, int64_t shift) { return std::min(top, from + shift); };
    size_t depth = 0;
    pendingEnd_.clear();
    pendingLive_.clear();
    const auto release = [&](int position) {
        while (depth > 0 && pendingEnd_[depth - 1] == position) {
            const std::vector<uint64_t>& waiting = pending_[depth - 1];
            const int64_t waitingLive = pendingLive_[depth - 1];
            bitrow::OrShifted(row.data(), waiting.data(), 0, bitrow::Words(waitingLive));
            live = std::max(live, waitingLive);
            --depth;
            pendingEnd_.pop_back();
            pendingLive_.pop_back();
        }
    };
    for (int root : roots) {
        for (int i = f.Enter(root); i < f.Leave(root); ++i) {
            const int v = f.AtPreorder(i);
            const int end = f.Leave(v);
            switch (Reach(rows, v, top)) {
                case Choice::Both:
                    break;
                case Choice::PassOnly:
                    release(i + 1);
                    continue;
                case Choice::TakeOnly: {
                    const int64_t shift = (forest_.Best(v) - forest_.Weight(v)) / divisor_;
                    live = upTo(live, shift);
                    bitrow::ShiftUp(row.data(), shift, bitrow::Words(live));
                    i = end - 1;
                    release(end);
                    continue;
                }
            }
            if (end == i + 1) {
                // A leaf, taken or passed, adds its weight or nothing: the row meets itself
                // shifted, in place, with no waiting row.
                const int64_t shift = forest_.Weight(v) / divisor_;
                live = upTo(live, shift);
                bitrow::OrShifted(row.data(), row.data(), shift, bitrow::Words(live));
                release(end);
                continue;
            }
            if (depth == 0 || pendingEnd_[depth - 1] != end) {
                if (pending_.size() <= depth) {
                    pending_.emplace_back();
                }
                pending_[depth].assign(words, 0);
                pendingEnd_.push_back(end);
                pendingLive_.push_back(0);
                ++depth;
            }
            const int64_t best = forest_.Best(v);
            const int64_t take =
                (rows == Rows::Sums ? forest_.Weight(v) : best - forest_.Weight(v)) / divisor_;
            int64_t& waitingLive = pendingLive_[depth - 1];
            waitingLive = std::max(waitingLive, upTo(live, take));
            bitrow::OrShifted(pending_[depth - 1].data(), row.data(), take,
                              bitrow::Words(waitingLive));
            if (rows == Rows::Shortfalls) {
                const int64_t pass = (best - forest_.BestBelow(v)) / divisor_;
                live = upTo(live, pass);
                bitrow::ShiftUp(row.data(), pass, bitrow::Words(live));
            }
            release(i + 1);
        }
    }
}

// Finds the nodes for a value (a sum or a shortfall) that the subtrees of `roots` can make: a
// single subtree is the node itself or what lies below it; several are cut in two halves whose
// tables show how the value divides between them.
void SubsetSumTable::Split(std::vector<int> roots, int64_t value, Rows rows,
                           std::vector<int>& taken) {
    const ForestIndex& f = forest_.Forest();
    while (!roots.empty()) {
        if (value == 0) {
            if (rows == Rows::Shortfalls) {
                const std::vector<int> best = forest_.MaxSumNodes(roots);
                taken.insert(taken.end(), best.begin(), best.end());
            }
            return;
        }
        if (roots.size() == 1) {
            const int r = roots.front();
            const int64_t whole =
                rows == Rows::Sums ? forest_.Weight(r) : forest_.Best(r) - forest_.Weight(r);
            if (whole / divisor_ == value) {
                taken.push_back(r);
                return;
            }
            roots.assign(f.ChildrenBegin(r), f.ChildrenEnd(r));
            if (rows == Rows::Shortfalls) {
                value -= (forest_.Best(r) - forest_.BestBelow(r)) / divisor_;
            }
            continue;
        }
        int64_t nodes = 0;
        for (int r : roots) {
            nodes += f.Leave(r) - f.Enter(r);
        }
        size_t cut = 0;
        for (int64_t half = 0; cut + 1 < roots.size() && half * 2 < nodes; ++cut) {
            half += f.Leave(roots[cut]) - f.Enter(roots[cut]);
        }
        cut = std::max<size_t>(cut, 1);
        std::vector<int> left(roots.begin(), roots.begin() + static_cast<std::ptrdiff_t>(cut));
        std::vector<int> right(roots.begin() + static_cast<std::ptrdiff_t>(cut), roots.end());
        std::vector<uint64_t> leftRow;
        std::vector<uint64_t> rightRow;
        FillRows(left, value, rows, leftRow);
        FillRows(right, value, rows, rightRow);
        int64_t a = 0;
        while (!bitrow::Test(rightRow.data(), value - a)) {
            a = bitrow::FirstIn(leftRow.data(), a + 1, value);
        }
        Split(std::move(left), a, rows, taken);
        roots = std::move(right);
        value -= a;
    }
}

}  // namespace tarvex
