#include "search/CompletionOracle.h"

#include <bit>
#include <limits>

namespace tarvex {

namespace {
// One undone opening costs about this many times what clearing one entry of the tree costs.
constexpr size_t kUndoPerClear = 16;
}  // namespace

CompletionOracle::CompletionOracle(const SearchProblem& problem, const CandidateRelation& relation,
                                   const FittingMass& mass, bool exactSums)
    : p_(problem),
      mass_(mass),
      size_(mass.Count()),
      rankOf_(problem.sizes.size()),
      taken_(relation) {
    for (int r = 0; r < size_; ++r) {
        rankOf_[static_cast<size_t>(mass.PositionAt(r))] = r;
    }
    const bool tree = UsesTree(problem);
    children_.resize(problem.sizes.size());
    while (leaves_ < std::max(size_, 1)) {
        leaves_ *= 2;
    }
    rootPosition_.assign(2 * static_cast<size_t>(leaves_), std::numeric_limits<int>::max());
    std::vector<PersistentSumTree::Entry> roots;
    for (int i = 0; i < size_; ++i) {
        const int parent = tree ? problem.parent[static_cast<size_t>(i)] : -1;
        if (parent >= 0) {
            children_[static_cast<size_t>(parent)].push_back(i);
            continue;
        }
        const int rank = rankOf_[static_cast<size_t>(i)];
        rootPosition_[static_cast<size_t>(leaves_ + rank)] = i;
        if (problem.sizes[static_cast<size_t>(i)] > 0.0) {
            roots.push_back({i + 1, rank, problem.sizes[static_cast<size_t>(i)]});
        }
    }
    for (int node = leaves_ - 1; node >= 1; --node) {
        rootPosition_[static_cast<size_t>(node)] =
            std::min(rootPosition_[static_cast<size_t>(2 * node)],
                     rootPosition_[static_cast<size_t>(2 * node + 1)]);
    }
    rootMass_ = PersistentSumTree(roots, std::max(size_, 1), size_);
    lastChild_.assign(problem.sizes.size(), -1);
    for (size_t g = 0; g < children_.size() && exactSums; ++g) {
        double sum = 0.0;
        for (int c : children_[g]) {
            sum += problem.sizes[static_cast<size_t>(c)];
        }
        if (!children_[g].empty() && sum == problem.sizes[g]) {
            lastChild_[g] = *std::max_element(children_[g].begin(), children_[g].end());
        }
    }
    opened_.assign(static_cast<size_t>(size_) / 64 + 1, 0);
    openedWords_.assign(opened_.size() / 64 + 1, 0);
    exact_ = exactSums;
    if (!exact_) {
        fenwick_.assign(static_cast<size_t>(size_) + 1, 0.0);
    }
}

// Opening groups only pays, and is only right, when every parent comes before its children both
// in the list and in the ranking by size.
bool CompletionOracle::UsesTree(const SearchProblem& problem) const {
    if (!mass_.Nested()) {
        return false;
    }
    for (size_t i = 0; i < problem.sizes.size(); ++i) {
        const int parent = problem.parent[i];
        if (parent >= 0 &&
            (parent > static_cast<int>(i) || rankOf_[static_cast<size_t>(parent)] > rankOf_[i])) {
            return false;
        }
    }
    return true;
}

int CompletionOracle::NextRoot(int from, int t) const {
    return from >= size_ ? size_ : std::min(NextRoot(1, 0, leaves_, from, t), size_);
}

int CompletionOracle::NextRoot(int node, int lo, int hi, int from, int t) const {
    if (hi <= from || rootPosition_[static_cast<size_t>(node)] >= t) {
        return size_;
    }
    if (hi - lo == 1) {
        return lo;
    }
    const int mid = lo + (hi - lo) / 2;
    const int left = NextRoot(2 * node, lo, mid, from, t);
    return left < size_ ? left : NextRoot(2 * node + 1, mid, hi, from, t);
}

// A bit per word of opened_ that holds any, so that a search for the next opened rank skips 64
// empty words at a time: most branches open few groups among many candidates.
int CompletionOracle::NextOpened(int from) const {
    if (from >= size_) {
        return size_;
    }
    auto word = static_cast<size_t>(from) / 64;
    const uint64_t bits = opened_[word] & (~uint64_t{0} << (static_cast<unsigned>(from) % 64));
    if (bits != 0) {
        return std::min(static_cast<int>(word * 64) + std::countr_zero(bits), size_);
    }
    ++word;
    auto summary = word / 64;
    if (summary >= openedWords_.size()) {
        return size_;
    }
    uint64_t words = openedWords_[summary] & (~uint64_t{0} << (word % 64));
    while (words == 0) {
        if (++summary >= openedWords_.size()) {
            return size_;
        }
        words = openedWords_[summary];
    }
    word = summary * 64 + static_cast<size_t>(std::countr_zero(words));
    return std::min(static_cast<int>(word * 64) + std::countr_zero(opened_[word]), size_);
}

void CompletionOracle::MarkOpened(int rank, bool opened) {
    const auto word = static_cast<size_t>(rank) / 64;
    const uint64_t bit = uint64_t{1} << (static_cast<unsigned>(rank) % 64);
    opened_[word] = opened ? opened_[word] | bit : opened_[word] & ~bit;
    const uint64_t wordBit = uint64_t{1} << (word % 64);
    auto& summary = openedWords_[word / 64];
    summary = opened_[word] != 0 ? summary | wordBit : summary & ~wordBit;
}

double CompletionOracle::MassFrom(int t, int rank, double opened, double roots) const {
    if (exact_) {
        return roots + opened;
    }
    return rootMass_.SumFrom(t, rank) + (openedTotal_ - FenwickSumBelow(rank));
}

bool CompletionOracle::Opened(int rank) const {
    return (opened_[static_cast<size_t>(rank) / 64] >> (static_cast<unsigned>(rank) % 64) & 1U) !=
           0;
}

bool CompletionOracle::Excluded(int position) const {
    return !taken_.Allows(position);
}

void CompletionOracle::Take(int position) {
    taken_.Add(position);
    log_.push_back({position, false});
}

double CompletionOracle::Open(int position, int t) {
    double added = 0.0;
    // The children are in increasing order: those from t on are past the branch's reach.
    for (int c : children_[static_cast<size_t>(position)]) {
        if (c >= t) {
            break;
        }
        const int rank = rankOf_[static_cast<size_t>(c)];
        const double size = std::max(p_.sizes[static_cast<size_t>(c)], 0.0);
        MarkOpened(rank, true);
        if (!exact_) {
            FenwickAdd(rank, size);
        }
        added += size;
        log_.push_back({c, true});
    }
    return added;
}

void CompletionOracle::RollBack(size_t length) {
    // Undoing everything: the marks and the oracle's own choices go one by one, but the tree of
    // opened sizes, where there is one, is cleared whole once that costs less than taking each
    // size off again (all of them come off, so every entry of it is 0 afterwards).
    if (length == 0 && (exact_ || log_.size() * kUndoPerClear > fenwick_.size())) {
        for (const Undo& u : log_) {
            if (u.expanded) {
                MarkOpened(rankOf_[static_cast<size_t>(u.position)], false);
            }
        }
        taken_.Clear();
        log_.clear();
        std::fill(fenwick_.begin(), fenwick_.end(), 0.0);
        openedTotal_ = 0.0;
        return;
    }
    while (log_.size() > length) {
        const Undo u = log_.back();
        log_.pop_back();
        const auto i = static_cast<size_t>(u.position);
        if (u.expanded) {
            const int rank = rankOf_[i];
            MarkOpened(rank, false);
            if (!exact_) {
                FenwickAdd(rank, -std::max(p_.sizes[i], 0.0));
            }
            continue;
        }
        taken_.RemoveLast();
    }
    if (log_.empty() && openedTotal_ != 0.0) {
        // Sums of opened sizes can keep a rounding remainder; none are open now.
        std::fill(fenwick_.begin(), fenwick_.end(), 0.0);
        openedTotal_ = 0.0;
    }
}

void CompletionOracle::FenwickAdd(int rank, double value) {
    openedTotal_ += value;
    for (auto i = static_cast<size_t>(rank) + 1; i < fenwick_.size(); i += i & (~i + 1)) {
        fenwick_[i] += value;
    }
}

double CompletionOracle::FenwickSumBelow(int rank) const {
    double total = 0.0;
    for (auto i = static_cast<size_t>(rank); i > 0; i -= i & (~i + 1)) {
        total += fenwick_[i];
    }
    return total;
}

}  // namespace tarvex
