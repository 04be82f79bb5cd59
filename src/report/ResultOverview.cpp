#include "report/ResultOverview.h"

#include <QHash>

#include "engine/TreeOperations.h"

namespace tarvex {

namespace {

using Children = std::vector<const clsEntity*>;

ResultOverview::Entry EntryOf(const clsEntity& e, int parent) {
    return {e.EntityName(), e.EntityType(), e.EntitySize(), parent};
}

// Appends a placed entity and, as the tree view shows them, the entities below it: through
// parents whose has-children flag is set. An explicit stack keeps deep trees off the call stack;
// every entity has one parent name, so none is reached twice, and only a chain of parents that
// runs in a circle through the placed entity, which a run refuses, could lead back to it: the
// walk ends after as many entities as the tree holds.
void AppendWithContents(const clsEntity& placed, const clsEntities& Ents,
                        const QHash<QString, Children>& children,
                        std::vector<ResultOverview::Entry>& entries) {
    entries.push_back(EntryOf(placed, -1));
    const EntityPtr inTree = Ents.Find(placed.EntityName());
    if (!inTree || inTree->EntityName() != placed.EntityName() || !inTree->HasChildren()) {
        return;
    }
    struct Frame {
        const Children* below;
        size_t next;
        int parent;
    };
    static const Children kNone;
    const auto childrenOf = [&children](const QString& name) -> const Children& {
        const auto it = children.constFind(name);
        return it == children.constEnd() ? kNone : it.value();
    };
    std::vector<Frame> stack{
        {&childrenOf(placed.EntityName()), 0, static_cast<int>(entries.size()) - 1}};
    const size_t end = entries.size() + static_cast<size_t>(Ents.Count());
    while (!stack.empty() && entries.size() < end) {
        Frame& top = stack.back();
        if (top.next == top.below->size()) {
            stack.pop_back();
            continue;
        }
        const clsEntity& e = *(*top.below)[top.next++];
        entries.push_back(EntryOf(e, top.parent));
        if (e.HasChildren()) {
            stack.push_back({&childrenOf(e.EntityName()), 0, static_cast<int>(entries.size()) - 1});
        }
    }
}

}  // namespace

ResultOverview ResultOverview::Build(const DistributionResult& result, const clsEntities& Ents) {
    const QHash<QString, Children> children = ChildrenByParentName(Ents);
    ResultOverview overview;
    for (const CntnrResult& r : result.ResultTable) {
        Container c{
            r.Cntnr->ContainerName(), r.Cntnr->ContainerCapacity(), r.UsedSize, r.FreeSize, {}};
        for (const EntityPtr& placed : r.CntnrEnts) {
            AppendWithContents(*placed, Ents, children, c.entries);
        }
        overview.containers.push_back(std::move(c));
    }
    for (const EntityPtr& e : result.Unsorted) {
        if (e->IsElement()) {
            overview.unsorted.push_back(EntryOf(*e, -1));
        }
    }
    overview.unsortedTotal = EntsSize(result.Unsorted, true);
    return overview;
}

}  // namespace tarvex
