// Speed of the distribution run on generated instances, the literal run beside it at n = 18.
// TARVEX_BENCH_LIMIT_SECONDS (default 120) cancels a run that takes longer and marks it skipped.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "engine/DistributionRun.h"
#include "reference/ReferenceDistribution.h"
#include "support/BenchInstances.h"

namespace {

using tarvex::DistributionRun;
using tarvex::RunProgress;
using tarvex::bench::Instance;

double LimitSeconds() {
    const char* text = std::getenv("TARVEX_BENCH_LIMIT_SECONDS");
    return text != nullptr ? std::atof(text) : 120.0;
}

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void RunEngine(benchmark::State& state, const Instance& inst, int method) {
    const auto limit = std::chrono::duration<double>(LimitSeconds());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = DistributionRun::Run(
            inst.containers, inst.tree, method, "Root",
            [&](const RunProgress&) { return std::chrono::steady_clock::now() - start < limit; });
        if (!result) {
            state.SkipWithError(("longer than " + std::to_string(LimitSeconds()) + " s").c_str());
            break;
        }
        benchmark::DoNotOptimize(result->Unsorted.Count());
    }
    state.counters["candidates"] = inst.tree.Count() - 1;
    state.counters["peak_rss_MB"] = PeakRssMegabytes();
}

void RunLiteral(benchmark::State& state, const Instance& inst, int method) {
    for (auto _ : state) {
        const auto result = tarvex::reference::ReferenceDistribution::Run(
            inst.containers, inst.tree, method, "Root");
        benchmark::DoNotOptimize(result.Unsorted.Count());
    }
}

constexpr uint64_t kSeed = 424242;

void RegisterAll() {
    static const Instance docs = tarvex::bench::DocsExample();
    static const Instance flat18 = tarvex::bench::FlatIntegers(18, kSeed);
    for (int method : {1, 2}) {
        const std::string m = "/method" + std::to_string(method);
        benchmark::RegisterBenchmark(("Docs example" + m).c_str(), RunEngine, std::cref(docs),
                                     method);
        benchmark::RegisterBenchmark(("Flat n=18" + m).c_str(), RunEngine, std::cref(flat18),
                                     method);
        benchmark::RegisterBenchmark(("Flat n=18 literal" + m).c_str(), RunLiteral,
                                     std::cref(flat18), method)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    for (int n : {16, 20, 24, 32, 40, 60}) {
        static std::vector<std::unique_ptr<Instance>> flats;
        flats.push_back(std::make_unique<Instance>(tarvex::bench::FlatIntegers(n, kSeed + n)));
        for (int method : {1, 2}) {
            benchmark::RegisterBenchmark(
                ("Flat n=" + std::to_string(n) + "/method" + std::to_string(method)).c_str(),
                RunEngine, std::cref(*flats.back()), method)
                ->Unit(benchmark::kMillisecond);
        }
    }
    static const Instance dir2000 = tarvex::bench::DirectoryTree(2000, 100, kSeed);
    static const Instance dir10000 = tarvex::bench::DirectoryTree(10000, 1000, kSeed);
    for (int method : {2, 1}) {
        const std::string m = "/method" + std::to_string(method);
        benchmark::RegisterBenchmark(("Directory 2000 files" + m).c_str(), RunEngine,
                                     std::cref(dir2000), method)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark(("Directory 10000 files" + m).c_str(), RunEngine,
                                     std::cref(dir10000), method)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
