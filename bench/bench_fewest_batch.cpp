// The fewest discs in the whole batch command: `tarvex-batch --from-list FILE --media Disc=SIZE
// --method fewest --lists DIR --output REPORT` as a child process (support/ChildCommand.h), timed
// and measured for peak memory, on large trees of folders. Beside it, on the same list: methods
// 1 and 2 (each stopped at its own time limit, reported as "> N s"), `fpart -s SIZE` and
// first-fit decreasing over the files. The count, the bound, the proof and the folders opened
// are read from the report's last line. Per seed one line on standard error; the benchmark's
// time is the worst seed's fewest run, and its counters are those of that seed:
//   bound, count, proven (1 or 0), opened, m1 and m2 (their discs, -1 over their limit), m1_s and
//   m2_s, fpart, ffd, peak_MB and target_s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "support/BenchLimits.h"
#include "support/ChildCommand.h"
#include "support/ScaleRun.h"
#include "support/ScaleTrees.h"
#include "support/TreeCache.h"

namespace {

using tarvex::bench::BenchLimits;
using tarvex::bench::ChildCommand;
using tarvex::bench::FolderTree;
using tarvex::bench::RunReport;
using tarvex::bench::ScaleInput;
using tarvex::bench::ScaleRun;
using tarvex::bench::TreeCache;

constexpr long long kDvd = 4700372992;
constexpr long long kBd = 25025314816;

// What the fewest discs' last report line says.
struct Proof {
    int count = -1;
    int bound = -1;
    int opened = -1;
    bool proven = false;
};

Proof ProofOf(const QString& reportPath) {
    QFile file(reportPath);
    Proof proof;
    if (!file.open(QIODevice::ReadOnly)) {
        return proof;
    }
    // The line is the last one; the report can be large, so only its end is read.
    file.seek(std::max<qint64>(0, file.size() - 4096));
    const QString tail = QString::fromUtf8(file.readAll());
    static const QRegularExpression proven(
        QStringLiteral(R"(Discs of Disc: (\d+), the fewest possible.*folders opened: (\d+)\.)"));
    static const QRegularExpression gap(QStringLiteral(
        R"(Discs of Disc: (\d+), at most \d+ more .* lower bound is (\d+); folders opened: (\d+)\.)"));
    if (const QRegularExpressionMatch m = proven.match(tail); m.hasMatch()) {
        proof = {m.captured(1).toInt(), m.captured(1).toInt(), m.captured(2).toInt(), true};
    } else if (const QRegularExpressionMatch g = gap.match(tail); g.hasMatch()) {
        proof = {g.captured(1).toInt(), g.captured(2).toInt(), g.captured(3).toInt(), false};
    }
    return proof;
}

RunReport FewestRun(const ScaleInput& input, long long capacity, double limit, Proof& proof) {
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/tarvex-bench-XXXXXX"));
    const std::string report = QFile::encodeName(scratch.filePath("report.txt")).toStdString();
    const RunReport run = ChildCommand::Run(
        {ScaleRun::BatchProgram(), "--from-list", QFile::encodeName(input.path).toStdString(),
         "--media", "Disc=" + std::to_string(capacity), "--method", "fewest", "--lists",
         QFile::encodeName(scratch.filePath("lists")).toStdString(), "--output", report},
        "/dev/null", limit);
    proof = ProofOf(QString::fromStdString(report));
    return run;
}

// First-fit decreasing over the sizes of the list's files, as many discs as it opens.
int FirstFitDecreasing(const QString& list, long long capacity) {
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    std::vector<long long> sizes;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const long long size = line.left(line.indexOf('\t')).toLongLong();
        if (size <= capacity) {
            sizes.push_back(size);
        }
    }
    std::sort(sizes.rbegin(), sizes.rend());
    std::vector<long long> free;
    for (long long s : sizes) {
        const auto it =
            std::find_if(free.begin(), free.end(), [s](long long room) { return room >= s; });
        if (it == free.end()) {
            free.push_back(capacity - s);
        } else {
            *it -= s;
        }
    }
    return static_cast<int>(free.size());
}

struct Family {
    std::string shape;  // the key of the cached list
    std::function<FolderTree(uint64_t)> make;
    long long capacity = 0;
    int seeds = 1;
    double targetSeconds = 0.0;
    double methodSeconds = 60.0;  // where methods 1 and 2 are stopped
};

void Measure(benchmark::State& state, const Family& family) {
    const double limit = BenchLimits::LimitSeconds(family.targetSeconds);
    const int seeds = BenchLimits::Seeds(family.seeds);
    std::vector<std::pair<std::string, double>> worst;
    double worstSeconds = -1.0;
    for (auto _ : state) {
        for (uint64_t seed = 1; seed <= static_cast<uint64_t>(seeds); ++seed) {
            const QString key =
                QStringLiteral("v1-%1-seed%2").arg(QString::fromStdString(family.shape)).arg(seed);
            const ScaleInput input{TreeCache::AsList(key, [&] { return family.make(seed); }), true};
            Proof proof;
            const RunReport fewest = FewestRun(input, family.capacity, limit, proof);
            int methods[2] = {-1, -1};
            double methodSeconds[2] = {0.0, 0.0};
            for (int m = 1; m <= 2; ++m) {
                int discs = -1;
                const RunReport run =
                    ScaleRun::Batch(input, {"--media", "Disc=" + std::to_string(family.capacity)},
                                    m, family.methodSeconds, true, &discs);
                methods[m - 1] = run.outcome == RunReport::Outcome::Finished ? discs : -1;
                methodSeconds[m - 1] = run.seconds;
            }
            int fpart = -1;
            ScaleRun::Fpart(input, family.capacity, limit, &fpart);
            const int ffd = FirstFitDecreasing(input.path, family.capacity);
            std::fprintf(
                stderr,
                "  %s seed %llu: fewest %.3f s, %.0f MB, %d discs, bound %d, %s, %d "
                "folders opened; method 1 %s; method 2 %s; fpart %d; ffd %d\n",
                family.shape.c_str(), static_cast<unsigned long long>(seed), fewest.seconds,
                fewest.peakMB, proof.count, proof.bound, proof.proven ? "proven" : "not proven",
                proof.opened,
                methods[0] >= 0 ? (std::to_string(methods[0]) + " discs in " +
                                   std::to_string(methodSeconds[0]) + " s")
                                      .c_str()
                                : ("> " + std::to_string(family.methodSeconds) + " s").c_str(),
                methods[1] >= 0 ? (std::to_string(methods[1]) + " discs in " +
                                   std::to_string(methodSeconds[1]) + " s")
                                      .c_str()
                                : ("> " + std::to_string(family.methodSeconds) + " s").c_str(),
                fpart, ffd);
            if (fewest.outcome != RunReport::Outcome::Finished) {
                state.SkipWithError(
                    ("seed " + std::to_string(seed) + ": " + fewest.message).c_str());
                return;
            }
            if (fewest.seconds > worstSeconds) {
                worstSeconds = fewest.seconds;
                worst = {{"bound", proof.bound},
                         {"count", proof.count},
                         {"proven", proof.proven ? 1 : 0},
                         {"opened", proof.opened},
                         {"m1", methods[0]},
                         {"m1_s", methodSeconds[0]},
                         {"m2", methods[1]},
                         {"m2_s", methodSeconds[1]},
                         {"fpart", fpart},
                         {"ffd", ffd},
                         {"peak_MB", fewest.peakMB},
                         {"worst_seed", static_cast<double>(seed)}};
            }
        }
        state.SetIterationTime(worstSeconds);
    }
    for (const auto& [name, value] : worst) {
        state.counters[name] = value;
    }
    state.counters["target_s"] = family.targetSeconds;
}

void Register(const std::string& name, const Family& family) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [family](benchmark::State& state) { Measure(state, family); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Photos of about 5 MB in 200 folders of one or two levels (years and events).
    Register("F1_Photos50kBD", {"f1-photos50k",
                                [](uint64_t seed) {
                                    return tarvex::bench::RandomTree(50000, 200, 2, 0.5, 2.5e11, 31,
                                                                     seed);
                                },
                                kBd, 3, 5.0});
    Register(
        "F2_Music50kDVD",
        {"s04-music50k", [](uint64_t seed) { return tarvex::bench::MusicLibrary(50000, seed); },
         kDvd, 3, 5.0});
    Register("F3_Files1MDVD", {"s02-1m",
                               [](uint64_t seed) {
                                   return tarvex::bench::RandomTree(1000000, 28000, 6, 2.0, 4.4e11,
                                                                    2, seed);
                               },
                               kDvd, 1, 60.0});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
