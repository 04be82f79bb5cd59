/*
 * Works out the block size, overheads and reserve in force, and builds the version line. A value
 * given explicitly wins; otherwise the four size getters share one search over the presets of the
 * containers and --media, while the reserve depends on the one container asked about. Nothing is
 * cached, so results follow the fields as they stand at the call.
 */
#include "batch/BatchOptions.h"

#include <algorithm>

#include "BuildInfo.h"
#include "batch/DiscPresets.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

// The largest value that the presets among the containers imply for a built tree, or fallback.
double Implied(const BatchOptions& options, double DiscPreset::*field, double fallback) {
    if (!options.BuildsTree()) {
        return fallback;
    }
    double implied = fallback;
    // Lets the first preset replace the fallback even with a smaller value: fallback 1.0 and a
    // lone preset of 0.5 give 0.5.
    bool found = false;
    const auto take = [&](const BatchOptions::Container& c) {
        if (c.preset != nullptr) {
            implied = found ? std::max(implied, c.preset->*field) : c.preset->*field;
            found = true;
        }
    };
    for (const BatchOptions::Container& c : options.containers) {
        take(c);
    }
    if (options.media) {
        take(*options.media);
    }
    return implied;
}

}  // namespace

double BatchOptions::BlockSize() const {
    return blockSize.value_or(Implied(*this, &DiscPreset::blockSize, 1.0));
}

double BatchOptions::EntryOverhead() const {
    return entryOverhead.value_or(Implied(*this, &DiscPreset::entryOverhead, 0.0));
}

double BatchOptions::NameOverhead() const {
    return nameOverhead.value_or(Implied(*this, &DiscPreset::nameOverhead, 0.0));
}

double BatchOptions::FolderOverhead() const {
    return folderOverhead.value_or(Implied(*this, &DiscPreset::folderOverhead, 0.0));
}

double BatchOptions::ReserveOf(const Container& container) const {
    // Tests presence, not value, so an explicit 0 still overrides the preset's reserve.
    if (reserve) {
        return *reserve;
    }
    return BuildsTree() && container.preset != nullptr ? container.preset->reserve : 0.0;
}

QString BatchOptions::VersionText() {
    // A fixed locale keeps the user's own from affecting the number format.
    const QLocale c(QLocale::C);
    return QStringLiteral("tarvex-batch ") + NumberText::Format(build::kVersionMajor, c) + u'.' +
           NumberText::Format(build::kVersionMinor, c) + u'.' +
           NumberText::Format(build::kVersionRevision, c) + u'\n';
}

}  // namespace tarvex
