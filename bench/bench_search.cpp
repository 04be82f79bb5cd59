// The search's own share of a run: ContainerSearch::Run called directly, container after
// container with each winner withdrawn as the run withdraws it, on problems made in this
// process from fixed seeds, without the batch command's loading, set-up per container and lists
// around it. A benchmark measures every seed and reports the worst; a seed still searching at
// the limit (TARVEX_BENCH_LIMIT_SECONDS, default 60) is cancelled through the progress callback
// and ends the family with an error that names it. TARVEX_BENCH_SEEDS cuts the seeds.
//   Search_OneFolder    one folder of n files of 1,024 to 65,536 bytes onto DVDs (the folder is
//                       too large for one, so its files are searched as a flat list)
//   Search_Residues     n flat files of k x 1,000,003 + 1 bytes, k in 1..31, onto DVDs
//   Search_Flat60/80    60 or 80 flat files of 1e11 to 1e12 bytes over as many containers of C
//                       as their total needs
//   Search_OddFlat80    80 flat files of odd sizes of 1e8 to 1.8e9 over 7.8e10 and 5.6e10, the
//                       window's case
//   Search_Forest       n files of log-normal sizes (sigma 2) in n / 20 folders, folders before
//                       their contents, one container of 30 % of the total
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "search/ContainerSearch.h"
#include "search/ProgressGate.h"

namespace {

using tarvex::ContainerSearch;
using tarvex::ProgressGate;
using tarvex::RunCancelled;
using tarvex::SearchAnswer;
using tarvex::SearchProblem;
using tarvex::SearchProgress;
using Clock = std::chrono::steady_clock;

constexpr double kDvd = 4700372992.0;

double LimitSeconds() {
    const char* text = std::getenv("TARVEX_BENCH_LIMIT_SECONDS");
    return text != nullptr ? std::atof(text) : 60.0;
}

int Seeds(int family) {
    const char* text = std::getenv("TARVEX_BENCH_SEEDS");
    return text != nullptr ? std::min(family, std::max(std::atoi(text), 1)) : family;
}

// A tree of candidates in the run's order, each with its size and the nearest candidate above,
// which comes before it.
struct Tree {
    std::vector<double> sizes;
    std::vector<int> parent;
};

// Containers of the capacities in turn, or, with `medium`, as many of that one as it takes until
// one stays empty or nothing is left, each search over what the ones before left. Seconds spent
// searching; nothing when the limit passed first.
std::optional<double> Distribute(const Tree& tree, const std::vector<double>& capacities,
                                 double medium, bool stopAtSmallest, double limit) {
    const size_t n = tree.sizes.size();
    std::vector<char> alive(n, 1);
    std::vector<int> depth(n, 0);
    for (size_t v = 0; v < n; ++v) {
        for (int a = tree.parent[v]; a >= 0; a = tree.parent[static_cast<size_t>(a)]) {
            ++depth[v];
        }
    }
    // How many of the smallest candidates fit together into the largest container.
    const double largest =
        medium > 0 ? medium : *std::max_element(capacities.begin(), capacities.end());
    std::vector<double> sorted = tree.sizes;
    std::sort(sorted.begin(), sorted.end());
    int32_t maxKol = 0;
    double picked = 0.0;
    for (double s : sorted) {
        picked += s;
        if (largest - picked < 0) {
            break;
        }
        ++maxKol;
    }
    const auto deadline = Clock::now() + std::chrono::duration<double>(limit);
    double searching = 0.0;
    ProgressGate gate([deadline](const SearchProgress&) { return Clock::now() < deadline; });
    for (size_t c = 0; medium > 0 || c < capacities.size(); ++c) {
        SearchProblem p;
        std::vector<int> at;  // candidate position of each search position
        std::vector<int> local(n, -1);
        for (size_t v = 0; v < n; ++v) {
            if (alive[v] == 0) {
                continue;
            }
            int up = tree.parent[v];
            while (up >= 0 && alive[static_cast<size_t>(up)] == 0) {
                up = tree.parent[static_cast<size_t>(up)];
            }
            local[v] = static_cast<int>(at.size());
            at.push_back(static_cast<int>(v));
            p.sizes.push_back(tree.sizes[v]);
            p.parent.push_back(up < 0 ? -1 : local[static_cast<size_t>(up)]);
            p.depth.push_back(depth[v] + 1);
            p.cutDepth.push_back(-1);
        }
        if (at.empty()) {
            break;
        }
        p.capacity = medium > 0 ? medium : capacities[c];
        p.maxKol = maxKol;
        p.stopAtSmallest = stopAtSmallest;
        p.minCandSize = *std::min_element(p.sizes.begin(), p.sizes.end());
        gate.StartContainer(static_cast<int>(c) + 1, static_cast<int>(c) + 1);
        SearchAnswer winner;
        const Clock::time_point before = Clock::now();
        try {
            winner = ContainerSearch::Run(p, gate);
        } catch (const RunCancelled&) {
            return std::nullopt;
        }
        searching += std::chrono::duration<double>(Clock::now() - before).count();
        if (winner.members.empty() && medium > 0) {
            break;
        }
        // A placed candidate takes its ancestors and its descendants out of play; parents come
        // before their children, so one pass in order marks everything below a placed one.
        std::vector<char> below(n, 0);
        for (int m : winner.members) {
            const auto v = static_cast<size_t>(at[static_cast<size_t>(m)]);
            below[v] = 1;
            for (int a = tree.parent[v]; a >= 0; a = tree.parent[static_cast<size_t>(a)]) {
                alive[static_cast<size_t>(a)] = 0;
            }
        }
        for (size_t v = 0; v < n; ++v) {
            const int up = tree.parent[v];
            below[v] = below[v] != 0 || (up >= 0 && below[static_cast<size_t>(up)] != 0) ? 1 : 0;
            alive[v] = below[v] != 0 ? 0 : alive[v];
        }
    }
    return searching;
}

// Files right under the top, or under one folder that comes first and holds them all.
Tree FlatFiles(const std::vector<double>& sizes, bool folder) {
    Tree tree;
    if (folder) {
        tree.sizes.push_back(std::accumulate(sizes.begin(), sizes.end(), 0.0));
        tree.parent.push_back(-1);
    }
    for (double s : sizes) {
        tree.sizes.push_back(s);
        tree.parent.push_back(folder ? 0 : -1);
    }
    return tree;
}

std::vector<double> Uniform(int n, double low, double high, bool odd, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> d(low, high);
    std::vector<double> sizes;
    for (int i = 0; i < n; ++i) {
        auto s = static_cast<int64_t>(d(rng));
        sizes.push_back(static_cast<double>(odd ? s | 1 : s));
    }
    return sizes;
}

// n files of log-normal sizes in n / 20 folders, each folder in an earlier one or at the top,
// listed folders first and each folder before its contents.
Tree Forest(int files, std::mt19937_64& rng) {
    const int folders = std::max(files / 20, 1);
    std::vector<std::vector<int>> children(static_cast<size_t>(folders + files));
    std::vector<int> roots;
    for (int f = 0; f < folders; ++f) {
        if (f == 0 || rng() % 4 == 0) {
            roots.push_back(f);
        } else {
            children[rng() % static_cast<uint64_t>(f)].push_back(f);
        }
    }
    std::lognormal_distribution<double> size(0.0, 2.0);
    std::vector<double> sizes(static_cast<size_t>(folders + files), 0.0);
    for (int i = 0; i < files; ++i) {
        const int v = folders + i;
        sizes[static_cast<size_t>(v)] = std::floor(size(rng) * 1e6) + 1;
        children[rng() % static_cast<uint64_t>(folders)].push_back(v);
    }
    Tree tree;
    std::vector<int> position(sizes.size(), -1);
    std::vector<std::pair<int, int>> stack;  // node, parent position
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        stack.emplace_back(*it, -1);
    }
    while (!stack.empty()) {
        const auto [v, up] = stack.back();
        stack.pop_back();
        position[static_cast<size_t>(v)] = static_cast<int>(tree.sizes.size());
        tree.sizes.push_back(sizes[static_cast<size_t>(v)]);
        tree.parent.push_back(up);
        const auto& kids = children[static_cast<size_t>(v)];
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            stack.emplace_back(*it, position[static_cast<size_t>(v)]);
        }
    }
    for (size_t k = tree.sizes.size(); k-- > 0;) {
        if (tree.parent[k] >= 0) {
            tree.sizes[static_cast<size_t>(tree.parent[k])] += tree.sizes[k];
        }
    }
    return tree;
}

struct Family {
    int seeds = 3;
    double targetSeconds = 0.0;
    // The seconds one seed's search took; nothing when the limit passed.
    std::function<std::optional<double>(uint64_t seed, double limit)> run;
};

void Register(const std::string& name, const Family& family) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [family](benchmark::State& state) {
            const double limit = LimitSeconds();
            double worst = 0.0;
            uint64_t worstSeed = 0;
            const int seeds = Seeds(family.seeds);
            for (auto _ : state) {
                for (int s = 1; s <= seeds; ++s) {
                    const auto seed = static_cast<uint64_t>(s);
                    const std::optional<double> seconds = family.run(seed, limit);
                    if (!seconds) {
                        state.SkipWithError(
                            ("seed " + std::to_string(s) + ": over " + std::to_string(limit) + " s")
                                .c_str());
                        return;
                    }
                    if (*seconds >= worst) {
                        worst = *seconds;
                        worstSeed = seed;
                    }
                }
                state.SetIterationTime(worst);
            }
            state.counters["worst_s"] = worst;
            state.counters["worst_seed"] = static_cast<double>(worstSeed);
            state.counters["seeds"] = seeds;
            if (family.targetSeconds > 0) {
                state.counters["target_s"] = family.targetSeconds;
            }
        })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

std::string Method(bool stop) {
    return stop ? "/method:2" : "/method:1";
}

void RegisterAll() {
    for (int files : {20000, 200000}) {
        for (bool stop : {false, true}) {
            Family f;
            f.seeds = 2;
            f.targetSeconds = 2.0;
            f.run = [files, stop](uint64_t seed, double limit) {
                std::mt19937_64 rng(1000 + seed);
                return Distribute(FlatFiles(Uniform(files, 1024, 65536, false, rng), true), {},
                                  kDvd, stop, limit);
            };
            Register("Search_OneFolder/files:" + std::to_string(files) + Method(stop), f);
        }
    }
    for (int n : {300, 1000, 3000}) {
        Family f;
        f.targetSeconds = 5.0;
        f.run = [n](uint64_t seed, double limit) {
            std::mt19937_64 rng(2000 + seed);
            std::uniform_int_distribution<int64_t> k(1, 31);
            std::vector<double> sizes;
            for (int i = 0; i < n; ++i) {
                sizes.push_back(static_cast<double>(k(rng) * 1000003 + 1));
            }
            return Distribute(FlatFiles(sizes, true), {}, kDvd, false, limit);
        };
        Register("Search_Residues/n:" + std::to_string(n) + Method(false), f);
    }
    for (int n : {60, 80}) {
        for (int terabytes = 2; terabytes <= 10; ++terabytes) {
            Family f;
            f.targetSeconds = n == 60 ? 10.0 : 0.0;
            f.run = [n, terabytes](uint64_t seed, double limit) {
                std::mt19937_64 rng(3000 + 100 * static_cast<uint64_t>(n) + seed);
                const std::vector<double> sizes = Uniform(n, 1e11, 1e12, false, rng);
                const double capacity = terabytes * 1e12;
                const auto count = static_cast<size_t>(
                    std::ceil(std::accumulate(sizes.begin(), sizes.end(), 0.0) / capacity));
                return Distribute(FlatFiles(sizes, true), std::vector<double>(count, capacity), 0,
                                  false, limit);
            };
            Register("Search_Flat" + std::to_string(n) + "/capacity:" + std::to_string(terabytes) +
                         "e12" + Method(false),
                     f);
        }
    }
    for (bool stop : {false, true}) {
        Family f;
        f.seeds = 8;
        f.run = [stop](uint64_t seed, double limit) {
            std::mt19937_64 rng(4000 + seed);
            return Distribute(FlatFiles(Uniform(80, 1e8, 1.8e9, true, rng), true), {7.8e10, 5.6e10},
                              0, stop, limit);
        };
        Register("Search_OddFlat80" + Method(stop), f);
    }
    for (int files : {20000, 50000}) {
        for (bool stop : {false, true}) {
            Family f;
            f.run = [files, stop](uint64_t seed, double limit) {
                std::mt19937_64 rng(5000 + seed);
                const Tree tree = Forest(files, rng);
                double total = 0.0;
                for (size_t v = 0; v < tree.sizes.size(); ++v) {
                    total += tree.parent[v] < 0 ? tree.sizes[v] : 0.0;
                }
                return Distribute(tree, {std::floor(total * 0.3)}, 0, stop, limit);
            };
            Register("Search_Forest/files:" + std::to_string(files) + Method(stop), f);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
