#include "DistributionComparison.h"

#include <bit>
#include <cstdio>

#include "base/TarvexError.h"
#include "engine/DistributionRun.h"
#include "reference/ReferenceDistribution.h"

namespace tarvex::test {

namespace {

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

}  // namespace

DistributionResult EngineRun(const clsContainers& Cntnrs, const clsEntities& Ents, int SortMethod,
                             const QString& RootName) {
    // The engine knows only the methods there are; a number other than 2 meant method 1 in the
    // window's 16-bit field, and the literal run still reads it so.
    const auto method = SortMethod == 2 ? SortMethod::StopAtSmallest : SortMethod::LeastFree;
    return DistributionRun::Run(Cntnrs, Ents, method, RootName).value();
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
