#pragma once

#include <QString>

#include "engine/CatalogueScanner.h"
#include "model/clsEntities.h"

namespace tarvex {

// Sizes as a medium stores them rather than bare lengths: a file takes whole blocks (its length
// rounded up to the block size), and every file and folder its directory records, an overhead
// of its own plus so much per byte of its name (a disc image stores a name in several
// directory trees); a folder adds the sectors of its own listings, and what it holds. With a
// block of 1 and no overheads every size stays the length.
//
// Records that depend on the name are counted in whole steps of kRecordStep bytes: sizes that
// differ by a few bytes each make the distribution search far longer (a tree of 140,000 files
// onto CDs took minutes instead of seconds with steps of 64 bytes, 17 s with 256, 8 s with 512),
// and a step rounds up, so that the estimate stays on the safe side.
class MediumSizes {
public:
    struct Overheads {
        double entry = 0.0;  // every file and folder
        double perNameByte = 0.0;
        double folder = 0.0;  // every folder, besides its entry
    };

    MediumSizes(double blockSize, Overheads overheads) : block_(blockSize), overheads_(overheads) {}

    // The size of a file of that length and name (its full path).
    double Of(int64_t length, const QString& name) const;
    // Sizes the files of a scan or a list.
    void SizeFiles(ScanOutcome& outcome) const;
    // Sizes the groups of a tree made from such an outcome, whose groups come before what they
    // hold: each is its entry's and its folder's overhead plus the sizes of its children.
    void SizeGroups(clsEntities& tree) const;

    // The bytes of the last part of a path, a folder's trailing "/" left out.
    static qsizetype NameBytes(const QString& name);

    static constexpr double kRecordStep = 512.0;

private:
    double Entry(const QString& name) const;

    double block_;
    Overheads overheads_;
};

}  // namespace tarvex
