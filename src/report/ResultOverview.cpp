#include "report/ResultOverview.h"

#include "engine/TreeOperations.h"
#include "model/TreeIndex.h"

namespace tarvex {

namespace {

ResultOverview::Entry EntryOf(const clsEntity& e, int parent) {
    return {e.EntityName(), e.EntityType(), e.EntitySize(), parent};
}

// Appends a placed entity and, as the tree view shows them, the entities below it: through
// parents whose has-children flag is set. Every entity has one parent name, so none is reached
// twice, and only a chain of parents that runs in a circle through the placed entity, which a run
// refuses, could lead back to it: the walk ends after as many entities as the tree holds.
void AppendWithContents(const clsEntity& placed, const clsEntities& Ents, const TreeIndex& index,
                        std::vector<ResultOverview::Entry>& entries) {
    entries.push_back(EntryOf(placed, -1));
    const EntityPtr inTree = Ents.Find(placed.EntityName());
    if (!inTree || inTree->EntityName() != placed.EntityName() || !inTree->HasChildren()) {
        return;
    }
    // The entry each depth's entities lie below.
    std::vector<int> parentAt{static_cast<int>(entries.size()) - 1};
    const size_t end = entries.size() + static_cast<size_t>(Ents.Count());
    index.Walk(placed.EntityName(), [&](int member, int depth) {
        if (entries.size() >= end) {
            return TreeIndex::Step::Stop;
        }
        const clsEntity& e = index.Member(member);
        entries.push_back(EntryOf(e, parentAt[static_cast<size_t>(depth)]));
        if (!e.HasChildren()) {
            return TreeIndex::Step::Over;
        }
        parentAt.resize(static_cast<size_t>(depth) + 2);
        parentAt.back() = static_cast<int>(entries.size()) - 1;
        return TreeIndex::Step::Into;
    });
}

}  // namespace

ResultOverview ResultOverview::Build(const DistributionResult& result, const clsEntities& Ents) {
    const TreeIndex index(Ents);
    ResultOverview overview;
    for (const CntnrResult& r : result.ResultTable) {
        Container c{
            r.Cntnr->ContainerName(), r.Cntnr->ContainerCapacity(), r.UsedSize, r.FreeSize, {}};
        for (const EntityPtr& placed : r.CntnrEnts) {
            AppendWithContents(*placed, Ents, index, c.entries);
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
