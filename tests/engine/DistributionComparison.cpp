/*
 * Puts the engine's distribution run and the literal one behind like calls, and turns what either
 * gives into text, so that a test can compare two runs as strings. The engine is reached in one
 * call or container by container through SteppedRun. Outcome takes the run as a function and gives
 * a refusal a text too, so runs that must fail alike are compared the same way.
 */
#include "DistributionComparison.h"

#include <bit>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "engine/DistributionRun.h"
#include "engine/ProcessingOrder.h"
#include "reference/ReferenceDistribution.h"

namespace tarvex::test {

namespace {

// The bit pattern tells 0.0 from -0.0, which compare equal, and as text a NaN matches an identical
// NaN, which == would deny.
std::string Bits(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g [%016llx]", v,
                  static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
    return text;
}

std::string Names(const clsEntities& ents) {
    std::string names;
    for (const EntityPtr& e : ents) {
        names += " " + e->EntityName().toStdString();
    }
    return names;
}

// The engine knows only the methods there are; a number other than 2 meant method 1 in the
// window's 16-bit field, and the literal run still reads it so.
SortMethod Method(int SortMethod) {
    // The parameter hides the enum's name, but a name before :: is looked up among types and
    // namespaces only, so the enum is still found.
    return SortMethod == 2 ? SortMethod::StopAtSmallest : SortMethod::LeastFree;
}

}  // namespace

DistributionResult EngineRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                             const QString& RootName) {
    return DistributionRun::Run(Cntnrs, Ents, Method(SortMethod), RootName).value();
}

DistributionResult SteppedRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                              const QString& RootName, int shortestPrefix) {
    // Begin is given no containers and cannot miss them, so an empty collection is refused here,
    // with the number the whole run gives.
    if (Cntnrs.IsEmpty()) {
        throw TarvexError(str::NoContainers);
    }
    DistributionRun::Options options;
    options.shortestPrefix = shortestPrefix;
    std::optional<DistributionRun> run =
        DistributionRun::Begin(Ents, Method(SortMethod), RootName, std::move(options));
    std::vector<double> capacities;
    for (const ContainerPtr& c : Cntnrs) {
        capacities.push_back(c->ContainerCapacity());
    }
    const std::vector<int> order = ProcessingOrder::Of(capacities);
    for (size_t i = 0; i < order.size(); ++i) {
        // The order holds positions from 0, while Item and the container number given to Fill
        // count from 1.
        run->Fill(Cntnrs.Item(order[i] + 1), static_cast<int>(i) + 1,
                  static_cast<int>(order.size()));
    }
    return run->TakeResult().value();
}

DistributionResult EngineRunAskingPrefixes(const clsContainers& Cntnrs, const clsEntities& Ents,
                                           int SortMethod, const QString& RootName) {
    return SteppedRun(Cntnrs, Ents, SortMethod, RootName, 1);
}

DistributionResult LiteralRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                              const QString& RootName) {
    return reference::ReferenceDistribution::Run(Cntnrs, Ents, SortMethod, RootName);
}

std::string Outcome(const DistributionFn& run, const clsContainers& Cntnrs, const clsEntities& Ents,
                    int SortMethod, const QString& RootName) {
    try {
        const DistributionResult result = run(Cntnrs, Ents, SortMethod, RootName);
        std::string text;
        for (const CntnrResult& r : result.ResultTable) {
            int position = 0;
            for (int i = 1; i <= Cntnrs.Count(); ++i) {
                // Containers are matched by pointer, not by name, so two of the same name stay
                // distinct; 0 would mean a container outside the collection.
                if (Cntnrs.Item(i) == r.Cntnr) {
                    position = i;
                }
            }
            text += "container " + std::to_string(position) + ":" + Names(r.CntnrEnts) + "; used " +
                    Bits(r.UsedSize) + "; free " + Bits(r.FreeSize) + "\n";
        }
        return text + "unsorted:" + Names(result.Unsorted) + "\n";
    } catch (const TarvexError& e) {
        return "error " + std::to_string(e.StringNumber()) + "\n";
    }
}

}  // namespace tarvex::test
