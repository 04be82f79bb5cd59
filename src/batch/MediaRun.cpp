#include "batch/MediaRun.h"

#include <array>
#include <utility>

#include "engine/ProcessingOrder.h"

namespace tarvex {

namespace {

// The containers given and the media ones made so far, and the one run over them.
class MediaSteps {
public:
    MediaSteps(const clsContainers& given, const MediaRun::Medium& medium)
        : given_(given.begin(), given.end()), medium_(medium) {}

    // The n-th media container, made when first asked for.
    ContainerPtr Medium(int n) {
        while (media_.Count() < n) {
            media_.Add(MediaRun::ContainerName(medium_.name, media_.Count() + 1), medium_.capacity);
        }
        return media_.Item(n);
    }

    // The containers with k media ones, in processing order. The count goes up by one at a time
    // and is asked for twice, and the last count once more at the end, so the orders of the two
    // latest counts are kept.
    const std::vector<ContainerPtr>& Ordered(int k) {
        for (const Order& order : orders_) {
            if (order.k == k) {
                return order.containers;
            }
        }
        std::vector<ContainerPtr> list = given_;
        for (int i = 1; i <= k; ++i) {
            list.push_back(Medium(i));
        }
        std::vector<double> capacities;
        capacities.reserve(list.size());
        for (const ContainerPtr& c : list) {
            capacities.push_back(c->ContainerCapacity());
        }
        Order& order = orders_[older_];
        older_ = 1 - older_;
        order.k = k;
        order.containers.clear();
        for (int i : ProcessingOrder::Of(capacities)) {
            order.containers.push_back(list[static_cast<size_t>(i)]);
        }
        return order.containers;
    }

    // Brings the run to the containers with k media ones: the containers it filled as they come
    // in that processing order stay, the others are taken back, and the rest is filled, up to
    // `last` when that is given. False when the callback asked to stop.
    bool Sync(DistributionRun& run, int k, const ContainerPtr& last = nullptr) {
        const std::vector<ContainerPtr>& ordered = Ordered(k);
        if (!run.SetLargestCapacity(ordered.front()->ContainerCapacity())) {
            return false;
        }
        int kept = 0;
        while (kept < run.Steps() && kept < std::ssize(ordered) &&
               run.Step(kept).Cntnr == ordered[static_cast<size_t>(kept)]) {
            ++kept;
        }
        run.RollBack(kept);
        const int count = static_cast<int>(ordered.size());
        for (int j = run.Steps(); j < count; ++j) {
            const ContainerPtr& next = ordered[static_cast<size_t>(j)];
            if (!run.Fill(next, j + 1, count)) {
                return false;
            }
            if (next == last) {
                break;
            }
        }
        return true;
    }

private:
    struct Order {
        int k = -1;
        std::vector<ContainerPtr> containers;
    };

    std::vector<ContainerPtr> given_;
    MediaRun::Medium medium_;
    clsContainers media_;
    std::array<Order, 2> orders_;
    int older_ = 0;  // the entry of orders_ to be replaced next
};

}  // namespace

std::optional<DistributionResult> MediaRun::Run(const clsContainers& given,
                                                const std::optional<Medium>& medium,
                                                const clsEntities& tree, SortMethod method,
                                                const QString& rootName,
                                                const ProgressCallback& progress) {
    if (!medium) {
        return DistributionRun::Run(given, tree, method, rootName, progress,
                                    DistributionRun::kNoLimit, DistributionRun::Records::Shared);
    }
    MediaSteps steps(given, *medium);
    int k = given.IsEmpty() ? 1 : 0;
    const std::vector<ContainerPtr> first = steps.Ordered(k);
    std::optional<DistributionRun> run = DistributionRun::Begin(
        tree, method, rootName,
        {progress,
         DistributionRun::kNoLimit,
         {1, static_cast<int>(first.size()), first.front()->ContainerName(), 0.0},
         DistributionRun::kShortestPrefix,
         DistributionRun::Records::Shared});
    if (!run || !steps.Sync(*run, k)) {
        return std::nullopt;
    }
    while (run->Remaining() > 0) {
        // One more medium container, filled as far as itself: empty, it ends the count.
        if (!steps.Sync(*run, k + 1, steps.Medium(k + 1))) {
            return std::nullopt;
        }
        if (run->Step(run->Steps() - 1).CntnrEnts.IsEmpty()) {
            if (!steps.Sync(*run, k)) {
                return std::nullopt;
            }
            break;
        }
        if (!steps.Sync(*run, k + 1)) {
            return std::nullopt;
        }
        ++k;
    }
    return run->TakeResult();
}

QString MediaRun::ContainerName(const QString& medium, int n) {
    return medium + u' ' + QString::number(n);
}

}  // namespace tarvex
