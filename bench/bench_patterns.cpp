// The exclude patterns of tarvex-batch on the names of a scan: plain patterns, one of many stars
// on names that almost match it (where a backtracking matcher takes time exponential in the
// stars, and a regular expression engine gives up), and folders crossed by "**".

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <vector>

#include "batch/ExcludePatterns.h"

namespace {

constexpr int kPaths = 10000;

std::vector<QString> Paths(const QString& name) {
    std::vector<QString> paths;
    paths.reserve(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        paths.push_back(QStringLiteral("top/sub%1/deeper/%2%3").arg(i % 97).arg(name).arg(i));
    }
    return paths;
}

void Match(benchmark::State& state, const QStringList& patterns, const QString& name,
           int expected) {
    const tarvex::ExcludePatterns excludes(patterns);
    const std::vector<QString> paths = Paths(name);
    for (auto _ : state) {
        int matched = 0;
        for (const QString& path : paths) {
            matched += excludes.Matches(path, false) ? 1 : 0;
        }
        if (matched != expected) {
            state.SkipWithError("the patterns matched the wrong paths");
        }
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * kPaths);
}

void BM_PlainPatterns(benchmark::State& state) {
    Match(state, {"*.tmp", ".cache/", "build/**/*.o"}, QStringLiteral("photo.jpg"), 0);
}
BENCHMARK(BM_PlainPatterns)->Unit(benchmark::kMillisecond);

// 24 times "*a", then "*c", on names of 30 a's and a digit or two: none matches, and every star
// could take any run of a's.
void BM_ManyStarsThatAlmostMatch(benchmark::State& state) {
    Match(state, {QString("*a").repeated(24) + "*c"}, QString(30, 'a'), 0);
}
BENCHMARK(BM_ManyStarsThatAlmostMatch)->Unit(benchmark::kMillisecond);

void BM_FoldersCrossedByDoubleStars(benchmark::State& state) {
    Match(state, {"**/sub1/**/*[0-9]"}, QStringLiteral("file"), kPaths / 97 + 1);
}
BENCHMARK(BM_FoldersCrossedByDoubleStars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
