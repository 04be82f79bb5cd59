/*
 * Runs one benchmark family over its seeds and folds each seed's ScaleReport into a single time
 * and a set of counters. Measure calls run for seed after seed, keeps the slowest finished one as
 * worst and tracks the peaks separately. An exception or an unfinished batch run ends the seeds,
 * and the benchmark is then marked as an error instead of getting counters. Tell and FpartText
 * turn a report into the text for verbose output and error messages.
 */
#include "ScaleFamily.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "BenchLimits.h"

namespace tarvex::bench {

namespace {

// Brings its own leading separator, so callers can append it as it is, and is empty without fpart:
// 1.25 s, 35 MB and 12 partitions give "; fpart 1.250 s, 35 MB, 12 parts".
std::string FpartText(const ScaleReport& report, double limit) {
    if (!report.withFpart) {
        return {};
    }
    std::string text = "; fpart " + Fixed(report.fpart.seconds, 3) + " s, " +
                       Fixed(report.fpart.peakMB, 0) + " MB";
    if (report.fpartDiscs >= 0) {
        text += ", " + std::to_string(report.fpartDiscs) + " parts";
    }
    if (report.fpart.outcome != RunReport::Outcome::Finished) {
        text += " (" + report.fpart.Describe(limit, "SIGINT") + ")";
    }
    return text;
}

void Tell(uint64_t seed, const ScaleReport& report, double limit) {
    std::string extra;
    for (const auto& [name, value] : report.extra) {
        extra += ", " + name + " " + Fixed(value, 4);
    }
    std::fprintf(stderr, "  seed %llu: batch %s s, %s MB, %d discs%s%s; %s\n",
                 static_cast<unsigned long long>(seed), Fixed(report.batch.seconds, 4).c_str(),
                 Fixed(report.batch.peakMB, 1).c_str(), report.discs,
                 FpartText(report, limit).c_str(), extra.c_str(),
                 report.batch.Describe(limit, "SIGINT").c_str());
}

}  // namespace

void ScaleFamily::Measure(benchmark::State& state) const {
    const double limit = BenchLimits::LimitSeconds(targetSeconds);
    const int count = BenchLimits::Seeds(seeds);
    ScaleReport worst;
    uint64_t worstSeed = 0;
    double peak = 0.0;
    double fpartSeconds = 0.0;
    double fpartPeak = 0.0;
    double bytesPerFile = 0.0;
    int measured = 0;
    std::string stopped;
    for (auto _ : state) {
        for (uint64_t seed = 1; seed <= static_cast<uint64_t>(count); ++seed) {
            ScaleReport report;
            try {
                report = run(seed, limit);
            } catch (const std::exception& e) {
                stopped = "seed " + std::to_string(seed) + ": " + e.what();
                break;
            }
            if (BenchLimits::Verbose()) {
                Tell(seed, report, limit);
            }
            // These maxima are taken before the outcome is checked and over all seeds reported so
            // far, so peak_MB may belong to another seed than worst_seed.
            peak = std::max(peak, report.batch.peakMB);
            if (perFile && report.files > 0) {
                // Turns megabytes back into bytes: 100 MB over 50,000 files is about 2097 bytes
                // per file. A file count of 0 is skipped, which also avoids dividing by it.
                bytesPerFile = std::max(bytesPerFile, report.batch.peakMB * 1048576.0 /
                                                          static_cast<double>(report.files));
            }
            if (report.withFpart) {
                fpartSeconds = std::max(fpartSeconds, report.fpart.seconds);
                fpartPeak = std::max(fpartPeak, report.fpart.peakMB);
            }
            if (report.batch.outcome != RunReport::Outcome::Finished) {
                stopped = "seed " + std::to_string(seed) + ": " +
                          report.batch.Describe(limit, "SIGINT") + "; peak " +
                          Fixed(report.batch.peakMB, 0) + " MB" + FpartText(report, limit);
                break;
            }
            ++measured;
            // Seeds start at 1, so worstSeed 0 means none has finished yet and the first finished
            // seed is taken even at 0 seconds. On a tie the earlier seed stays.
            if (worstSeed == 0 || report.batch.seconds > worst.batch.seconds) {
                worst = report;
                worstSeed = seed;
            }
        }
        // Google Benchmark uses this time when the benchmark is registered for manual timing;
        // otherwise it would report its own measurement of the whole loop.
        state.SetIterationTime(worst.batch.seconds);
    }
    if (!stopped.empty()) {
        // The counters below are not set after an error, so the message itself has to carry the
        // figures of the seeds that finished before.
        if (measured > 0) {
            stopped += "; before it " + std::to_string(measured) + " seeds, worst " +
                       Fixed(worst.batch.seconds, 3) + " s (seed " + std::to_string(worstSeed) +
                       ")";
        }
        state.SkipWithError(stopped.c_str());
        return;
    }
    state.counters["worst_s"] = worst.batch.seconds;
    state.counters["worst_seed"] = static_cast<double>(worstSeed);
    state.counters["seeds"] = measured;
    state.counters["peak_MB"] = peak;
    if (targetSeconds > 0) {
        state.counters["target_s"] = targetSeconds;
    }
    if (targetMB > 0) {
        state.counters["target_MB"] = targetMB;
    }
    if (worst.withFpart) {
        state.counters["fpart_s"] = fpartSeconds;
        state.counters["fpart_MB"] = fpartPeak;
    }
    // The discs and extra counters come from the worst seed alone, so they describe the same run
    // as worst_s; -1 means not counted and leaves the counter out.
    if (worst.discs >= 0) {
        state.counters["discs"] = worst.discs;
    }
    if (worst.fpartDiscs >= 0) {
        state.counters["fpart_discs"] = worst.fpartDiscs;
    }
    if (bytesPerFile > 0) {
        state.counters["bytes_per_file"] = bytesPerFile;
    }
    for (const auto& [name, value] : worst.extra) {
        state.counters[name] = value;
    }
}

}  // namespace tarvex::bench
