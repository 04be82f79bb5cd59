/*
 * Turns byte lengths into the space a medium takes. SizeFiles overwrites each file's length in
 * place, so a second call would charge blocks and records again; SizeGroups then sums those sizes
 * up through the tree.
 */
#include "batch/MediumSizes.h"

#include <QFile>

#include <cmath>

namespace tarvex {

qsizetype MediumSizes::NameBytes(const QString& name) {
    const QStringView path = name.endsWith(u'/') ? QStringView(name).chopped(1) : QStringView(name);
    return QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1).toString()).size();
}

double MediumSizes::Entry(const QString& name) const {
    // Without a cost per name byte, the entry overhead is returned unrounded.
    if (overheads_.perNameByte == 0.0) {
        return overheads_.entry;
    }
    const double records =
        overheads_.entry + overheads_.perNameByte * static_cast<double>(NameBytes(name));
    // With entry 400 and 12 per byte, a 10-byte name gives 520, hence 1024.
    return std::ceil(records / kRecordStep) * kRecordStep;
}

double MediumSizes::Of(int64_t length, const QString& name) const {
    const auto block = static_cast<int64_t>(block_);
    // With blocks of 2048, length 2049 takes two and length 0 none; the block size must be at
    // least 1, being the divisor here.
    const int64_t blocks = length / block + (length % block != 0 ? 1 : 0);
    return static_cast<double>(blocks) * block_ + Entry(name);
}

void MediumSizes::SizeFiles(ScanOutcome& outcome) const {
    for (ScanEntry& e : outcome.entries) {
        if (!e.isGroup) {
            e.size = static_cast<int64_t>(Of(e.size, e.name));
        }
    }
}

void MediumSizes::SizeGroups(clsEntities& tree) const {
    // Without overheads the groups keep the sizes they came with.
    if (overheads_.entry == 0.0 && overheads_.perNameByte == 0.0 && overheads_.folder == 0.0) {
        return;
    }
    for (const EntityPtr& e : tree) {
        if (e->IsGroup()) {
            e->SetEntitySize(Entry(e->EntityName()) + overheads_.folder);
        }
    }
    // Backwards, so that every group is complete before it is added to its parent.
    for (int i = tree.Count(); i >= 1; --i) {
        const EntityPtr& e = tree.Item(i);
        if (e->ParEnt() && e->ParEnt()->IsGroup()) {
            e->ParEnt()->SetEntitySize(e->ParEnt()->EntitySize() + e->EntitySize());
        }
    }
}

}  // namespace tarvex
