#include "batch/MediaRun.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <utility>

#include "engine/ProcessingOrder.h"

namespace tarvex {

namespace {

// Whether a run of one container over the candidates that earlier containers left chooses what
// the whole run chooses for it. The whole run skips combinations of more members than fit its
// largest container and relates entities through the children flags: neither changes a choice
// when no size is negative or not a number and every parent is flagged.
bool StepwiseRunIsExact(const clsEntities& tree) {
    QSet<const clsEntity*> parents;
    for (const EntityPtr& e : tree) {
        if (!(e->EntitySize() >= 0.0) || std::isinf(e->EntitySize())) {
            return false;
        }
        if (e->ParEnt()) {
            parents.insert(e->ParEnt().get());
        }
    }
    for (const EntityPtr& e : tree) {
        if (e->EntityType() != kRootType && parents.contains(e.get()) && !e->HasChildren()) {
            return false;
        }
    }
    return true;
}

// The candidates left by a run, as a tree of their own under a new root: each keeps its nearest
// ancestor among them as its parent. A candidate's descendants are always left with it, so the
// relations among the candidates stay those of the whole tree.
clsEntities TreeOfLeft(const clsEntities& left, const QString& rootName) {
    clsEntities tree(left.Rule());
    const EntityPtr root = tree.Add(kRootType, true, nullptr, rootName, 0.0, rootName);
    // Parents are set once all are made: a record file may hold a group after its children.
    QHash<QString, EntityPtr> byName;
    for (const EntityPtr& e : left) {
        byName.insert(e->EntityName(), tree.Add(e->EntityType(), e->HasChildren(), root,
                                                e->EntityName(), e->EntitySize(), e->EntityName()));
    }
    for (const EntityPtr& e : left) {
        for (EntityPtr p = e->ParEnt(); p; p = p->ParEnt()) {
            if (const EntityPtr found = byName.value(p->EntityName()); found) {
                byName.value(e->EntityName())->SetParEnt(found);
                break;
            }
        }
    }
    return tree;
}

// Copies of the tree's own entities of the same names, so that the result is that of a run over
// the tree itself.
clsEntities InTree(const clsEntities& set, const clsEntities& tree) {
    clsEntities copies(tree.Rule());
    for (const EntityPtr& e : set) {
        copies.AddEnt(*tree.Item(e->EntityName()));
    }
    return copies;
}

// The containers filled one at a time; the steps that a longer list of containers shares with the
// one before are kept.
class StepRun {
public:
    StepRun(const clsEntities& tree, SortMethod method, const QString& rootName,
            const ProgressCallback& progress)
        : tree_(tree), method_(method), rootName_(rootName), progress_(progress) {}

    std::optional<DistributionResult> For(const std::vector<ContainerPtr>& containers) {
        std::vector<double> capacities;
        for (const ContainerPtr& c : containers) {
            capacities.push_back(c->ContainerCapacity());
        }
        const std::vector<int> order = ProcessingOrder::Of(capacities);
        size_t kept = 0;
        while (kept < steps_.size() && kept < order.size() &&
               steps_[kept].container == containers[static_cast<size_t>(order[kept])]) {
            ++kept;
        }
        if (kept > 0 && !steps_[kept - 1].left) {
            kept = 0;
        }
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(kept), steps_.end());
        for (size_t j = kept; j < order.size(); ++j) {
            if (!Fill(containers[static_cast<size_t>(order[j])], j, order.size())) {
                return std::nullopt;
            }
        }
        // Only the state after the shared steps is asked for again.
        for (size_t j = 0; j + 1 < kept; ++j) {
            steps_[j].left.reset();
        }
        return Result();
    }

private:
    struct Step {
        ContainerPtr container;
        CntnrResult record;
        std::optional<clsEntities> left;  // the candidates after this step
    };

    bool Fill(const ContainerPtr& container, size_t index, size_t count) {
        clsContainers one;
        one.Add(container->ContainerName(), container->ContainerCapacity());
        const ProgressCallback progress = [this, index, count](const RunProgress& p) {
            RunProgress shown = p;
            shown.container = static_cast<int>(index) + 1;
            shown.containerCount = static_cast<int>(count);
            return !progress_ || progress_(shown);
        };
        std::optional<DistributionResult> r;
        if (index == 0) {
            r = DistributionRun::Run(one, tree_, method_, rootName_, progress,
                                     DistributionRun::kNoLimit);
        } else {
            const clsEntities tree = TreeOfLeft(*steps_[index - 1].left, rootName_);
            r = tree.Count() <= 1 ? Empty(one)
                                  : DistributionRun::Run(one, tree, method_, rootName_, progress,
                                                         DistributionRun::kNoLimit);
        }
        if (!r) {
            return false;
        }
        Step step{container, std::move(r->ResultTable.front()), std::move(r->Unsorted)};
        step.record.Cntnr = container;
        step.record.CntnrEnts = InTree(step.record.CntnrEnts, tree_);
        steps_.push_back(std::move(step));
        return true;
    }

    // Nothing left to place: the container stays empty, as in the whole run.
    DistributionResult Empty(const clsContainers& one) const {
        DistributionResult r;
        r.ResultTable.push_back(
            {one.Item(1), clsEntities(tree_.Rule()), 0.0, one.Item(1)->ContainerCapacity()});
        r.Unsorted = clsEntities(tree_.Rule());
        return r;
    }

    DistributionResult Result() const {
        DistributionResult result;
        for (const Step& s : steps_) {
            result.ResultTable.push_back(
                {s.container, s.record.CntnrEnts.Copy(), s.record.UsedSize, s.record.FreeSize});
        }
        result.Unsorted = InTree(*steps_.back().left, tree_);
        return result;
    }

    const clsEntities& tree_;
    SortMethod method_;
    QString rootName_;
    const ProgressCallback& progress_;
    std::vector<Step> steps_;
};

// Where the container at position `index` of the list comes in processing order.
size_t PlaceInOrder(const std::vector<ContainerPtr>& containers, size_t index) {
    std::vector<double> capacities;
    for (const ContainerPtr& c : containers) {
        capacities.push_back(c->ContainerCapacity());
    }
    const std::vector<int> order = ProcessingOrder::Of(capacities);
    size_t place = 0;
    while (static_cast<size_t>(order[place]) != index) {
        ++place;
    }
    return place;
}

}  // namespace

std::optional<DistributionResult> MediaRun::Run(const clsContainers& given,
                                                const std::optional<Medium>& medium,
                                                const clsEntities& tree, SortMethod method,
                                                const QString& rootName,
                                                const ProgressCallback& progress) {
    if (!medium) {
        return DistributionRun::Run(given, tree, method, rootName, progress,
                                    DistributionRun::kNoLimit);
    }
    clsContainers media;
    const auto listFor = [&given, &media, &medium](int k) {
        while (media.Count() < k) {
            media.Add(ContainerName(medium->name, media.Count() + 1), medium->capacity);
        }
        std::vector<ContainerPtr> list(given.begin(), given.end());
        for (int i = 1; i <= k; ++i) {
            list.push_back(media.Item(i));
        }
        return list;
    };
    const bool stepwise = StepwiseRunIsExact(tree);
    StepRun steps(tree, method, rootName, progress);
    const auto resultFor = [&](int k) -> std::optional<DistributionResult> {
        const std::vector<ContainerPtr> list = listFor(k);
        if (stepwise) {
            return steps.For(list);
        }
        clsContainers all;
        for (const ContainerPtr& c : list) {
            all.Add(c->ContainerName(), c->ContainerCapacity());
        }
        return DistributionRun::Run(all, tree, method, rootName, progress,
                                    DistributionRun::kNoLimit);
    };
    int k = given.IsEmpty() ? 1 : 0;
    std::optional<DistributionResult> current = resultFor(k);
    while (current && !current->Unsorted.IsEmpty()) {
        std::optional<DistributionResult> next = resultFor(k + 1);
        if (!next) {
            return std::nullopt;
        }
        const size_t added = static_cast<size_t>(given.Count() + k);
        if (next->ResultTable[PlaceInOrder(listFor(k + 1), added)].CntnrEnts.IsEmpty()) {
            break;
        }
        current = std::move(next);
        ++k;
    }
    return current;
}

QString MediaRun::ContainerName(const QString& medium, int n) {
    return medium + u' ' + QString::number(n);
}

}  // namespace tarvex
