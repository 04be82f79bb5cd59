// The fewest-discs search (src/search) on the families of issue 21, each against first-fit
// decreasing, the engine's sort methods 1 and 2 and fpart where they can be had cheaply. Every
// seed runs in a child process of its own (support/IsolatedRun.h), whose peak memory is its own;
// the benchmark's time is the worst seed's solving time, without making the instance.
//   21_Videos80      80 files uniform in [0.5e9, 4.4e9] onto 4.7e9 discs (100 seeds)
//   21_Published/F   every instance of the OR-Library file F in bench/data
//   21_Photos/fill:F 50,000 photos in 200 albums onto BD-R; F natural, or tight (the discs the
//                    total needs full to within 50 MB altogether)
//   21_Tracks/fill:F 50,000 tracks in artist and album folders onto DVD-R; tight within 20 MB
//   21_Million       1,000,000 files in 28,000 folders onto DVD-R
//   21_Triplets/n:N  Falkenauer's triplets at N items, 60 s each; only with TARVEX_BENCH_HARD=1
// Counters: seeds (or instances); proven; worst_s and worst_seed; peak_MB; the sums over the
// seeds of bound, count, ffd (first-fit decreasing over the files; ffd_whole over the whole
// folders), m1 and m2 (the sort methods, -1 when not measured) and fpart; and the largest excess
// of each over the count in any one seed (ffd_over, m1_over, m2_over, fpart_over); opened, the
// folders opened beyond those larger than a disc (the most in any seed).
// TARVEX_BENCH_SEEDS and TARVEX_BENCH_VERBOSE as in support/BenchLimits.h; TARVEX_BENCH_METHODS=0
// leaves out the sort methods.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "search/FewestDiscs.h"
#include "support/BenchLimits.h"
#include "support/FewestInstances.h"
#include "support/IsolatedRun.h"
#include "support/ProcessMemory.h"

namespace {

using tarvex::bench::FewestInstance;
using tarvex::bench::IsolatedRun;
using tarvex::bench::RunReport;
using tarvex::fewest::FewestDiscs;

using Figures = std::map<std::string, double>;

bool MethodsWanted() {
    const char* value = std::getenv("TARVEX_BENCH_METHODS");
    return value == nullptr || std::string(value) != "0";
}

std::string Encode(const Figures& figures) {
    std::ostringstream out;
    for (const auto& [key, value] : figures) {
        out << key << '=' << value << ' ';
    }
    return out.str();
}

Figures Decode(const std::string& text) {
    Figures figures;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        const auto eq = pair.find('=');
        figures[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
    return figures;
}

// Every file in exactly one unit on one disc (or unplaced), no disc over its capacity: the
// benchmarks count only packings that hold.
bool Valid(const FewestDiscs::Problem& problem, const FewestDiscs::Result& result) {
    const auto n = problem.entities.size();
    std::vector<std::vector<int>> children(n);
    for (size_t i = 0; i < n; ++i) {
        if (problem.entities[i].parent >= 0) {
            children[problem.entities[i].parent].push_back(static_cast<int>(i));
        }
    }
    std::vector<int> covered(n, 0);
    for (const auto& disc : result.discs) {
        int64_t fill = 0;
        for (const int u : disc) {
            fill += problem.entities[u].size;
            std::vector<int> stack{u};
            while (!stack.empty()) {
                const int i = stack.back();
                stack.pop_back();
                ++covered[i];
                stack.insert(stack.end(), children[i].begin(), children[i].end());
            }
        }
        if (fill > problem.capacity) {
            return false;
        }
    }
    for (const int u : result.unplaced) {
        ++covered[u];
    }
    for (size_t i = 0; i < n; ++i) {
        if (children[i].empty() ? covered[i] != 1 : covered[i] > 1) {
            return false;
        }
    }
    return true;
}

// Solves once and times it; the figures of the result.
Figures Solve(const FewestDiscs::Problem& problem, double exactSeconds) {
    FewestDiscs::Limits limits;
    limits.exactSeconds = exactSeconds;
    const auto start = std::chrono::steady_clock::now();
    const auto result = FewestDiscs::Solve(problem, limits);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const tarvex::fewest::PackingForest forest(problem.entities, problem.capacity);
    Figures f;
    f["valid"] = Valid(problem, result) ? 1 : 0;
    f["seconds"] = seconds;
    f["bound"] = static_cast<double>(result.lowerBound);
    f["count"] = static_cast<double>(result.count);
    f["proven"] = result.proven ? 1 : 0;
    f["opened"] = static_cast<double>(result.openedFolders.size() - forest.ForcedOpen().size());
    f["forced"] = static_cast<double>(forest.ForcedOpen().size());
    return f;
}

// One seed of a tree family, in the child: the search, then the others on the same tree.
RunReport MeasureTree(const std::function<FewestInstance()>& make, bool methods, bool sparseFpart) {
    const FewestInstance instance = make();
    const auto problem = tarvex::bench::ToProblem(instance);
    RunReport report;
    report.treeMB = tarvex::bench::ProcessMemory::Current();
    report.candidates = static_cast<int>(problem.entities.size());
    Figures f = Solve(problem, 10.0);
    report.seconds = f["seconds"];
    report.peakMB = tarvex::bench::ProcessMemory::Peak();
    f["ffd"] = static_cast<double>(tarvex::bench::FirstFitFiles(problem));
    f["ffd_whole"] = static_cast<double>(tarvex::bench::FirstFitWholeFolders(problem));
    const auto whole = static_cast<int64_t>(f["ffd_whole"]);
    const int64_t discs = whole + std::max<int64_t>(10, whole / 4);
    f["m1"] =
        methods ? static_cast<double>(tarvex::bench::EngineDiscs(instance, 1, discs, 120)) : -1;
    f["m2"] =
        methods ? static_cast<double>(tarvex::bench::EngineDiscs(instance, 2, discs, 120)) : -1;
    f["fpart"] = static_cast<double>(tarvex::bench::FpartDiscs(instance, sparseFpart));
    f["solve_peak_MB"] = report.peakMB;
    report.outcome = RunReport::Outcome::Finished;
    report.message = Encode(f);
    return report;
}

void Report(benchmark::State& state, const std::vector<Figures>& seeds, double worst, int worstSeed,
            double peak, double targetSeconds) {
    Figures sum;
    Figures over;
    double opened = 0;
    int proven = 0;
    int invalid = 0;
    Figures measured;
    for (const auto& f : seeds) {
        invalid += f.at("valid") > 0 ? 0 : 1;
        for (const char* key : {"bound", "count", "ffd", "ffd_whole", "m1", "m2", "fpart"}) {
            if (f.count(key) && f.at(key) >= 0) {
                sum[key] += f.at(key);
                measured[key] += 1;
                if (std::string(key) != "bound" && std::string(key) != "count") {
                    over[key] = std::max(over[key], f.at(key) - f.at("count"));
                }
            }
        }
        opened = std::max(opened, f.count("opened") ? f.at("opened") : 0.0);
        proven += f.at("proven") > 0 ? 1 : 0;
    }
    if (invalid > 0) {
        state.SkipWithError((std::to_string(invalid) + " packings were not valid").c_str());
        return;
    }
    state.counters["seeds"] = static_cast<double>(seeds.size());
    state.counters["proven"] = proven;
    state.counters["worst_s"] = worst;
    state.counters["worst_seed"] = worstSeed;
    state.counters["peak_MB"] = peak;
    state.counters["target_s"] = targetSeconds;
    state.counters["opened"] = opened;
    // A sum over fewer seeds than the others would mislead: it is left out, and the number of
    // seeds the packer finished on is given instead.
    for (const auto& [key, value] : sum) {
        if (measured[key] == static_cast<double>(seeds.size())) {
            state.counters[key] = value;
        } else {
            state.counters[key + "_seeds"] = measured[key];
        }
    }
    for (const auto& [key, value] : over) {
        state.counters[key + "_over"] = value;
    }
}

void TreeFamily(benchmark::State& state, const std::function<FewestInstance(uint64_t)>& make,
                int defaultSeeds, double targetSeconds, bool methods, bool sparseFpart) {
    const int count = tarvex::bench::BenchLimits::Seeds(defaultSeeds);
    std::vector<Figures> seeds;
    double worst = 0;
    int worstSeed = 0;
    double peak = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= count; ++seed) {
            const auto report = IsolatedRun::Run(
                [&] { return MeasureTree([&] { return make(seed); }, methods, sparseFpart); },
                900.0);
            if (report.outcome != RunReport::Outcome::Finished) {
                state.SkipWithError(
                    ("seed " + std::to_string(seed) + ": " + report.message).c_str());
                return;
            }
            auto f = Decode(report.message);
            if (tarvex::bench::BenchLimits::Verbose()) {
                std::fprintf(stderr, "  seed %d: %s\n", seed, report.message.c_str());
            }
            if (f["seconds"] > worst) {
                worst = f["seconds"];
                worstSeed = seed;
            }
            peak = std::max(peak, f["solve_peak_MB"]);
            seeds.push_back(std::move(f));
        }
        state.SetIterationTime(worst);
    }
    Report(state, seeds, worst, worstSeed, peak, targetSeconds);
}

void Published(benchmark::State& state, const std::string& file) {
    const auto instances =
        tarvex::bench::ReadOrLibrary(std::string(TARVEX_BENCH_DATA_DIR) + "/" + file);
    if (instances.empty()) {
        state.SkipWithError(("no instances in bench/data/" + file).c_str());
        return;
    }
    std::vector<Figures> seeds;
    double worst = 0;
    int worstSeed = 0;
    int atPublished = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < instances.size(); ++i) {
            const auto& inst = instances[i];
            const auto problem = tarvex::bench::FlatProblem(inst.sizes, inst.capacity);
            auto f = Solve(problem, 10.0);
            f["ffd"] = static_cast<double>(tarvex::bench::FirstFitFiles(problem));
            atPublished += f["proven"] > 0 && f["count"] == inst.published ? 1 : 0;
            if (tarvex::bench::BenchLimits::Verbose() || f["count"] != inst.published) {
                std::fprintf(stderr, "  %s: published %lld, bound %g, count %g, %.4f s\n",
                             inst.name.c_str(), static_cast<long long>(inst.published), f["bound"],
                             f["count"], f["seconds"]);
            }
            if (f["seconds"] > worst) {
                worst = f["seconds"];
                worstSeed = static_cast<int>(i);
            }
            seeds.push_back(std::move(f));
        }
        state.SetIterationTime(worst);
    }
    Report(state, seeds, worst, worstSeed, tarvex::bench::ProcessMemory::Peak(), 1.0);
    state.counters["at_published"] = atPublished;
}

void Triplets(benchmark::State& state, int n) {
    const int count = tarvex::bench::BenchLimits::Seeds(10);
    std::vector<Figures> seeds;
    double worst = 0;
    int worstSeed = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= count; ++seed) {
            const auto sizes = tarvex::bench::FalkenauerTriplets(n, seed);
            const auto problem = tarvex::bench::FlatProblem(sizes, 1000);
            auto f = Solve(problem, 60.0);
            f["ffd"] = static_cast<double>(tarvex::bench::FirstFitFiles(problem));
            std::fprintf(stderr,
                         "  triplets n=%d seed %d: bound %g, count %g (optimum %d), %.3f s\n", n,
                         seed, f["bound"], f["count"], n / 3, f["seconds"]);
            if (f["seconds"] > worst) {
                worst = f["seconds"];
                worstSeed = seed;
            }
            seeds.push_back(std::move(f));
        }
        state.SetIterationTime(worst);
    }
    Report(state, seeds, worst, worstSeed, tarvex::bench::ProcessMemory::Peak(), 60.0);
}

void Register(const std::string& name, const std::function<void(benchmark::State&)>& run) {
    benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { run(state); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
    const bool methods = MethodsWanted();
    Register("21_Videos80", [methods](benchmark::State& s) {
        TreeFamily(s, tarvex::bench::FewestVideos, 100, 2.0, methods, true);
    });
    for (const char* file : {"binpack1.txt", "binpack2.txt", "binpack3_first8.txt",
                             "binpack4_first5.txt", "binpack5.txt"}) {
        Register(std::string("21_Published/") + file,
                 [file](benchmark::State& s) { Published(s, file); });
    }
    for (const bool tight : {false, true}) {
        const std::string fill = tight ? "/fill:tight" : "/fill:natural";
        Register("21_Photos" + fill, [methods, tight](benchmark::State& s) {
            TreeFamily(
                s, [tight](uint64_t seed) { return tarvex::bench::FewestPhotos(seed, tight); }, 5,
                5.0, methods, true);
        });
        Register("21_Tracks" + fill, [methods, tight](benchmark::State& s) {
            TreeFamily(
                s, [tight](uint64_t seed) { return tarvex::bench::FewestTracks(seed, tight); }, 5,
                5.0, methods, true);
        });
    }
    Register("21_Million", [](benchmark::State& s) {
        TreeFamily(s, tarvex::bench::FewestMillion, 1, 60.0, false, false);
    });
    if (std::getenv("TARVEX_BENCH_HARD") != nullptr) {
        for (const int n : {501, 1002, 2001, 5001}) {
            Register("21_Triplets/n:" + std::to_string(n),
                     [n](benchmark::State& s) { Triplets(s, n); });
        }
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
