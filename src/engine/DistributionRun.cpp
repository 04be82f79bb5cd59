/*
 * Distributes the candidates of an entity tree over containers, one container after another, and
 * keeps enough history to go back. Begin lays the candidates out once in a State; each Fill asks
 * the search for the winning positions, records them and withdraws them from the shared pool, so a
 * later container chooses only among what is left. Each step keeps the pool mark from before its
 * withdrawal, which RollBack uses to undo steps from the last one backwards. A cancel travels as
 * an exception and leaves as false or an empty optional. TakeResult drops the search's state and
 * ends the run.
 */
#include "engine/DistributionRun.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/CandidateForest.h"
#include "engine/CandidatePool.h"
#include "engine/ContainerFill.h"
#include "engine/ProcessingOrder.h"
#include "engine/SmallestFirst.h"
#include "engine/TreeMembers.h"
#include "engine/TreeOperations.h"
#include "search/ProgressGate.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

// Runs a part of the run, with its failures in the run's terms: false when it was cancelled.
template <typename Part>
bool Guarded(Part part) {
    try {
        part();
        return true;
    } catch (const RunCancelled&) {
        return false;
    } catch (const TarvexError&) {
        // Passes unchanged and so keeps its own message, ahead of the general handler below, which
        // wraps what it catches as RunFailed.
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too, so its handler has to come before the general one to
        // give its own text.
        throw TarvexError(str::RunFailed, {QStringLiteral("not enough memory")});
    } catch (const std::exception& e) {
        throw TarvexError(str::RunFailed, {QString::fromLocal8Bit(e.what())});
    }
}

// Passes the pool's entities through, so that the check can sit in State's initializer list and
// refuse before the forest is built. A count equal to the limit is accepted: with a limit of
// 32767, 32767 candidates pass and 32768 throw.
const CandidateList& WithinLimit(const CandidatePool& pool, int candidateLimit) {
    if (pool.InitialCount() > candidateLimit) {
        throw TarvexError(str::TooManyCandidates,
                          {NumberText::Format(static_cast<double>(pool.InitialCount()))});
    }
    return pool.Entities();
}

// Hands the members on only once the cycle check has returned, so State's pool is not built before
// it.
const clsEntities& WithoutCycles(const TreeMembers& members, ProgressGate& gate) {
    CandidateForest::RefuseCycles(members, gate);
    return members.Members();
}

}  // namespace

// The members are initialized in the order they are declared, and the constructor relies on it:
// progress before the gate that wraps it, the tree's members before the pool, and both before the
// forest and the fill. The gate's callback captures this, so a State must stay at one address;
// holding it by unique_ptr lets a DistributionRun move without moving it.
struct DistributionRun::State {
    struct Filled {
        CntnrResult record;
        std::vector<int> placed;
        size_t mark;  // of the pool, before this container withdrew its winners
    };

    // The comma expression below starts the first container on the gate before the tree's members
    // are laid out, so the gate already has the container's numbers during that work.
    State(const clsEntities& Ents, SortMethod runMethod, const QString& RootName, Options& options)
        : progress(std::move(options.progress)),
          shown(options.laidOut.containerName),
          gate(Named()),
          method(runMethod),
          rule(Ents.Rule()),
          records(options.records),
          members(std::in_place,
                  (gate.StartContainer(options.laidOut.container, options.laidOut.containerCount),
                   Ents),
                  gate),
          pool(WithoutCycles(*members, gate), RootName, gate),
          forest(std::in_place, *members, WithinLimit(pool, options.candidateLimit),
                 pool.RootIndex(), gate),
          fill(std::in_place, pool, *forest, gate, options.shortestPrefix) {}

    // What only the filling needs, let go of before the unsorted entities are collected at the
    // end: for a tree of a million candidates that is most of the run's state.
    void ReleaseSearch() {
        // Taken down in the reverse of the order they were built, as the fill was given the forest
        // and the forest the members. Swapping with an empty vector releases the order's memory,
        // which clear would keep.
        fill.reset();
        forest.reset();
        members.reset();
        std::vector<uint32_t>().swap(smallestFirst);
    }

    // The search knows the containers by number; the caller hears their names as well. Without
    // a callback the gate gets none either, so that it never looks at the clock.
    SearchProgressCallback Named() {
        if (!progress) {
            return {};
        }
        // The name is read at each call, so it follows the container Fill has set without the
        // callback being rebuilt.
        return [this](const SearchProgress& p) {
            return progress({p.container, p.containerCount, shown, p.fraction});
        };
    }

    ProgressCallback progress;
    QString shown;  // the name of the container being filled
    ProgressGate gate;
    SortMethod method;
    KeyRule rule;
    Records records;
    // Only the pool is left once the search was released.
    std::optional<TreeMembers> members;
    CandidatePool pool;
    std::optional<CandidateForest> forest;
    std::optional<ContainerFill> fill;
    std::vector<uint32_t> smallestFirst;  // made when MaxKol is first wanted
    // Empty until SetMaxKol has run, which is how Fill knows to take the limit from its own
    // container.
    std::optional<double> largest;
    int32_t maxKol = 0;
    std::vector<Filled> steps;
};

DistributionRun::DistributionRun(std::unique_ptr<State> state) : state_(std::move(state)) {}
DistributionRun::DistributionRun(DistributionRun&&) noexcept = default;
DistributionRun& DistributionRun::operator=(DistributionRun&&) noexcept = default;
DistributionRun::~DistributionRun() = default;

std::optional<DistributionRun> DistributionRun::Begin(const clsEntities& Ents, SortMethod method,
                                                      const QString& RootName, Options options) {
    // The root is counted among the entities but is no candidate, so a count of 1 leaves nothing
    // to distribute.
    if (Ents.Count() <= 1) {
        throw TarvexError(str::NoEntities);
    }
    std::unique_ptr<State> state;
    if (!Guarded([&] { state = std::make_unique<State>(Ents, method, RootName, options); })) {
        return std::nullopt;
    }
    return DistributionRun(std::move(state));
}

bool DistributionRun::SetLargestCapacity(double capacity) {
    return Guarded([&] { SetMaxKol(capacity); });
}

void DistributionRun::SetMaxKol(double largestCapacity) {
    State& s = *state_;
    // NaN does not equal itself, so it is matched apart; otherwise setting NaN again would count
    // as a change and take back the filled containers.
    if (s.largest && (*s.largest == largestCapacity ||
                      (std::isnan(*s.largest) && std::isnan(largestCapacity)))) {
        return;
    }
    const std::vector<double>& sizes = s.pool.Sizes();
    // Where every candidate fits, so do the smallest of them, however many: the order is made
    // only when a later capacity needs it.
    const bool allFit = s.smallestFirst.empty() && SmallestFirst::AllFit(sizes, largestCapacity);
    // The sort is given the gate and may be cancelled, so it comes before the rollback: the filled
    // steps and the old limit then stay as they were.
    if (s.smallestFirst.empty() && !allFit) {
        s.smallestFirst = SmallestFirst::Order(sizes, s.gate);
    }
    RollBack(0);
    s.largest = largestCapacity;
    // With 5 sizes that all fit, maxKol is 5 and no order is needed. Once an order exists allFit
    // stays false, and Count answers for every later capacity.
    s.maxKol = allFit ? static_cast<int32_t>(sizes.size())
                      : SmallestFirst::Count(sizes, s.smallestFirst, largestCapacity);
}

bool DistributionRun::Fill(const ContainerPtr& container, int number, int count) {
    State& s = *state_;
    const double capacity = container->ContainerCapacity();
    // Marks the pool before this container withdraws anything. SetMaxKol below rolls back to the
    // start, but it is called only while no capacity is set, when there are no steps yet, so the
    // mark stays good.
    const size_t mark = s.pool.Mark();
    CntnrResult record{container, clsEntities(s.rule), 0.0, capacity};
    std::vector<int> placed;
    const bool filled = Guarded([&] {
        try {
            // Set before the gate starts the container, so that progress reported from here on
            // carries the new name.
            s.shown = container->ContainerName();
            s.gate.StartContainer(number, count);
            // The first container in processing order is the largest.
            if (!s.largest) {
                SetMaxKol(capacity);
            }
            placed = s.fill->Winner(capacity, s.maxKol, s.method);
            for (int p : placed) {
                s.gate.Tick();
                if (s.records == Records::Shared) {
                    record.CntnrEnts.AppendShared(s.pool.Entity(p));
                } else {
                    record.CntnrEnts.AddEnt(*s.pool.Entity(p));
                }
            }
            // Both sizes come from the finished record: with capacity 10 and entities of 7 in all,
            // FreeSize becomes 3.
            record.UsedSize = EntsSize(record.CntnrEnts);
            record.FreeSize = capacity - record.UsedSize;
            s.pool.Withdraw(placed, *s.forest);
            s.gate.SetShare(1.0);
            s.gate.Report();
        } catch (...) {
            // Undoes a withdrawal that was already made or begun, then lets Guarded turn a cancel
            // into false and a failure into a TarvexError.
            s.pool.RestoreTo(mark);
            throw;
        }
    });
    if (filled) {
        s.steps.push_back({std::move(record), std::move(placed), mark});
    }
    return filled;
}

int DistributionRun::Steps() const {
    return static_cast<int>(state_->steps.size());
}

// The step counts from 0 and must be below Steps(), as nothing checks it. The reference lasts only
// until the next Fill or RollBack, which may move or destroy the records.
const CntnrResult& DistributionRun::Step(int step) const {
    return state_->steps[static_cast<size_t>(step)].record;
}

const std::vector<int>& DistributionRun::PlacedPositions(int step) const {
    return state_->steps[static_cast<size_t>(step)].placed;
}

void DistributionRun::RollBack(int steps) {
    State& s = *state_;
    // Goes from the latest step back, as each mark describes the pool just before its own step.
    // After 5 fills, RollBack(2) undoes the fifth, fourth and third; a number at or above Steps()
    // changes nothing.
    while (std::ssize(s.steps) > steps) {
        s.pool.RestoreTo(s.steps.back().mark);
        s.steps.pop_back();
    }
}

int DistributionRun::Remaining() const {
    return state_->pool.Count();
}

std::vector<int> DistributionRun::RemainingPositions() const {
    return state_->pool.Remaining();
}

DistributionResult DistributionRun::Result() const {
    DistributionResult result;
    for (const State::Filled& f : state_->steps) {
        const CntnrResult& r = f.record;
        clsEntities ents(state_->rule);
        // The new list follows the run's record mode, so a shared run does not copy its entities
        // here either.
        if (state_->records == Records::Shared) {
            for (const EntityPtr& e : r.CntnrEnts) {
                ents.AppendShared(e);
            }
        } else {
            ents = r.CntnrEnts.Copy();
        }
        result.ResultTable.push_back({r.Cntnr, std::move(ents), r.UsedSize, r.FreeSize});
        result.PlacedPositions.push_back(f.placed);
    }
    // A gate of its own, as this asks nothing of the callback.
    ProgressGate quiet({});
    result.Unsorted = state_->pool.RemainingEntities(quiet, state_->records == Records::Shared);
    result.UnsortedPositions = state_->pool.Remaining();
    return result;
}

std::optional<DistributionResult> DistributionRun::TakeResult() {
    State& s = *state_;
    DistributionResult result;
    const bool shared = s.records == Records::Shared;
    // The run ends here either way, so nothing but the pool is needed any more.
    s.ReleaseSearch();
    // The search is already released, so a cancel here cannot be followed by another Fill.
    if (!Guarded([&] { result.Unsorted = s.pool.RemainingEntities(s.gate, shared); })) {
        return std::nullopt;
    }
    for (State::Filled& f : s.steps) {
        result.ResultTable.push_back(std::move(f.record));
        result.PlacedPositions.push_back(std::move(f.placed));
    }
    result.UnsortedPositions = s.pool.Remaining();
    // Comes after the last read of the pool; from here on the other methods have no state to work
    // on.
    state_.reset();
    return result;
}

std::optional<DistributionResult> DistributionRun::Run(const clsContainers& Cntnrs,
                                                       const clsEntities& Ents, SortMethod method,
                                                       const QString& RootName,
                                                       const ProgressCallback& progress,
                                                       int candidateLimit, Records records) {
    if (Cntnrs.IsEmpty()) {
        throw TarvexError(str::NoContainers);
    }
    std::vector<double> capacities;
    for (const ContainerPtr& c : Cntnrs) {
        capacities.push_back(c->ContainerCapacity());
    }
    const std::vector<int> order = ProcessingOrder::Of(capacities);
    const int count = static_cast<int>(order.size());
    // The order holds indexes from 0 while Item counts from 1, hence the + 1. Capacities 5, 20, 10
    // give the order 1, 2, 0, so Item(2) is filled first, then Item(3) and Item(1).
    const ContainerPtr& largest = Cntnrs.Item(order.front() + 1);
    std::optional<DistributionRun> run = Begin(Ents, method, RootName,
                                               {progress,
                                                candidateLimit,
                                                {1, count, largest->ContainerName(), 0.0},
                                                kShortestPrefix,
                                                records});
    if (!run) {
        return std::nullopt;
    }
    // Fixes maxKol before the loop, so the first Fill finds it set.
    if (!run->SetLargestCapacity(largest->ContainerCapacity())) {
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        if (!run->Fill(Cntnrs.Item(order[static_cast<size_t>(i)] + 1), i + 1, count)) {
            return std::nullopt;
        }
    }
    return run->TakeResult();
}

}  // namespace tarvex
