/*
 * Divides left-out entries into faults and expected omissions, and builds a message that reports
 * only the faults.
 */
#include "sources/ScanOutcome.h"

#include <QStringList>

#include <algorithm>

#include "base/StringNumbers.h"
#include "settings/NumberText.h"

namespace tarvex {

bool ScanOutcome::IsFault(LeftOutReason reason) {
    // Without a default label, a compiler can warn about an enumerator missing here.
    switch (reason) {
        case LeftOutReason::Unreadable:
        case LeftOutReason::ListingIncomplete:
        case LeftOutReason::NameNotUtf8:
        case LeftOutReason::CaseTwin:
        case LeftOutReason::TooLarge:
            return true;
        case LeftOutReason::TrailingBackslash:
        case LeftOutReason::HiddenDirectory:
        case LeftOutReason::SpecialFile:
        case LeftOutReason::DirectoryLink:
        case LeftOutReason::BrokenLink:
            return false;
    }
    // Reached only by a value outside the enumerators, which then counts as a fault rather than
    // going unreported.
    return true;
}

int ScanOutcome::Faults() const {
    return static_cast<int>(std::count_if(leftOut.begin(), leftOut.end(),
                                          [](const LeftOutEntry& e) { return IsFault(e.reason); }));
}

TarvexError ScanOutcome::LeftOutMessage() const {
    QStringList names;
    for (const LeftOutEntry& e : leftOut) {
        if (IsFault(e.reason) && names.size() < kLeftOutExamples) {
            names << u'"' + e.name + u'"';
        }
    }
    const int faults = Faults();
    // With 7 faults, names holds 5 and the dots are added; with exactly 5 there are none, as no
    // name was dropped.
    if (faults > names.size()) {
        names << QStringLiteral("...");
    }
    return TarvexError(str::ScanLeftOut,
                       {NumberText::Format(faults), names.join(QStringLiteral(", "))});
}

}  // namespace tarvex
