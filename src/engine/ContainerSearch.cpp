#include "engine/ContainerSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/SumBounds.h"

namespace tarvex {

namespace {

class DepthFirstSearch {
public:
    DepthFirstSearch(const SearchProblem& problem, ProgressGate& gate)
        : p_(problem),
          gate_(gate),
          n_(static_cast<int>(problem.sizes.size())),
          bounds_(problem.sizes, problem.capacity),
          inChosen_(problem.sizes.size(), 0),
          owned_(problem.sizes.size(), 0),
          bestFree_(problem.capacity) {
        sums_.push_back(0.0);
        UpdateThreshold();
    }

    std::vector<int> Run() {
        if (bounds_.Bounded() && !(bestFree_ > 0.0)) {
            return {};
        }
        frames_.push_back({FirstWorthTrying(n_), n_});
        while (!frames_.empty() && !finished_) {
            Step();
        }
        std::sort(best_.begin(), best_.end());
        return best_;
    }

private:
    struct Frame {
        int next;
        int end;
    };

    double Sum() const { return sums_.back(); }
    bool AtLimit() const {
        return p_.maxKol > 0 && static_cast<int32_t>(chosen_.size()) >= p_.maxKol;
    }

    void Step() {
        Frame& frame = frames_.back();
        if (frame.next >= frame.end || AtLimit()) {
            frames_.pop_back();
            if (!frames_.empty()) {
                Drop();
            }
            return;
        }
        const int t = frame.next++;
        gate_.Tick([this, t] { return Fraction(t); });
        if (!Compatible(t) || !Promising(t)) {
            return;
        }
        Take(t);
        Evaluate();
        if (!finished_ && t > 0 && !AtLimit()) {
            frames_.push_back({FirstWorthTrying(t), t});
        } else {
            Drop();
        }
    }

    // No candidate in the combination may exclude another: t is tested against the later ones
    // already chosen in both directions of the relation.
    bool Compatible(int t) const {
        if (owned_[Index(t)] != 0) {
            return false;
        }
        for (int k : p_.ancestorsAfter[Index(t)]) {
            if (inChosen_[Index(k)] != 0) {
                return false;
            }
        }
        return true;
    }

    // Whether some combination made of the chosen ones, t and candidates before t could improve.
    bool Promising(int t) const {
        if (!bounds_.Bounded()) {
            return true;
        }
        const double withT = Sum() + p_.sizes[Index(t)];
        return withT + bounds_.PositiveBefore(t) > threshold_ &&
               withT + bounds_.NegativeBefore(t) <= bounds_.FitLimit();
    }

    // Candidates before the first whose branch can still reach the threshold are passed over.
    int FirstWorthTrying(int end) const {
        if (!bounds_.Bounded()) {
            return 0;
        }
        return bounds_.FirstReaching(threshold_ - Sum(), end);
    }

    void Take(int t) {
        chosen_.push_back(t);
        inChosen_[Index(t)] = 1;
        for (int j : p_.ownersBefore[Index(t)]) {
            ++owned_[Index(j)];
        }
        sums_.push_back(Sum() + p_.sizes[Index(t)]);
    }

    void Drop() {
        const int t = chosen_.back();
        chosen_.pop_back();
        inChosen_[Index(t)] = 0;
        for (int j : p_.ownersBefore[Index(t)]) {
            --owned_[Index(j)];
        }
        sums_.pop_back();
    }

    void Evaluate() {
        if (bounds_.Bounded() && !bounds_.Exact() &&
            (Sum() <= threshold_ || Sum() > bounds_.FitLimit())) {
            return;
        }
        const double total = bounds_.Exact() ? Sum() : SumInCandidateOrder();
        if (total > p_.capacity) {
            return;
        }
        const double F = p_.capacity - total;
        if (!(F < bestFree_)) {
            return;
        }
        bestFree_ = F;
        best_ = chosen_;
        UpdateThreshold();
        if ((p_.stopAtSmallest && bestFree_ <= p_.minCandSize) ||
            (bounds_.Bounded() && bestFree_ <= 0.0)) {
            finished_ = true;
        }
    }

    // Added up from the first candidate on, exactly as the set's size is added up.
    double SumInCandidateOrder() const {
        double total = 0.0;
        for (auto it = chosen_.rbegin(); it != chosen_.rend(); ++it) {
            total += p_.sizes[Index(*it)];
        }
        return total;
    }

    void UpdateThreshold() { threshold_ = bounds_.Threshold(bestFree_); }

    double Fraction(int t) const {
        double covered = std::ldexp(1.0, t - n_);
        for (int i : chosen_) {
            if (i - n_ < -60) {
                break;
            }
            covered += std::ldexp(1.0, i - n_);
        }
        return std::min(covered, 1.0);
    }

    static size_t Index(int i) { return static_cast<size_t>(i); }

    const SearchProblem& p_;
    ProgressGate& gate_;
    const int n_;
    const SumBounds bounds_;
    std::vector<int> chosen_;  // decreasing positions
    std::vector<double> sums_;
    std::vector<char> inChosen_;
    std::vector<int> owned_;  // per candidate: chosen candidates that lie below it
    std::vector<Frame> frames_;
    double bestFree_;
    double threshold_ = 0.0;
    std::vector<int> best_;
    bool finished_ = false;
};

}  // namespace

std::vector<int> ContainerSearch::Run(const SearchProblem& problem, ProgressGate& gate) {
    return DepthFirstSearch(problem, gate).Run();
}

}  // namespace tarvex
