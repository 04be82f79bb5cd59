#include "engine/DistributionRun.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/CandidateForest.h"
#include "engine/CandidatePool.h"
#include "engine/ProcessingOrder.h"
#include "engine/TreeOperations.h"
#include "search/ContainerSearch.h"
#include "search/ProgressGate.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

// The containers in processing order, each with an empty record.
std::vector<CntnrResult> AddCntnrsInRes(const clsContainers& Cntnrs) {
    std::vector<double> capacities;
    for (const ContainerPtr& c : Cntnrs) {
        capacities.push_back(c->ContainerCapacity());
    }
    std::vector<CntnrResult> table;
    for (int i : ProcessingOrder::Of(capacities)) {
        table.push_back({Cntnrs.Item(i + 1), {}, 0.0, 0.0});
    }
    return table;
}

// The smallest candidate in list order among the remaining ones; the first of equal ones.
size_t SmallestOf(const std::vector<double>& sizes, const std::vector<char>& taken) {
    size_t smallest = sizes.size();
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (taken[i] == 0 && (smallest == sizes.size() || sizes[i] < sizes[smallest])) {
            smallest = i;
        }
    }
    return smallest;
}

// How many of the smallest candidates fit together into the largest container. Taking them in
// a stable ascending order is the same as picking the first smallest one again and again, except
// when a size is not a number, which no order ranks; then they are picked one by one.
int32_t ComputeMaxKol(const std::vector<double>& sizes, double largestCapacity) {
    std::vector<size_t> order(sizes.size());
    const bool ordered =
        std::none_of(sizes.begin(), sizes.end(), [](double s) { return std::isnan(s); });
    if (ordered) {
        std::iota(order.begin(), order.end(), size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&sizes](size_t a, size_t b) { return sizes[a] < sizes[b]; });
    } else {
        std::vector<char> taken(sizes.size(), 0);
        for (size_t& next : order) {
            next = SmallestOf(sizes, taken);
            taken[next] = 1;
        }
    }
    int32_t maxKol = 0;
    double picked = 0.0;
    for (size_t i : order) {
        picked += sizes[i];
        if (largestCapacity - picked < 0) {
            break;
        }
        ++maxKol;
    }
    return maxKol;
}

double MinCandSizeOf(const std::vector<double>& sizes) {
    double smallest = sizes.empty() ? 0.0 : sizes.front();
    for (double s : sizes) {
        if (s <= smallest) {
            smallest = s;
        }
    }
    return smallest;
}

std::vector<double> SizesAt(const CandidatePool& pool, const std::vector<int>& positions) {
    std::vector<double> sizes;
    sizes.reserve(positions.size());
    for (int p : positions) {
        sizes.push_back(pool.Entity(p)->EntitySize());
    }
    return sizes;
}

void FillContainer(CntnrResult& record, CandidatePool& pool, const CandidateForest& forest,
                   int32_t maxKol, SortMethod method, ProgressGate& gate) {
    const std::vector<int> positions = pool.Remaining();
    SearchProblem problem;
    problem.sizes = SizesAt(pool, positions);
    forest.Describe(positions, pool.Alive(), problem);
    problem.capacity = record.Cntnr->ContainerCapacity();
    problem.maxKol = maxKol;
    switch (method) {
        case SortMethod::LeastFree:
            problem.stopAtSmallest = false;
            break;
        case SortMethod::StopAtSmallest:
            problem.stopAtSmallest = true;
            break;
    }
    problem.minCandSize = MinCandSizeOf(problem.sizes);

    const SearchAnswer winner = ContainerSearch::Run(problem, gate);
    std::vector<int> placed;
    for (int i : winner.members) {
        placed.push_back(positions[static_cast<size_t>(i)]);
        record.CntnrEnts.AddEnt(*pool.Entity(placed.back()));
    }
    gate.SetShare(1.0);
    gate.Report();
    record.UsedSize = EntsSize(record.CntnrEnts);
    record.FreeSize = problem.capacity - record.UsedSize;
    pool.Withdraw(placed);
}

// The search knows the containers by number; the caller hears their names as well. Without a
// callback the gate gets none either, so that it never looks at the clock.
SearchProgressCallback Named(const ProgressCallback& progress,
                             const std::vector<CntnrResult>& table) {
    if (!progress) {
        return {};
    }
    return [&progress, &table](const SearchProgress& p) {
        const auto at = static_cast<size_t>(p.container - 1);
        return progress({p.container, p.containerCount,
                         at < table.size() ? table[at].Cntnr->ContainerName() : QString(),
                         p.fraction});
    };
}

DistributionResult Distribute(const clsContainers& Cntnrs, const clsEntities& Ents,
                              SortMethod method, const QString& RootName,
                              const ProgressCallback& progress, int candidateLimit) {
    CandidateForest::RefuseCycles(Ents);
    CandidatePool pool(Ents, RootName);
    if (pool.InitialCount() > candidateLimit) {
        throw TarvexError(str::TooManyCandidates,
                          {NumberText::Format(static_cast<double>(pool.InitialCount()))});
    }
    const CandidateForest forest(Ents, pool.Entities());
    DistributionResult result;
    result.ResultTable = AddCntnrsInRes(Cntnrs);
    ProgressGate gate(Named(progress, result.ResultTable));
    const int32_t maxKol = ComputeMaxKol(SizesAt(pool, pool.Remaining()),
                                         result.ResultTable.front().Cntnr->ContainerCapacity());
    const int count = static_cast<int>(result.ResultTable.size());
    for (int i = 0; i < count; ++i) {
        CntnrResult& record = result.ResultTable[static_cast<size_t>(i)];
        record.CntnrEnts = clsEntities(Ents.Rule());
        gate.StartContainer(i + 1, count);
        FillContainer(record, pool, forest, maxKol, method, gate);
    }
    result.Unsorted = pool.RemainingEntities();
    return result;
}

}  // namespace

std::optional<DistributionResult> DistributionRun::Run(const clsContainers& Cntnrs,
                                                       const clsEntities& Ents, SortMethod method,
                                                       const QString& RootName,
                                                       const ProgressCallback& progress,
                                                       int candidateLimit) {
    if (Cntnrs.IsEmpty()) {
        throw TarvexError(str::NoContainers);
    }
    if (Ents.Count() <= 1) {
        throw TarvexError(str::NoEntities);
    }
    try {
        return Distribute(Cntnrs, Ents, method, RootName, progress, candidateLimit);
    } catch (const RunCancelled&) {
        return std::nullopt;
    } catch (const TarvexError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw TarvexError(str::RunFailed, {QStringLiteral("not enough memory")});
    } catch (const std::exception& e) {
        throw TarvexError(str::RunFailed, {QString::fromLocal8Bit(e.what())});
    }
}

}  // namespace tarvex
