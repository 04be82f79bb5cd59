#include "search/ShortfallMeet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "search/ProgressGate.h"

namespace tarvex {

namespace {

// Up to this many values in the shorter list, the longer one is merged in once per value;
// beyond, the pairs are made and sorted.
constexpr size_t kMergedValues = 8;

}  // namespace

SearchAnswer ShortfallMeet::LargestIn(int64_t lo, int64_t hi, bool largest) {
    SearchAnswer answer = Sweep(lo, hi, largest);
    // The lists are asked for seldom and can be long: their memory is not kept.
    Sums().swap(scratch_);
    std::vector<Sums>().swap(lists_);
    return answer;
}

SearchAnswer ShortfallMeet::Sweep(int64_t lo, int64_t hi, bool largest) {
    spent_ = 0;
    rebuilding_ = false;
    const int64_t most = forest_.MaxSum();
    hi = std::min(hi, most);
    lo = std::max<int64_t>(lo, 0);
    if (lo > hi) {
        return SearchAnswer::No();
    }
    const int64_t from = most - hi;  // the shortfalls in range: [from, to]
    const int64_t to = most - lo;
    if (static_cast<double>(to) > limits_.widestShare * static_cast<double>(most)) {
        return SearchAnswer::Unknown();
    }
    lists_.resize(static_cast<size_t>(forest_.Count()));
    const ForestIndex& f = forest_.Forest();
    // A part that cannot fall short by as little as `to` holds its largest sum in every set.
    std::vector<int> whole;
    std::vector<int> parts;
    std::vector<Sums> partLists;
    for (int r : f.Roots()) {
        Sums list;
        if (!SubtreeList(r, to, list)) {
            return SearchAnswer::Unknown();
        }
        if (list.size() == 1) {
            whole.push_back(r);
        } else {
            parts.push_back(r);
            partLists.push_back(std::move(list));
        }
    }
    // The longest lists first, each to the side whose list is the shorter, keep the two sides
    // about equally long.
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return partLists[a].size() > partLists[b].size(); });
    struct Side {
        std::vector<size_t> parts;
        Sums sums{0};  // of the parts combined
    };
    Side sides[2];
    for (size_t k : order) {
        Side& side = sides[0].sums.size() <= sides[1].sums.size() ? sides[0] : sides[1];
        Sums next;
        if (!Combine(side.sums, partLists[k], to, next)) {
            return SearchAnswer::Unknown();
        }
        side.parts.push_back(k);
        side.sums.swap(next);
    }
    // One sweep: as a value of the first side grows, the least value of the second that
    // reaches `from` with it can only be smaller.
    const Sums& a = sides[0].sums;
    const Sums& b = sides[1].sums;
    gate_.Tick(static_cast<int64_t>(a.size() + b.size()));
    auto j = static_cast<std::ptrdiff_t>(b.size());
    int64_t bestTotal = -1;
    int64_t bestA = 0;
    for (int64_t x : a) {
        if (x > to) {
            break;
        }
        while (j > 0 && x + b[static_cast<size_t>(j - 1)] >= from) {
            --j;
        }
        if (j == std::ssize(b) || x + b[static_cast<size_t>(j)] > to) {
            continue;
        }
        const int64_t total = x + b[static_cast<size_t>(j)];
        if (bestTotal < 0 || total < bestTotal) {
            bestTotal = total;
            bestA = x;
        }
        if (!largest || total == from) {
            break;
        }
    }
    if (bestTotal < 0) {
        return SearchAnswer::No();
    }
    // The nodes behind the two values, part by part: each side's parts combined again up to
    // its value alone, which keeps far fewer sums than the sweep needed.
    rebuilding_ = true;
    std::vector<int> taken = forest_.MaxSumNodes(whole);
    const int64_t values[2] = {bestA, bestTotal - bestA};
    for (int s = 0; s < 2; ++s) {
        sides[s].sums.clear();
        std::vector<Sums> ownLists;
        std::vector<Sums> prefixes{Sums{0}};  // prefixes[k]: the side's parts 0..k-1 combined
        for (size_t k : sides[s].parts) {
            ownLists.push_back(std::move(partLists[k]));
            Sums next;
            Combine(prefixes.back(), ownLists.back(), values[s], next);
            prefixes.push_back(std::move(next));
        }
        std::vector<int64_t> share;
        Shares(ownLists, prefixes, values[s], share);
        for (size_t k = 0; k < share.size(); ++k) {
            Nodes(parts[sides[s].parts[k]], share[k], taken);
        }
    }
    std::sort(taken.begin(), taken.end());
    return SearchAnswer::Yes(most - bestTotal, std::move(taken));
}

// Bottom up over the subtree's preorder, so that a node's children are listed before it. A leaf
// falls short by nothing taken and by its weight passed; a group taken whole falls short by what
// it weighs less than its subtree's best, and passed by what its children's best falls short of
// that best, plus what each child falls short.
bool ShortfallMeet::SubtreeList(int v, int64_t cap, Sums& out) {
    const ForestIndex& f = forest_.Forest();
    for (int i = f.Leave(v); i-- > f.Enter(v);) {
        const int u = f.AtPreorder(i);
        Sums& list = lists_[static_cast<size_t>(u)];
        list.clear();
        if (Pass(u) <= cap) {
            list.push_back(Pass(u));
        }
        for (const int* c = f.ChildrenBegin(u); c != f.ChildrenEnd(u); ++c) {
            Sums& child = lists_[static_cast<size_t>(*c)];
            if (!list.empty()) {
                Sums next;
                if (!Combine(list, child, cap, next)) {
                    return false;
                }
                list.swap(next);
            }
            Sums().swap(child);
        }
        const int64_t take = Take(u);
        if (take <= cap) {
            const auto at = std::lower_bound(list.begin(), list.end(), take);
            if (at == list.end() || *at != take) {
                list.insert(at, take);
            }
        }
    }
    out = std::move(lists_[static_cast<size_t>(v)]);
    lists_[static_cast<size_t>(v)].clear();
    return true;
}

bool ShortfallMeet::Combine(const Sums& a, const Sums& b, int64_t cap, Sums& out) {
    out.clear();
    if (a.empty() || b.empty()) {
        return true;
    }
    const Sums& few = a.size() <= b.size() ? a : b;
    const Sums& many = a.size() <= b.size() ? b : a;
    if (few.size() <= kMergedValues) {
        for (int64_t x : few) {
            if (x + many.front() > cap) {
                break;
            }
            scratch_.clear();
            auto end = std::upper_bound(many.begin(), many.end(), cap - x);
            const auto shifted = [x](int64_t y) { return x + y; };
            Sums run;
            run.reserve(static_cast<size_t>(end - many.begin()));
            std::transform(many.begin(), end, std::back_inserter(run), shifted);
            std::merge(out.begin(), out.end(), run.begin(), run.end(),
                       std::back_inserter(scratch_));
            scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
            out.swap(scratch_);
            if (!Spend(run.size())) {
                return false;
            }
        }
    } else {
        for (int64_t x : few) {
            for (int64_t y : many) {
                if (x + y > cap) {
                    break;
                }
                out.push_back(x + y);
            }
            if (!rebuilding_ &&
                (out.size() > 4 * limits_.largestList || spent_ + std::ssize(out) > limits_.work)) {
                return false;
            }
        }
        if (!Spend(out.size())) {
            return false;
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
    return rebuilding_ || out.size() <= limits_.largestList;
}

bool ShortfallMeet::Spend(size_t made) {
    spent_ += static_cast<int64_t>(made);
    gate_.Tick(static_cast<int64_t>(made));
    return rebuilding_ || spent_ <= limits_.work;
}

void ShortfallMeet::Shares(const std::vector<Sums>& partLists, const std::vector<Sums>& prefixes,
                           int64_t total, std::vector<int64_t>& share) {
    share.assign(partLists.size(), 0);
    for (size_t k = partLists.size(); k-- > 0;) {
        for (int64_t value : partLists[k]) {
            if (value > total) {
                break;
            }
            if (std::binary_search(prefixes[k].begin(), prefixes[k].end(), total - value)) {
                share[k] = value;
                total -= value;
                break;
            }
        }
    }
}

// Down from v: a shortfall of nothing is the subtree's best; one equal to the node's own is the
// node taken whole; any other is the node passed, its children sharing the rest.
void ShortfallMeet::Nodes(int v, int64_t shortfall, std::vector<int>& taken) {
    const ForestIndex& f = forest_.Forest();
    std::vector<std::pair<int, int64_t>> stack{{v, shortfall}};
    while (!stack.empty()) {
        const auto [u, s] = stack.back();
        stack.pop_back();
        if (s == 0) {
            const std::vector<int> best = forest_.MaxSumNodes({u});
            taken.insert(taken.end(), best.begin(), best.end());
            continue;
        }
        if (s == Take(u)) {
            taken.push_back(u);
            continue;
        }
        const int64_t rest = s - Pass(u);
        std::vector<Sums> childLists;
        std::vector<Sums> prefixes{Sums{0}};
        for (const int* c = f.ChildrenBegin(u); c != f.ChildrenEnd(u); ++c) {
            Sums list;
            SubtreeList(*c, rest, list);
            Sums next;
            Combine(prefixes.back(), list, rest, next);
            childLists.push_back(std::move(list));
            prefixes.push_back(std::move(next));
        }
        std::vector<int64_t> share;
        Shares(childLists, prefixes, rest, share);
        const int* c = f.ChildrenBegin(u);
        for (size_t k = 0; k < share.size(); ++k) {
            stack.emplace_back(c[k], share[k]);
        }
    }
}

}  // namespace tarvex
