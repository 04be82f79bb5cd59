// The scale of the batch command: whole runs of the real `tarvex-batch` (scan or list, the
// distribution, the per-disc lists) as a child process, timed and measured for peak memory,
// with fpart on the same tree or list beside it where it applies. The trees are kept in a cache
// folder between runs (support/TreeCache.h); bench/README.md lists the families and their
// targets, and how to run one.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sources/CatalogueScanner.h"
#include "sources/ExcludePatterns.h"
#include "sources/ScanTree.h"
#include "support/ScaleFamily.h"
#include "support/ScaleRun.h"
#include "support/ScaleTrees.h"
#include "support/SizeLaws.h"
#include "support/TreeCache.h"

namespace {

using tarvex::bench::FolderTree;
using tarvex::bench::RunReport;
using tarvex::bench::ScaleFamily;
using tarvex::bench::ScaleInput;
using tarvex::bench::ScaleReport;
using tarvex::bench::ScaleRun;
using tarvex::bench::TreeCache;

constexpr long long kCd = 737280000;
constexpr long long kDvd = 4700372992;
constexpr long long kBd = 25025314816;
constexpr long long kGiga = 1000000000;

// Cache keys carry a version: a change to a generator needs a new one.
QString Key(const std::string& shape, uint64_t seed) {
    return QStringLiteral("v1-%1-seed%2").arg(QString::fromStdString(shape)).arg(seed);
}

// A tree on disk, its folders and files read once before it is measured so that every program
// meets it in the page cache.
ScaleInput OnDisk(const QString& key, const std::function<FolderTree()>& make) {
    const ScaleInput input{TreeCache::OnDisk(key, make), false};
    ScaleRun::FindWalk(input.path, 600.0);
    return input;
}

ScaleInput AsList(const QString& key, const std::function<FolderTree()>& make) {
    return {TreeCache::AsList(key, make), true};
}

std::vector<std::string> Containers(const std::vector<long long>& capacities) {
    std::vector<std::string> options;
    for (size_t i = 0; i < capacities.size(); ++i) {
        options.push_back("--container");
        options.push_back("Disc " + std::to_string(i + 1) + "=" + std::to_string(capacities[i]));
    }
    return options;
}

std::vector<std::string> Media(long long capacity) {
    return {"--media", "Disc=" + std::to_string(capacity)};
}

// The batch command over `input` with the container options; fpart beside it when
// `fpartSize` is set.
ScaleReport Measured(const ScaleInput& input, const QString& key,
                     const std::vector<std::string>& containers, int method, double limit,
                     long long fpartSize) {
    ScaleReport report;
    report.files = TreeCache::Files(key);
    report.batch = ScaleRun::Batch(input, containers, method, limit, true, &report.discs);
    if (fpartSize > 0) {
        report.withFpart = true;
        report.fpart = ScaleRun::Fpart(input, fpartSize, limit, &report.fpartDiscs);
    }
    return report;
}

void Register(const std::string& name, const ScaleFamily& family) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [family](benchmark::State& state) { family.Measure(state); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

std::string Method(int method) {
    return "/method:" + std::to_string(method);
}

// A family of `--media` runs over trees made by `make` for each seed.
void RegisterMedia(const std::string& name, const std::string& shape, bool onDisk,
                   std::function<FolderTree(uint64_t)> make, long long capacity, int seeds,
                   double targetSeconds, double targetMB, std::vector<int> methods = {1, 2}) {
    for (int method : methods) {
        ScaleFamily family;
        family.perFile = targetMB > 0;
        family.seeds = seeds;
        family.targetSeconds = targetSeconds;
        family.targetMB = targetMB;
        family.run = [=](uint64_t seed, double limit) {
            const QString key = Key(shape, seed);
            const auto tree = [&] { return make(seed); };
            const ScaleInput input = onDisk ? OnDisk(key, tree) : AsList(key, tree);
            return Measured(input, key, Media(capacity), method, limit, capacity);
        };
        Register(name + Method(method), family);
    }
}

FolderTree Files300k(uint64_t seed) {
    return tarvex::bench::RandomTree(300000, 8000, 5, 2.0, 1.0e11, 1, seed);
}
FolderTree Files1M(uint64_t seed) {
    return tarvex::bench::RandomTree(1000000, 28000, 6, 2.0, 4.4e11, 2, seed);
}
FolderTree OneFolder200k(uint64_t seed) {
    return tarvex::bench::OneFolder(200000, 1024, 65536, seed);
}
FolderTree Music50k(uint64_t seed) {
    return tarvex::bench::MusicLibrary(50000, seed);
}
FolderTree Sweep50k(uint64_t seed) {
    return tarvex::bench::RandomTree(50000, 2000, 5, 2.0, 2.5e11, 9, seed);
}
FolderTree Even50k(uint64_t seed) {
    return tarvex::bench::RandomTree(50000, 2000, 5, 0.75, 5e11, 11, seed);
}
FolderTree SystemData65k(uint64_t seed) {
    return tarvex::bench::RandomTree(65000, 5000, 8, 2.2, 7.8e8, 21, seed);
}
FolderTree Walk150k(uint64_t seed) {
    return tarvex::bench::RandomTree(150000, 10000, 6, 2.0, 1e11, 8, seed);
}

void RegisterResidues() {
    for (int n : {300, 1000, 3000}) {
        RegisterMedia("S05_Residues/n:" + std::to_string(n), "s05-residues-" + std::to_string(n),
                      false,
                      [n](uint64_t seed) {
                          return tarvex::bench::FlatFiles(tarvex::bench::ResidueSizes(n, seed));
                      },
                      kDvd, 3, 5.0, 0.0, {1});
    }
}

// n flat files of 1e11 to 1e12 bytes over as many containers of `terabytes` as their total
// needs, each given with --container.
void RegisterFlat(const char* name, int n, uint64_t family, double targetSeconds) {
    for (int terabytes = 2; terabytes <= 10; ++terabytes) {
        ScaleFamily f;
        f.seeds = 3;
        f.targetSeconds = targetSeconds;
        f.run = [=](uint64_t seed, double limit) {
            const std::vector<double> sizes =
                tarvex::bench::FlatSizes(n, 1e11, 1e12, false, family, seed);
            const long long capacity = terabytes * 1000 * kGiga;
            const auto count = static_cast<size_t>(
                std::ceil(tarvex::bench::Sum(sizes) / static_cast<double>(capacity)));
            const QString key =
                Key("flat" + std::to_string(n) + "-" + std::to_string(family), seed);
            const ScaleInput input = AsList(key, [&] { return tarvex::bench::FlatFiles(sizes); });
            ScaleReport report =
                Measured(input, key, Containers(std::vector<long long>(count, capacity)), 1, limit,
                         capacity);
            report.extra.emplace_back("containers", static_cast<double>(count));
            return report;
        };
        Register(std::string(name) + "/capacity:" + std::to_string(terabytes) + "e12" + Method(1),
                 f);
    }
}

// A sink that only counts: what the walk itself costs.
class Counting final : public tarvex::TreeSink {
public:
    int Add(int, std::string_view, Kind kind, int64_t) override {
        ++entries;
        return kind == Kind::Folder ? folders++ : kNoFolder;
    }
    void LeaveOut(int, std::string_view, Kind, tarvex::LeftOutReason, int) override {}
    void LinkOutside(int, std::string_view, std::string_view) override {}
    void Incomplete(int) override {}
    void End(int) override {}

    long long entries = 0;
    int folders = 0;
};

// Kilobytes of a line of /proc/self/status ("VmHWM:", "VmRSS:"), 0 when it is not there.
long StatusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<qsizetype>(std::strlen(field)))
                .trimmed()
                .split(' ')
                .front()
                .toLong();
        }
    }
    return 0;
}

// What one scan costs: its time, and the memory it adds at its peak to what the process held.
struct ScanCost {
    double seconds = -1.0;
    double megabytes = -1.0;
};

// The batch command's own scan of the tree, with the command's options, into a sink that only
// counts or into the entity tree that the run takes. The peak is set back to the resident size
// first (clear_refs 5), so that what the scan adds is the new peak less the size before it.
ScanCost Scan(const QString& dir, bool entityTree) {
    const tarvex::ExcludePatterns none;
    const tarvex::ScanOptions options{.followLinks = false,
                                      .exactNames = true,
                                      .hiddenDirectories = true,
                                      .readableFiles = true,
                                      .excludes = &none,
                                      .workers = tarvex::CatalogueScanner::Workers()};
    tarvex::CatalogueScanner scanner(dir, {QStringLiteral("Root")}, options);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
        clear.close();
    }
    const long before = StatusKilobytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    ScanCost cost;
    if (entityTree) {
        tarvex::ScanTree tree(QStringLiteral("Root"), tarvex::KeyRule::Exact);
        scanner.Read(tree);
        cost.seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        benchmark::DoNotOptimize(tree.TakeEntities().Count());
    } else {
        Counting counting;
        scanner.Read(counting);
        cost.seconds = static_cast<double>(clock.nsecsElapsed()) * 1e-9;
        benchmark::DoNotOptimize(counting.entries);
    }
    cost.megabytes = static_cast<double>(StatusKilobytes("VmHWM:") - before) / 1024.0;
    return cost;
}

// Scan in a child of its own: the memory that the scan takes would stay with this process and be
// counted again in the peak of every child forked after it. Seconds -1 when it failed.
ScanCost SourcesCost(const QString& dir, bool entityTree) {
    int ends[2];
    if (pipe(ends) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        const ScanCost cost = Scan(dir, entityTree);
        const bool written = write(ends[1], &cost, sizeof cost) == sizeof cost;
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    ScanCost cost;
    if (pid < 0 || read(ends[0], &cost, sizeof cost) != sizeof cost) {
        cost = {};
    }
    close(ends[0]);
    int status = 0;
    if (pid > 0) {
        waitpid(pid, &status, 0);
    }
    return cost;
}

// The scan beside fpart's and find's walks of the same tree, each run three times in turn after
// one run that warms the caches; the best of each counts. The batch command gets one container
// that holds everything, so that its distribution is trivial (the largest capacity the command
// takes, 2^53 - 1 bytes, less a little). In the same rounds the command's scan alone runs, into a
// sink that counts (scan_s) and into the entity tree of the run (tree_s), each with the memory
// that it adds at its peak (scan_MB, tree_MB; the highest of the rounds).
ScaleReport WalkSeed(uint64_t seed, double limit) {
    const QString key = Key("s08-walk150k", seed);
    const ScaleInput input = OnDisk(key, [seed] { return Walk150k(seed); });
    const std::vector<std::string> all = Containers({9000000 * kGiga});
    ScaleReport best;
    best.withFpart = true;
    best.files = TreeCache::Files(key);
    double find = 0.0;
    double scan = 0.0;
    double tree = 0.0;
    double scanMB = 0.0;
    double treeMB = 0.0;
    for (int round = 0; round < 4; ++round) {
        const RunReport batch = ScaleRun::Batch(input, all, 2, limit, false, nullptr);
        const RunReport fpart = ScaleRun::FpartWalk(input.path, limit);
        const RunReport walk = ScaleRun::FindWalk(input.path, limit);
        const ScanCost scanned = SourcesCost(input.path, false);
        const ScanCost built = SourcesCost(input.path, true);
        if (batch.outcome != RunReport::Outcome::Finished) {
            best.batch = batch;
            best.fpart = fpart;
            return best;
        }
        if (round == 1 || (round > 1 && batch.seconds < best.batch.seconds)) {
            best.batch = batch;
        }
        if (round == 1 || (round > 1 && fpart.seconds < best.fpart.seconds)) {
            best.fpart = fpart;
        }
        if (round == 1 || (round > 1 && walk.seconds < find)) {
            find = walk.seconds;
        }
        if (round == 1 || (round > 1 && scanned.seconds < scan)) {
            scan = scanned.seconds;
        }
        if (round == 1 || (round > 1 && built.seconds < tree)) {
            tree = built.seconds;
        }
        scanMB = std::max(scanMB, scanned.megabytes);
        treeMB = std::max(treeMB, built.megabytes);
    }
    best.extra = {{"find_s", find},
                  {"ratio_fpart", best.batch.seconds / best.fpart.seconds},
                  {"ratio_find", best.batch.seconds / find},
                  {"scan_s", scan},
                  {"tree_s", tree},
                  {"scan_MB", scanMB},
                  {"tree_MB", treeMB},
                  {"ratio_scan_fpart", scan / best.fpart.seconds},
                  {"ratio_tree_fpart", tree / best.fpart.seconds},
                  {"target_ratio_fpart", 1.5}};
    return best;
}

void RegisterSweeps() {
    for (int method : {1, 2}) {
        for (int gigabytes = 20; gigabytes <= 40; ++gigabytes) {
            const long long capacity = gigabytes * kGiga;
            ScaleFamily four;
            four.seeds = 2;
            four.targetSeconds = 2.0;
            four.run = [=](uint64_t seed, double limit) {
                const QString key = Key("sweep50k", seed);
                const ScaleInput input = AsList(key, [seed] { return Sweep50k(seed); });
                return Measured(input, key, Containers(std::vector<long long>(4, capacity)), method,
                                limit, 0);
            };
            Register("S09_Sweep4/capacity:" + std::to_string(gigabytes) + "G" + Method(method),
                     four);
            ScaleFamily media = four;
            media.run = [=](uint64_t seed, double limit) {
                const QString key = Key("sweep50k", seed);
                const ScaleInput input = AsList(key, [seed] { return Sweep50k(seed); });
                return Measured(input, key, Media(capacity), method, limit, capacity);
            };
            Register("S10_SweepMedia/capacity:" + std::to_string(gigabytes) + "G" + Method(method),
                     media);
        }
    }
}

// One tree onto media of three sizes, about k = 10, 100 and 1,000 discs of it.
void RegisterMediaDiscs() {
    for (int k : {10, 100, 1000}) {
        RegisterMedia("S11_MediaDiscs/k:" + std::to_string(k), "even50k", false, Even50k,
                      static_cast<long long>(std::llround(5e11 * 1.02 / k)), 2, 0.0, 0.0);
    }
}

// A million files from a list onto one Blu-ray disc: what loading and one container cost per
// file.
void RegisterMemory() {
    for (int method : {1, 2}) {
        ScaleFamily family;
        family.seeds = 2;
        family.perFile = true;
        family.run = [=](uint64_t seed, double limit) {
            const QString key = Key("s02-1m", seed);
            const ScaleInput input = AsList(key, [seed] { return Files1M(seed); });
            ScaleReport report = Measured(input, key, Containers({kBd}), method, limit, 0);
            report.extra.emplace_back("target_bytes_per_file", 250.0);
            return report;
        };
        Register("S12_Memory1M" + Method(method), family);
    }
}

// Two containers of 7.8e10 and 5.6e10 bytes over 80 flat files of odd sizes up to `high`.
void RegisterOddFlat(const std::string& name, const std::string& shape, double high,
                     uint64_t family, int seeds) {
    for (int method : {1, 2}) {
        ScaleFamily f;
        f.seeds = seeds;
        f.run = [=](uint64_t seed, double limit) {
            const QString key = Key(shape, seed);
            const ScaleInput input = AsList(key, [=] {
                return tarvex::bench::FlatFiles(
                    tarvex::bench::FlatSizes(80, 1e8, high, true, family, seed));
            });
            return Measured(input, key, Containers({78 * kGiga, 56 * kGiga}), method, limit, 0);
        };
        Register(name + Method(method), f);
    }
}

// The containers that made method 2 stall on one 50,000-file tree, beside their neighbours.
void RegisterCliffs() {
    const std::vector<std::pair<std::string, std::vector<long long>>> sets{
        {"30G+30G+30G+20G", {30 * kGiga, 30 * kGiga, 30 * kGiga, 20 * kGiga}},
        {"31G+30G+30G+20G", {31 * kGiga, 30 * kGiga, 30 * kGiga, 20 * kGiga}},
        {"3x30G", std::vector<long long>(3, 30 * kGiga)},
        {"5x20G", std::vector<long long>(5, 20 * kGiga)},
    };
    for (const auto& [label, capacities] : sets) {
        for (int method : {1, 2}) {
            ScaleFamily family;
            family.seeds = 2;
            family.targetSeconds = 2.0;
            family.run = [=, capacities = capacities](uint64_t seed, double limit) {
                const QString key = Key("sweep50k", seed);
                const ScaleInput input = AsList(key, [seed] { return Sweep50k(seed); });
                return Measured(input, key, Containers(capacities), method, limit, 0);
            };
            Register("R4_Cliffs50k/containers:" + label + Method(method), family);
        }
    }
}

void RegisterAll() {
    RegisterMedia("S01_Files300kCD", "s01-300k", true, Files300k, kCd, 3, 3.0, 150.0);
    RegisterMedia("S02_List1MDVD", "s02-1m", false, Files1M, kDvd, 2, 15.0, 400.0);
    RegisterMedia("S03_OneFolder200k", "s03-onefolder200k", true, OneFolder200k, kDvd, 2, 2.0, 0.0);
    RegisterMedia("S04_Music50k", "s04-music50k", true, Music50k, kDvd, 3, 1.0, 0.0);
    RegisterResidues();
    RegisterFlat("S06_Flat60", 60, 6, 10.0);
    RegisterFlat("S07_Flat80", 80, 7, 0.0);
    ScaleFamily walk;
    walk.seeds = 2;
    walk.perFile = true;
    walk.run = WalkSeed;
    Register("S08_ScanWalk150k", walk);
    RegisterSweeps();
    RegisterMediaDiscs();
    RegisterMemory();
    RegisterMedia("R1_SystemData65k", "r1-systemdata65k", true, SystemData65k, 15000000, 3, 0.0,
                  0.0);
    RegisterOddFlat("R3_OddFlat80", "r3-oddflat80", 5e9, 23, 3);
    // The window's case: sizes whose total passes the first container by a few files, so that
    // what a set leaves out is a few of many.
    RegisterOddFlat("R5_WindowOddFlat80", "r5-windowoddflat80", 1.8e9, 25, 8);
    RegisterCliffs();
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
