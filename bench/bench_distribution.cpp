// Speed and memory of the distribution run, for both sort methods, on the families of generated
// instances that the engine's targets name. A family's benchmark measures every seed of the
// family in a child process of its own and reports the worst (see support/SeedFamily.h); its name
// starts with the number of the target it belongs to:
//   01_FlatWide       n files uniform in [1e9, 1e12], three containers of a third each
//   02_Video          n video files uniform in [5e8, 4e9] onto as many discs as needed, plus one
//   03_FlatSmall      n files uniform in [1, 1000], three containers of a third each
//   04_Dir2000        2,000 files in 100 folders, log-normal sizes, four 4.7e9 discs
//   05_Dir2000Blocks  the same, sizes in 4096-byte blocks, discs of 25e9, 8.5e9, 2 x 4.7e9, 7e8
//   06_Dir10000       10,000 files in 1,000 folders, as 04
//   07_Headers        a tree shaped like the C header folder, 70 containers of 2e6 bytes
//   08_Copies         k near-identical copies of a folder of 90 files, one container of 49 %
//   09_IdenticalFolders  f identical scanned folders of files of 1 to 100 bytes, one container
//                     (the seeds are the container's capacities)
//   10_Chain          groups nested `depth` deep with one element at the bottom
//   11_Files100k      100,000 files in 10,000 folders over three 25e9 discs
// (12, the batch command on 1,000,000 files, is in bench_batch.cpp.) Directory totals "3x" and
// "6x" are three and six times the capacity of the four 4.7e9 discs together (56.4e9, 112.8e9).
// Besides, the worked example and the literal run at n = 18 run in this process.
// TARVEX_BENCH_LIMIT_SECONDS, TARVEX_BENCH_SEEDS and TARVEX_BENCH_VERBOSE: support/BenchLimits.h.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "engine/DistributionRun.h"
#include "reference/ReferenceDistribution.h"
#include "support/BenchInstances.h"
#include "support/EngineRun.h"
#include "support/SeedFamily.h"

namespace {

using tarvex::DistributionRun;
using tarvex::SortMethod;
using tarvex::bench::CandidateOrder;
using tarvex::bench::DirectoryShape;
using tarvex::bench::EngineRun;
using tarvex::bench::Instance;
using tarvex::bench::SeedFamily;

constexpr uint64_t kSeed = 424242;
constexpr double kFourDvds = 4 * 4.7e9;

std::string Method(SortMethod method) {
    return "/method:" + std::to_string(tarvex::SortMethodNumber(method));
}

// The time targets of sort methods 1 and 2.
struct Targets {
    double method1;
    double method2;
};

// A family whose instance for a seed `make` gives, run with `method`.
void RegisterMethod(const std::string& name, SortMethod method, int seeds, double targetSeconds,
                    const std::function<Instance(uint64_t seed)>& make, double targetMB) {
    SeedFamily family;
    family.run = [make, method](uint64_t seed, double limit) {
        return EngineRun::Measure([&make, seed] { return make(seed); }, method, limit);
    };
    family.seeds = seeds;
    family.targetSeconds = targetSeconds;
    family.targetMB = targetMB;
    benchmark::RegisterBenchmark((name + Method(method)).c_str(),
                                 [family](benchmark::State& state) { family.Measure(state); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void Register(const std::string& name, int seeds, Targets targets,
              const std::function<Instance(uint64_t seed)>& make, double targetMB = 0.0) {
    RegisterMethod(name, SortMethod::LeastFree, seeds, targets.method1, make, targetMB);
    RegisterMethod(name, SortMethod::StopAtSmallest, seeds, targets.method2, make, targetMB);
}

Targets Both(double seconds) {
    return {seconds, seconds};
}

void InProcess(benchmark::State& state, const Instance& inst, SortMethod method) {
    for (auto _ : state) {
        const auto result = DistributionRun::Run(inst.containers, inst.tree, method, "Root");
        benchmark::DoNotOptimize(result->Unsorted.Count());
    }
}

void Literal(benchmark::State& state, const Instance& inst, SortMethod method) {
    for (auto _ : state) {
        const auto result = tarvex::reference::ReferenceDistribution::Run(
            inst.containers, inst.tree, tarvex::SortMethodNumber(method), "Root");
        benchmark::DoNotOptimize(result.Unsorted.Count());
    }
}

void RegisterSmallOnes() {
    static const Instance docs = tarvex::bench::DocsExample();
    static const Instance flat18 = tarvex::bench::FlatUniform(18, 1, 1000, kSeed);
    for (SortMethod method : {SortMethod::LeastFree, SortMethod::StopAtSmallest}) {
        const std::string m = Method(method);
        benchmark::RegisterBenchmark(("Docs example" + m).c_str(), InProcess, std::cref(docs),
                                     method);
        benchmark::RegisterBenchmark(("Flat n=18" + m).c_str(), InProcess, std::cref(flat18),
                                     method);
        benchmark::RegisterBenchmark(("Flat n=18 literal" + m).c_str(), Literal, std::cref(flat18),
                                     method)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
}

void RegisterFlat() {
    for (int n : {30, 40, 50, 60}) {
        Register("01_FlatWide/n:" + std::to_string(n), 10, Both(n <= 50 ? 1.0 : 10.0),
                 [n](uint64_t seed) { return tarvex::bench::FlatUniform(n, 1e9, 1e12, seed); });
    }
    for (int n : {40, 60, 80}) {
        for (double disc : {25e9, 50e9}) {
            Register(
                "02_Video/n:" + std::to_string(n) + "/disc:" + (disc == 25e9 ? "25e9" : "50e9"), 10,
                Both(1.0),
                [n, disc](uint64_t seed) { return tarvex::bench::VideoCollection(n, disc, seed); });
        }
    }
    for (int n : {16, 24, 32, 40, 60, 80}) {
        Register("03_FlatSmall/n:" + std::to_string(n), 20, Both(0.01),
                 [n](uint64_t seed) { return tarvex::bench::FlatUniform(n, 1, 1000, seed); });
    }
}

// The twelve directory instances of one size: sigma 2 and 3, totals 3x and 6x, three orders.
void RegisterDirectories(const std::string& family, int files, int folders, bool blocks,
                         Targets targets) {
    for (double sigma : {2.0, 3.0}) {
        for (int times : {3, 6}) {
            for (CandidateOrder order : {CandidateOrder::FoldersFirst, CandidateOrder::ScanLevel,
                                         CandidateOrder::RandomPreorder}) {
                DirectoryShape shape;
                shape.files = files;
                shape.folders = folders;
                shape.sigma = sigma;
                shape.total = times * kFourDvds;
                shape.order = order;
                shape.blocks = blocks;
                shape.capacities = blocks ? tarvex::bench::MixedDiscs() : tarvex::bench::FourDvds();
                Register(family + "/sigma:" + std::to_string(static_cast<int>(sigma)) + "/total:" +
                             std::to_string(times) + "x/order:" + tarvex::bench::OrderName(order),
                         5, targets, [shape](uint64_t seed) {
                             return tarvex::bench::DirectoryTree(shape, seed);
                         });
            }
        }
    }
}

void RegisterTrees() {
    const Targets dirTarget{1.0, 0.2};
    RegisterDirectories("04_Dir2000", 2000, 100, false, dirTarget);
    RegisterDirectories("05_Dir2000Blocks", 2000, 100, true, dirTarget);
    RegisterDirectories("06_Dir10000", 10000, 1000, false, Both(5.0));
    Register("07_Headers", 5, Both(5.0), tarvex::bench::HeaderTree);
    for (int k = 4; k <= 16; ++k) {
        Register("08_Copies/k:" + std::to_string(k), 5, Both(0.5),
                 [k](uint64_t seed) { return tarvex::bench::FolderCopies(k, seed); });
    }
    for (int f : {20, 50, 300}) {
        Register("09_IdenticalFolders/f:" + std::to_string(f), 9, Both(0.5), [f](uint64_t seed) {
            return tarvex::bench::IdenticalFolders(f,
                                                   tarvex::bench::IdenticalFoldersCapacity(seed));
        });
    }
    for (int depth : {8000, 30000}) {
        Register("10_Chain/depth:" + std::to_string(depth), 1, Both(1.0),
                 [depth](uint64_t) { return tarvex::bench::GroupChain(depth); });
    }
    for (double sigma : {2.0, 3.0}) {
        DirectoryShape shape;
        shape.files = 100000;
        shape.folders = 10000;
        shape.sigma = sigma;
        shape.total = 3 * 75e9;
        shape.order = CandidateOrder::ScanLevel;
        shape.capacities = {25e9, 25e9, 25e9};
        Register(
            "11_Files100k/sigma:" + std::to_string(static_cast<int>(sigma)), 5, Both(30.0),
            [shape](uint64_t seed) { return tarvex::bench::DirectoryTree(shape, seed); }, 1024.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RegisterSmallOnes();
    RegisterFlat();
    RegisterTrees();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
