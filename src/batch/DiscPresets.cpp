#include "batch/DiscPresets.h"

#include <QStringList>

namespace tarvex {

namespace {

// Capacities: CD-R of 80 minutes (360,000 sectors), DVD+R, DVD+R DL, BD-R and BD-R DL, the
// smallest of each kind.
constexpr DiscPreset kPresets[] = {
    {"cd", 737280000.0, 2048.0, 200.0, 4.0, 4608.0, 1048576.0},
    {"dvd", 4700372992.0, 2048.0, 200.0, 4.0, 4608.0, 1048576.0},
    {"dvd-dl", 8543666176.0, 2048.0, 200.0, 4.0, 4608.0, 1048576.0},
    {"bd", 25025314816.0, 2048.0, 200.0, 4.0, 4608.0, 1048576.0},
    {"bd-dl", 50050629632.0, 2048.0, 200.0, 4.0, 4608.0, 1048576.0},
};

}  // namespace

std::span<const DiscPreset> DiscPresets::All() {
    return kPresets;
}

const DiscPreset* DiscPresets::Find(const QString& name) {
    for (const DiscPreset& p : kPresets) {
        if (name == QLatin1StringView(p.name)) {
            return &p;
        }
    }
    return nullptr;
}

QString DiscPresets::Names() {
    QStringList names;
    for (const DiscPreset& p : kPresets) {
        names << QString::fromLatin1(p.name);
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace tarvex
