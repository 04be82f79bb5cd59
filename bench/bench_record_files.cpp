// Saving and loading record files of 40,000 entities, in the orders that matter for the parent
// resolution: parents first, groups after their children, and a deep chain of later parents.

#include <benchmark/benchmark.h>

#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "model/RecordFilePair.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace {

using tarvex::clsEntities;
using tarvex::EntityPtr;

constexpr int kGroups = 200;
constexpr int kElementsPerGroup = 199;  // with the groups and the root, 40,001 entities

QString Name(const char* prefix, int i) {
    return prefix + QString::number(i);
}

// The root, then each group followed by its elements.
clsEntities ParentsFirst() {
    clsEntities ents;
    const EntityPtr root = ents.Add(tarvex::kRootType, true, nullptr, "Root", 0.0, "Root");
    for (int g = 0; g < kGroups; ++g) {
        const EntityPtr group =
            ents.Add(tarvex::kGroupType, true, root, Name("g", g), 0.0, Name("g", g));
        for (int e = 0; e < kElementsPerGroup; ++e) {
            const QString name = Name("e", g * kElementsPerGroup + e);
            ents.Add(tarvex::kElementType, false, group, name, 1.0, name);
        }
    }
    return ents;
}

// The same tree with every group moved behind all the elements, as repeated edits leave it.
clsEntities GroupsLast() {
    clsEntities ents = ParentsFirst();
    for (int g = 0; g < kGroups; ++g) {
        const tarvex::clsEntity group = *ents.Item(Name("g", g));
        ents.Remove(Name("g", g));
        ents.AddEnt(group);
    }
    return ents;
}

// Half the entities hang under the deepest member of a chain that the other half forms later in
// the file: every one of them is a later parent whose tree must be checked for a cycle.
clsEntities DeepChainLast() {
    constexpr int kHalf = 20000;
    clsEntities ents;
    const EntityPtr root = ents.Add(tarvex::kRootType, true, nullptr, "Root", 0.0, "Root");
    auto deepest = std::make_shared<tarvex::clsEntity>();
    deepest->SetEntityName(Name("c", kHalf - 1));
    for (int i = 0; i < kHalf; ++i) {
        ents.Add(tarvex::kElementType, false, deepest, Name("e", i), 1.0, Name("e", i));
    }
    EntityPtr parent = root;
    for (int i = 0; i < kHalf; ++i) {
        parent = ents.Add(tarvex::kGroupType, true, parent, Name("c", i), 0.0, Name("c", i));
    }
    return ents;
}

void Load(benchmark::State& state, const std::function<clsEntities()>& build) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ents.typ");
    build().SaveToFile(path);
    for (auto _ : state) {
        clsEntities ents;
        ents.LoadFromFile("Root", path);
        benchmark::DoNotOptimize(ents.Count());
    }
}

void BM_SaveEntities(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ents.typ");
    const clsEntities ents = ParentsFirst();
    for (auto _ : state) {
        ents.SaveToFile(path);
    }
}

void BM_LoadEntitiesParentsFirst(benchmark::State& state) {
    Load(state, ParentsFirst);
}
void BM_LoadEntitiesGroupsLast(benchmark::State& state) {
    Load(state, GroupsLast);
}
void BM_LoadEntitiesDeepChainLast(benchmark::State& state) {
    Load(state, DeepChainLast);
}

void BM_SaveAndLoadContainers(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cntnrs.typ");
    tarvex::clsContainers list;
    for (int i = 0; i < 1000; ++i) {
        list.Add(Name("Disc ", i), 700.0);
    }
    for (auto _ : state) {
        list.SaveToFile(path);
        list.LoadFromFile(path);
    }
}

// F2 on the tree of 40,001 and 1,000 containers: both files and, since every second save changes
// a container, both backups, all or none in one step.
void BM_SavePairWithBackups(benchmark::State& state) {
    QTemporaryDir dir;
    const tarvex::RecordFilePair pair(dir.filePath("cntnrs.typ"), dir.filePath("ents.typ"));
    const clsEntities ents = ParentsFirst();
    tarvex::clsContainers lists[2];
    for (int i = 0; i < 1000; ++i) {
        lists[0].Add(Name("Disc ", i), 700.0);
        lists[1].Add(Name("Disc ", i), i == 0 ? 800.0 : 700.0);
    }
    int turn = 0;
    for (auto _ : state) {
        pair.Save(lists[turn], ents);
        turn = 1 - turn;
    }
}

}  // namespace

BENCHMARK(BM_SavePairWithBackups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEntitiesParentsFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEntitiesGroupsLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEntitiesDeepChainLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAndLoadContainers)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
