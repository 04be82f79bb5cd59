// The batch command on a tree past the candidate limit of the window, from record files:
//   12_Batch1M  1,000,000 files in 100,000 folders (the scan's order, log-normal sizes, sigma 2,
//               a total of three times the containers'), 20 containers of 25e9, sort method 2.
// Each seed's record files are made by a process of their own, then the command runs in another,
// from loading the files to writing the report; see support/SeedFamily.h for the counters and
// support/BenchLimits.h for the environment variables.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "support/BatchRun.h"
#include "support/BenchInstances.h"
#include "support/IsolatedRun.h"
#include "support/ProcessMemory.h"
#include "support/SeedFamily.h"

namespace {

using tarvex::bench::IsolatedRun;
using tarvex::bench::RunReport;

constexpr double kMakingSeconds = 600.0;

// Made by the benchmark process before any child, so that it is removed at its end.
std::unique_ptr<QTemporaryDir> workDir;

tarvex::bench::DirectoryShape MillionFiles() {
    tarvex::bench::DirectoryShape shape;
    shape.files = 1000000;
    shape.folders = 100000;
    shape.sigma = 2.0;
    shape.total = 3 * 20 * 25e9;
    shape.order = tarvex::bench::CandidateOrder::ScanLevel;
    shape.capacities.assign(20, 25e9);
    return shape;
}

RunReport MakeFiles(const tarvex::bench::DirectoryShape& shape, uint64_t seed,
                    const QString& entities, const QString& containers) {
    const tarvex::bench::Instance inst = tarvex::bench::DirectoryTree(shape, seed);
    inst.tree.SaveToFile(entities);
    inst.containers.SaveToFile(containers);
    RunReport made;
    made.outcome = RunReport::Outcome::Finished;
    return made;
}

RunReport RunSeed(uint64_t seed, tarvex::SortMethod method, double limit) {
    const QString dir = workDir->path();
    const QString entities = workDir->filePath(QStringLiteral("ents.typ"));
    const QString containers = workDir->filePath(QStringLiteral("cntnrs.typ"));
    RunReport made = IsolatedRun::Run(
        [&] { return MakeFiles(MillionFiles(), seed, entities, containers); }, kMakingSeconds);
    if (made.outcome != RunReport::Outcome::Finished) {
        made.outcome = RunReport::Outcome::Failed;
        made.message = "the record files were not made: " + made.message;
        return made;
    }
    tarvex::bench::ProcessMemory::ResetPeak();
    RunReport report = tarvex::bench::BatchRun::Measure(dir, entities, containers, method, limit);
    QFile::remove(entities);
    return report;
}

void RegisterAll() {
    tarvex::bench::SeedFamily family;
    family.run = [](uint64_t seed, double limit) {
        return RunSeed(seed, tarvex::SortMethod::StopAtSmallest, limit);
    };
    family.seeds = 5;
    family.targetSeconds = 300.0;
    family.targetMB = 4096.0;
    family.makingSeconds = kMakingSeconds;
    benchmark::RegisterBenchmark("12_Batch1M/method:2",
                                 [family](benchmark::State& state) { family.Measure(state); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    workDir = std::make_unique<QTemporaryDir>();
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    workDir.reset();
    return 0;
}
