#include "search/AntichainMeetInMiddle.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <utility>

#include "search/BitRow.h"
#include "search/FourListMeet.h"
#include "search/ProgressGate.h"
#include "search/SortedSums.h"

namespace tarvex {

namespace {

constexpr uint64_t kSaturated = uint64_t{1} << 62;
// Word operations of a table row that cost about as much as one entry of a sorted list.
constexpr uint64_t kWordsPerEntry = 4;
constexpr size_t kNoStep = ~size_t{0};

using Counts = std::vector<double>;

double Total(const Counts& counts) {
    double total = 0.0;
    for (double c : counts) {
        total += c;
    }
    return total;
}

uint64_t Saturated(double count) {
    return count < static_cast<double>(kSaturated) ? static_cast<uint64_t>(count) : kSaturated;
}

// a times b, as polynomials in the step, up to kCountSteps; the additions it took. A leaf's
// counts have two terms, so the terms of b that are zero are passed over. The product is made in
// `out`, whose memory a keeps after, and a's memory is left to `out` for the next product: the
// counts of every part are convolved in turn, and fresh vectors for each cost more than the sums.
int64_t Convolve(Counts& a, const Counts& b, Counts& out) {
    out.assign(std::min(a.size() + b.size() - 1, size_t{AntichainMeetInMiddle::kCountSteps} + 1),
               0.0);
    int64_t work = 0;
    for (size_t j = 0; j < b.size(); ++j) {
        if (b[j] == 0.0) {
            continue;
        }
        const size_t n = std::min(a.size(), out.size() - std::min(j, out.size()));
        for (size_t i = 0; i < n; ++i) {
            out[i + j] += a[i] * b[j];
        }
        work += static_cast<int64_t>(n) + 1;
    }
    a.swap(out);
    return work;
}

// The totals of counts, each summed once: orders that compare them look at each many times.
std::vector<double> Totals(const std::vector<Counts>& counts) {
    std::vector<double> totals(counts.size());
    for (size_t k = 0; k < counts.size(); ++k) {
        totals[k] = Total(counts[k]);
    }
    return totals;
}

// a times (1 + x^s): the sets of a, and each of them with one more node of step s.
void AddOne(Counts& a, size_t s) {
    if (s == kNoStep || s > AntichainMeetInMiddle::kCountSteps) {
        return;
    }
    a.resize(std::min(a.size() + s, size_t{AntichainMeetInMiddle::kCountSteps} + 1), 0.0);
    for (size_t i = a.size(); i-- > s;) {
        a[i] += a[i - s];
    }
}

uint64_t Times(uint64_t a, uint64_t b) {
    return a != 0 && b > kSaturated / a ? kSaturated : a * b;
}

}  // namespace

SearchAnswer AntichainMeetInMiddle::LargestIn(int64_t lo, int64_t hi, Want want) {
    want_ = want;
    lo_ = lo;
    hi_ = hi;
    spent_ = 0;
    countWork_ = 0;
    best_ = SearchAnswer::No();
    below_ = SearchAnswer::No();
    rowTop_ = -1;  // the forest may have changed since the row was made
    // Sets of at most three members are swept at once; only a no ends the question there, since
    // a yes should name the largest sum or its nodes, which the lists work out.
    if (const std::optional<bool> few = few_.Holds(lo, hi); few.has_value() && !*few) {
        return SearchAnswer::No();
    }
    top_ = true;
    Measure();
    std::vector<int> taken;
    if (!Solve(forest_.Forest().Roots(), 0, taken)) {
        return SearchAnswer::Unknown();
    }
    std::sort(best_.members.begin(), best_.members.end());
    return std::move(best_);
}

// How many sets each subtree holds (the empty one counted: the node alone, or any choice within
// each child's subtree).
void AntichainMeetInMiddle::Measure() {
    const ForestIndex& f = forest_.Forest();
    estimate_.assign(static_cast<size_t>(f.Count()), 1);
    for (int i = f.Count(); i-- > 0;) {
        const int v = f.AtPreorder(i);
        uint64_t below = 1;
        for (const int* c = f.ChildrenBegin(v); c != f.ChildrenEnd(v); ++c) {
            below = Times(below, Estimate(*c));
        }
        estimate_[static_cast<size_t>(v)] = std::min(below + 1, kSaturated);
    }
}

bool AntichainMeetInMiddle::Solve(std::vector<int> parts, int64_t offset, std::vector<int>& taken) {
    const bool top = top_;
    top_ = false;
    if (!Spend(static_cast<int64_t>(parts.size()))) {
        return false;
    }
    if ((best_.Found() && (best_.sum == hi_ || want_ == Want::Any)) || offset > hi_) {
        return true;
    }
    int64_t mass = 0;
    for (int p : parts) {
        mass += Range(p);
    }
    if (offset + mass < lo_) {
        return true;
    }
    // The parts with the smallest sums go to the table while it stays small.
    std::stable_sort(parts.begin(), parts.end(),
                     [this](int a, int b) { return Range(a) < Range(b); });
    const ForestIndex& f = forest_.Forest();
    const int64_t divisor = std::max<int64_t>(forest_.Divisor(), 1);
    std::vector<int> tabled;
    int64_t tableRange = 0;
    int64_t tableNodes = 0;
    size_t next = 0;
    for (; next < parts.size(); ++next) {
        const int p = parts[next];
        const int64_t range = std::min(tableRange + Range(p), hi_ - offset);
        const int64_t nodes = tableNodes + f.Leave(p) - f.Enter(p);
        if (range / divisor > limits_.largestTable ||
            nodes * static_cast<int64_t>(bitrow::Words(range / divisor)) > limits_.tableWork) {
            break;
        }
        tabled.push_back(p);
        tableRange = range;
        tableNodes = nodes;
    }
    std::vector<int> listed(parts.begin() + static_cast<std::ptrdiff_t>(next), parts.end());
    const uint64_t product = Listed(listed, hi_ - offset);
    // A table of many words for a few small parts costs more than listing them too.
    Side sides[2];
    const Split split = Deal(parts, hi_ - offset, sides);
    const bool canOpen =
        std::any_of(listed.begin(), listed.end(), [this](int p) { return Opens(p); });
    const bool listsWill =
        split.Fits(limits_.largestList) && !(canOpen && split.longer > limits_.largestList / 2);
    const auto tableWork =
        static_cast<uint64_t>(tableNodes) * bitrow::Words(tableRange / divisor) / kWordsPerEntry;
    if (!tabled.empty() && product <= limits_.largestList &&
        !(listsWill && 2 * split.longer < product + tableWork)) {
        return MeetTable(listed, tabled, offset, taken);
    }
    if (listsWill) {
        return MeetLists(sides, offset, taken);
    }
    if (const std::optional<bool> four = MeetFour(parts, offset, taken, top)) {
        return *four;
    }
    const int r = PartToBranchOn(listed, product);
    if (r < 0) {
        return false;
    }
    return Branch(r, tabled, listed, offset, taken);
}

// The part with the most sets that can be opened; without one, the smallest leaf, whose leaving
// out shortens the list the most, while a few such halvings will do; -1 past that.
int AntichainMeetInMiddle::PartToBranchOn(const std::vector<int>& listed, uint64_t product) const {
    const int r = *std::max_element(listed.begin(), listed.end(), [this](int a, int b) {
        return Opens(a) != Opens(b) ? Opens(b) : Estimate(a) < Estimate(b);
    });
    if (Opens(r)) {
        return r;
    }
    if (product > 16 * limits_.largestList) {
        return -1;
    }
    return *std::min_element(listed.begin(), listed.end(), [this](int a, int b) {
        return forest_.Weight(a) < forest_.Weight(b);
    });
}

// Solves the parts with r taken whole, then with r opened into its children (for a leaf: left
// out).
bool AntichainMeetInMiddle::Branch(int r, const std::vector<int>& tabled,
                                   const std::vector<int>& listed, int64_t offset,
                                   std::vector<int>& taken) {
    const ForestIndex& f = forest_.Forest();
    std::vector<int> rest = tabled;
    for (int p : listed) {
        if (p != r) {
            rest.push_back(p);
        }
    }
    const int64_t w = forest_.Weight(r);
    if (w <= hi_ - offset) {
        taken.push_back(r);
        const bool done = Solve(rest, offset + w, taken);
        taken.pop_back();
        if (!done) {
            return false;
        }
    }
    rest.insert(rest.end(), f.ChildrenBegin(r), f.ChildrenEnd(r));
    return Solve(std::move(rest), offset, taken);
}

// One list against a table of bits: going up the list, the highest table sum that still fits
// only moves down, so one sweep over both finds the largest total.
bool AntichainMeetInMiddle::MeetTable(const std::vector<int>& listed,
                                      const std::vector<int>& tabled, int64_t offset,
                                      const std::vector<int>& taken) {
    const int64_t cap = hi_ - offset;
    const int64_t floor = lo_ - offset;
    int64_t tableRange = 0;
    for (int p : tabled) {
        tableRange += Range(p);
    }
    Side side;
    side.parts = listed;
    if (!ListSide(side, cap, floor - tableRange, want_ == Want::Largest)) {
        return false;
    }
    const Sums& sums = side.prefix.back();
    const int64_t divisor = std::max<int64_t>(forest_.Divisor(), 1);
    const int64_t top = std::min(tableRange, cap) / divisor;
    FillRow(tabled, top);
    const auto words = static_cast<int64_t>(bitrow::Words(top));
    if (!Spend(words * static_cast<int64_t>(tabled.size()) + 1)) {
        return false;
    }
    int64_t best = -1;
    int64_t bestList = 0;
    int64_t cursor = top;  // no set bit above it is ever needed again
    for (int64_t x : sums) {
        if (x > cap) {
            break;
        }
        const int64_t want = std::min((cap - x) / divisor, cursor);
        cursor = bitrow::LastAtMost(row_.data(), want);
        if (cursor < 0) {
            break;
        }
        const int64_t total = x + cursor * divisor;
        if (total >= floor && total > best) {
            best = total;
            bestList = x;
        }
    }
    gate_.Tick(static_cast<int64_t>(sums.size()) + words);
    if (best >= 0) {
        Keep(offset, best, taken, &side, bestList, &tabled, best - bestList, nullptr, 0);
    }
    Recycle(side);
    return true;
}

// The sums of the tabled parts up to top in row_. The branches below a group keep the parts of
// small sums that the question before them tabled, so the row is often the one just made; one made
// for the same parts up to a top at least as high serves, since the sweep reads no bit above top.
void AntichainMeetInMiddle::FillRow(const std::vector<int>& tabled, int64_t top) {
    rowParts_.assign(tabled.begin(), tabled.end());
    std::sort(rowParts_.begin(), rowParts_.end());
    if (rowTop_ >= top && rowParts_ == rowMadeOf_) {
        return;
    }
    table_.Fill(tabled, top, row_);
    rowMadeOf_.swap(rowParts_);
    rowTop_ = top;
}

// How long the list of the parts' sums up to cap may grow: as long as the sets there are, or,
// where those are too many, as the sets counted below cap.
uint64_t AntichainMeetInMiddle::Listed(const std::vector<int>& parts, int64_t cap) {
    uint64_t product = 1;
    for (int p : parts) {
        product = Times(product, Estimate(p));
    }
    if (product <= limits_.largestList) {
        return product;
    }
    Counts all{1.0};
    Counts part;
    for (int p : parts) {
        if (!CountPart(p, cap, part)) {
            return product;
        }
        countWork_ += Convolve(all, part, convolved_);
        if (countWork_ > limits_.countWork) {
            return product;
        }
    }
    return std::min(product, Saturated(Total(all)));
}

// The parts dealt to two sides, the most sets first, each to the side with fewer so far. Where
// the sets are too many to list, those with sums up to cap may still be few: they are counted,
// and dealt by that count.
AntichainMeetInMiddle::Split AntichainMeetInMiddle::Deal(const std::vector<int>& parts, int64_t cap,
                                                         Side sides[2]) {
    std::vector<int> order = parts;
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return Estimate(a) > Estimate(b); });
    uint64_t product[2] = {1, 1};
    for (int p : order) {
        const int s = product[0] <= product[1] ? 0 : 1;
        sides[s].parts.push_back(p);
        product[s] = Times(product[s], Estimate(p));
    }
    Split split{std::max(product[0], product[1]), false};
    if (split.longer <= limits_.largestList) {
        return split;
    }
    std::vector<Counts> counts(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        if (!CountPart(parts[k], cap, counts[k])) {
            return split;
        }
    }
    std::vector<size_t> byCount(parts.size());
    for (size_t k = 0; k < byCount.size(); ++k) {
        byCount[k] = k;
    }
    const std::vector<double> totals = Totals(counts);
    std::stable_sort(byCount.begin(), byCount.end(),
                     [&totals](size_t a, size_t b) { return totals[a] > totals[b]; });
    Counts side[2] = {{1.0}, {1.0}};
    double sideTotal[2] = {1.0, 1.0};
    std::vector<int> dealt[2];
    for (size_t k : byCount) {
        const int s = sideTotal[0] <= sideTotal[1] ? 0 : 1;
        dealt[s].push_back(parts[k]);
        countWork_ += Convolve(side[s], counts[k], convolved_);
        sideTotal[s] = Total(side[s]);
        if (countWork_ > limits_.countWork) {
            return split;  // the sides as the number of sets dealt them
        }
    }
    sides[0].parts = std::move(dealt[0]);
    sides[1].parts = std::move(dealt[1]);
    return {Saturated(std::max(sideTotal[0], sideTotal[1])), true};
}

// How many sets of a subtree have each sum up to cap, worked out from the bottom up. The sums
// are counted in units of cap / kCountSteps, rounded down, so a set up to cap is never left out;
// sets a little above it may be counted too. False when the counting would cost too much.
bool AntichainMeetInMiddle::CountPart(int root, int64_t cap, Counts& counts) {
    const ForestIndex& f = forest_.Forest();
    const int64_t unit = cap / kCountSteps + (cap % kCountSteps != 0 ? 1 : 0);
    const auto step = [this, cap, unit](int v) {
        const int64_t w = forest_.Weight(v);
        return w <= cap ? static_cast<size_t>(w / std::max<int64_t>(unit, 1)) : kNoStep;
    };
    const int first = f.Enter(root);
    std::vector<Counts> below(static_cast<size_t>(f.Leave(root) - first));
    for (int i = f.Leave(root); i-- > first;) {
        const int v = f.AtPreorder(i);
        Counts own{1.0};
        for (const int* c = f.ChildrenBegin(v); c != f.ChildrenEnd(v); ++c) {
            Counts& child = below[static_cast<size_t>(f.Enter(*c) - first)];
            if (!Opens(*c)) {
                AddOne(own, step(*c));  // a leaf: the sets with it and without it
            } else {
                countWork_ += Convolve(own, child, convolved_);
                Counts().swap(child);
            }
            countWork_ += static_cast<int64_t>(own.size());
            if (countWork_ > limits_.countWork) {
                return false;
            }
        }
        if (const size_t s = step(v); s != kNoStep) {
            own.resize(std::max(own.size(), s + 1), 0.0);
            own[s] += 1.0;
        }
        below[static_cast<size_t>(i - first)] = std::move(own);
    }
    counts = std::move(below.front());
    return true;
}

// Two lists of about equal length against each other, the second read from its end.
bool AntichainMeetInMiddle::MeetLists(Side sides[2], int64_t offset,
                                      const std::vector<int>& taken) {
    const int64_t cap = hi_ - offset;
    const int64_t floor = lo_ - offset;
    const auto range = [this](const Side& side) {
        int64_t sum = 0;
        for (int p : side.parts) {
            sum += Range(p);
        }
        return sum;
    };
    if (!ListSide(sides[0], cap, floor - range(sides[1]), want_ == Want::Largest) ||
        !ListSide(sides[1], cap, floor - range(sides[0]), want_ == Want::Largest)) {
        return false;
    }
    const Sums& a = sides[0].prefix.back();
    const Sums& b = sides[1].prefix.back();
    int64_t best = -1;
    int64_t bestA = 0;
    auto j = static_cast<std::ptrdiff_t>(b.size()) - 1;
    for (int64_t x : a) {
        while (j >= 0 && x + b[static_cast<size_t>(j)] > cap) {
            --j;
        }
        if (j < 0) {
            break;
        }
        const int64_t sum = x + b[static_cast<size_t>(j)];
        if (sum >= floor && sum > best) {
            best = sum;
            bestA = x;
        }
    }
    gate_.Tick(static_cast<int64_t>(a.size() + b.size()));
    if (best >= 0) {
        Keep(offset, best, taken, &sides[0], bestA, nullptr, 0, &sides[1], best - bestA);
    }
    Recycle(sides[0]);
    Recycle(sides[1]);
    return true;
}

// Four lists where two would be too long: the parts dealt to four quarters by the number of
// their sets below the cap, each quarter listed, and the first two against the last two without
// their pairs ever being listed (FourListMeet). Nothing when the quarters would be too long
// themselves, or their pairs too many to make.
std::optional<bool> AntichainMeetInMiddle::MeetFour(const std::vector<int>& parts, int64_t offset,
                                                    const std::vector<int>& taken, bool top) {
    constexpr size_t kQuarters = 4;
    if (parts.size() < kQuarters) {
        return std::nullopt;
    }
    const int64_t cap = hi_ - offset;
    const int64_t floor = lo_ - offset;
    std::vector<Counts> counts(parts.size());
    for (size_t k = 0; k < parts.size(); ++k) {
        if (!CountPart(parts[k], cap, counts[k])) {
            return std::nullopt;
        }
    }
    std::vector<size_t> byCount(parts.size());
    for (size_t k = 0; k < byCount.size(); ++k) {
        byCount[k] = k;
    }
    const std::vector<double> totals = Totals(counts);
    std::stable_sort(byCount.begin(), byCount.end(),
                     [&totals](size_t a, size_t b) { return totals[a] > totals[b]; });
    std::array<Counts, kQuarters> quarter;
    quarter.fill({1.0});
    std::array<double, kQuarters> quarterTotal;
    quarterTotal.fill(1.0);
    std::array<Side, kQuarters> sides;
    for (size_t k : byCount) {
        size_t q = 0;
        for (size_t i = 1; i < kQuarters; ++i) {
            q = quarterTotal[i] < quarterTotal[q] ? i : q;
        }
        sides[q].parts.push_back(parts[k]);
        countWork_ += Convolve(quarter[q], counts[k], convolved_);
        quarterTotal[q] = Total(quarter[q]);
        if (countWork_ > limits_.countWork) {
            return std::nullopt;
        }
    }
    double pairs = 0.0;
    for (size_t i = 0; i < kQuarters; i += 2) {
        if (Total(quarter[i]) > static_cast<double>(limits_.largestQuarter) ||
            Total(quarter[i + 1]) > static_cast<double>(limits_.largestQuarter)) {
            return std::nullopt;
        }
        Counts both = quarter[i];
        countWork_ += Convolve(both, quarter[i + 1], convolved_);
        pairs += Total(both);
    }
    // Where a group can be opened, branching on it splits the sets far more cheaply than a
    // long sweep, unless the sweep is short.
    const bool opens = std::any_of(parts.begin(), parts.end(), [this](int p) { return Opens(p); });
    const bool withoutGroups = std::ssize(forest_.Forest().Roots()) == forest_.Count();
    const bool longSweep = !opens && (longSweeps_ || (longSweepsWithoutGroups_ && withoutGroups));
    const auto work =
        static_cast<double>(longSweep ? limits_.longFourListWork : limits_.fourListWork);
    if (pairs > work) {
        return std::nullopt;
    }
    int64_t ranges = 0;
    for (const Side& side : sides) {
        for (int p : side.parts) {
            ranges += Range(p);
        }
    }
    std::array<const Sums*, kQuarters> lists{};
    for (size_t i = 0; i < kQuarters; ++i) {
        int64_t own = 0;
        for (int p : sides[i].parts) {
            own += Range(p);
        }
        if (!ListSide(sides[i], cap, floor - (ranges - own), true)) {
            return std::nullopt;
        }
        lists[i] = &sides[i].prefix.back();
    }
    const FourListMeet::Outcome met = FourListMeet::LargestIn(
        lists, floor, cap, want_ == Want::Any, top, static_cast<int64_t>(work), gate_);
    if (!met.complete) {
        return false;
    }
    if (met.sum >= 0 && !(best_.Found() && best_.sum >= offset + met.sum)) {
        // The nodes cost little beside the sweep, and a set named tells the builder more than
        // a sum does.
        std::vector<int> nodes = taken;
        rebuilding_ = true;
        for (size_t i = 0; i < kQuarters; ++i) {
            Rebuild(sides[i], met.shares[i], nodes);
        }
        rebuilding_ = false;
        best_ = SearchAnswer::Yes(offset + met.sum, std::move(nodes));
    }
    if (top && met.sum < 0 && met.below >= 0) {
        std::vector<int> nodes;
        rebuilding_ = true;
        for (size_t i = 0; i < kQuarters; ++i) {
            Rebuild(sides[i], met.belowShares[i], nodes);
        }
        rebuilding_ = false;
        std::sort(nodes.begin(), nodes.end());
        below_ = SearchAnswer::Yes(met.below, std::move(nodes));
    }
    for (Side& side : sides) {
        Recycle(side);
    }
    return true;
}

// Keeps a total that is better than the best so far, with the nodes that make it.
void AntichainMeetInMiddle::Keep(int64_t offset, int64_t sum, const std::vector<int>& taken,
                                 const Side* side, int64_t sideSum, const std::vector<int>* tabled,
                                 int64_t tableSum, const Side* other, int64_t otherSum) {
    if (best_.Found() && best_.sum >= offset + sum) {
        return;
    }
    if (want_ == Want::Any) {
        best_ = SearchAnswer::Yes(offset + sum);
        return;
    }
    std::vector<int> nodes = taken;
    rebuilding_ = true;
    Rebuild(*side, sideSum, nodes);
    if (tabled != nullptr && tableSum > 0) {
        for (int node : table_.NodesFor(*tabled, tableSum)) {
            nodes.push_back(node);
        }
    }
    if (other != nullptr) {
        Rebuild(*other, otherSum, nodes);
    }
    rebuilding_ = false;
    best_ = SearchAnswer::Yes(offset + sum, std::move(nodes));
}

// The sums of each prefix of a side's parts up to cap. A sum that stays below floor even with the
// largest sums of the parts after it can never count and is left out. Only finding the nodes
// behind a sum reads the earlier prefixes; a question about whether keeps the last one.
bool AntichainMeetInMiddle::ListSide(Side& side, int64_t cap, int64_t floor, bool keepAll) {
    // A part of large sums adds few to a list, one of small sums nearly doubles it: the lists
    // stay short longest with the large ones first.
    std::stable_sort(side.parts.begin(), side.parts.end(),
                     [this](int a, int b) { return Range(a) > Range(b); });
    side.prefix.assign(1, Spare());
    side.prefix.back().push_back(0);
    int64_t after = 0;
    for (int p : side.parts) {
        after += Range(p);
    }
    Sums part;
    for (int p : side.parts) {
        Sums next = Spare();
        if (!PartSums(p, cap, part) || !Combine(side.prefix.back(), part, cap, next)) {
            return false;
        }
        after -= Range(p);
        next.erase(next.begin(), std::lower_bound(next.begin(), next.end(), floor - after));
        if (keepAll) {
            side.prefix.push_back(std::move(next));
        } else {
            side.prefix.back().swap(next);
            Recycle(next);
        }
    }
    return true;
}

// Long lists are listed again and again; their memory is kept for the next, since fresh pages
// cost more than the listing itself.
AntichainMeetInMiddle::Sums AntichainMeetInMiddle::Spare() {
    if (spare_.empty()) {
        return {};
    }
    Sums sums = std::move(spare_.back());
    spare_.pop_back();
    sums.clear();
    return sums;
}

void AntichainMeetInMiddle::Recycle(Sums& sums) {
    if (sums.capacity() > 0 && spare_.size() < kSpares) {
        spare_.push_back(std::move(sums));
    }
    sums = Sums();
}

void AntichainMeetInMiddle::Recycle(Side& side) {
    for (Sums& sums : side.prefix) {
        Recycle(sums);
    }
}

// The sums a subtree can make, up to cap, worked out from the bottom up so that no call goes
// deeper than one level.
bool AntichainMeetInMiddle::PartSums(int root, int64_t cap, Sums& sums) {
    const ForestIndex& f = forest_.Forest();
    const int first = f.Enter(root);
    std::vector<Sums> below(static_cast<size_t>(f.Leave(root) - first));
    for (int i = f.Leave(root); i-- > first;) {
        const int v = f.AtPreorder(i);
        Sums own{0};
        for (const int* c = f.ChildrenBegin(v); c != f.ChildrenEnd(v); ++c) {
            Sums next;
            if (!Combine(own, below[static_cast<size_t>(f.Enter(*c) - first)], cap, next)) {
                return false;
            }
            own = std::move(next);
            Sums().swap(below[static_cast<size_t>(f.Enter(*c) - first)]);
        }
        const int64_t w = forest_.Weight(v);
        if (w <= cap) {
            own.insert(std::lower_bound(own.begin(), own.end(), w), w);
            own.erase(std::unique(own.begin(), own.end()), own.end());
        }
        below[static_cast<size_t>(i - first)] = std::move(own);
    }
    sums = std::move(below.front());
    return true;
}

// Every sum of one from a and one from b, up to cap, in order and each once. The sums with one
// value of the shorter list make a run in order; the runs are merged two by two, level by level,
// so the work grows with the log of the number of runs rather than of the sums.
bool AntichainMeetInMiddle::Combine(const Sums& a, const Sums& b, int64_t cap, Sums& out) {
    out.clear();
    if (b.size() == 1) {
        out = a;
        return true;
    }
    if (b.size() == 2) {
        // The common case of a single node: a merged with a shifted.
        sortedsums::MergeShifted(a, b[1], cap, out);
    } else {
        const Sums& outer = a.size() < b.size() ? a : b;
        const Sums& inner = a.size() < b.size() ? b : a;
        bounds_.assign(1, 0);
        for (int64_t y : outer) {
            for (int64_t x : inner) {
                if (x + y > cap) {
                    break;
                }
                out.push_back(x + y);
            }
            if (out.size() == bounds_.back()) {
                break;  // the runs of the larger values are empty too
            }
            bounds_.push_back(out.size());
            if (out.size() > 4 * limits_.largestList) {
                return false;
            }
        }
        MergeRuns(out);
    }
    return out.size() <= limits_.largestList && Spend(static_cast<int64_t>(out.size()));
}

// Merges the runs of sums, each in order and without repeats, that bounds_ marks in sums, into
// one in order and without repeats.
void AntichainMeetInMiddle::MergeRuns(Sums& sums) {
    while (bounds_.size() > 2) {
        merged_.resize(sums.size());
        const int64_t* in = sums.data();
        int64_t* o = merged_.data();
        size_t k = 0;
        size_t kept = 1;
        for (size_t r = 0; r + 1 < bounds_.size(); r += 2) {
            const size_t begin = bounds_[r];
            if (r + 2 >= bounds_.size()) {
                // An odd run out: copied as it is.
                std::copy(in + begin, in + bounds_[r + 1], o + k);
                k += bounds_[r + 1] - begin;
            } else {
                size_t i = begin;
                size_t j = bounds_[r + 1];
                const size_t iEnd = bounds_[r + 1];
                const size_t jEnd = bounds_[r + 2];
                int64_t last = std::numeric_limits<int64_t>::min();
                const size_t start = k;
                while (i < iEnd && j < jEnd) {
                    const int64_t x = in[i];
                    const int64_t y = in[j];
                    const bool second = y < x;
                    i += second ? 0 : 1;
                    j += second ? 1 : 0;
                    const int64_t v = second ? y : x;
                    o[k] = v;
                    k += (k == start || v != last) ? 1 : 0;
                    last = v;
                }
                for (; i < iEnd; ++i) {
                    o[k] = in[i];
                    k += (k == start || in[i] != last) ? 1 : 0;
                    last = in[i];
                }
                for (; j < jEnd; ++j) {
                    o[k] = in[j];
                    k += (k == start || in[j] != last) ? 1 : 0;
                    last = in[j];
                }
            }
            bounds_[kept++] = k;
        }
        bounds_.resize(kept);
        merged_.resize(k);
        sums.swap(merged_);
    }
}

// How a sum of a side divides among its parts: the last part's share is one of its sums that
// leaves the rest to the parts before it.
std::vector<std::pair<int, int64_t>> AntichainMeetInMiddle::Shares(const Side& side, int64_t sum) {
    std::vector<std::pair<int, int64_t>> shares;
    Sums part;
    for (size_t k = side.parts.size(); k-- > 0 && sum > 0;) {
        PartSums(side.parts[k], sum, part);
        const Sums& before = side.prefix[k];
        for (int64_t s : part) {
            if (std::binary_search(before.begin(), before.end(), sum - s)) {
                shares.emplace_back(side.parts[k], s);
                sum -= s;
                break;
            }
        }
    }
    return shares;
}

void AntichainMeetInMiddle::Rebuild(const Side& side, int64_t sum, std::vector<int>& nodes) {
    for (const auto& [root, share] : Shares(side, sum)) {
        RebuildPart(root, share, nodes);
    }
}

// The nodes for a sum within one subtree, without a call per level: either the root, or shares
// of its children, each settled in turn.
void AntichainMeetInMiddle::RebuildPart(int root, int64_t sum, std::vector<int>& nodes) {
    const ForestIndex& f = forest_.Forest();
    std::vector<std::pair<int, int64_t>> work{{root, sum}};
    while (!work.empty()) {
        auto [v, want] = work.back();
        work.pop_back();
        if (want == 0) {
            continue;
        }
        if (forest_.Weight(v) == want) {
            nodes.push_back(v);
            continue;
        }
        Side children;
        children.parts.assign(f.ChildrenBegin(v), f.ChildrenEnd(v));
        ListSide(children, want, 0, true);
        for (const auto& share : Shares(children, want)) {
            work.push_back(share);
        }
    }
}

bool AntichainMeetInMiddle::Spend(int64_t work) {
    spent_ += work;
    gate_.Tick(work);
    return rebuilding_ || spent_ <= limits_.budget;
}

}  // namespace tarvex
