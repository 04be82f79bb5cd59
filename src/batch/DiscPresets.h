#pragma once

#include <QString>

#include <span>

namespace tarvex {

// The disc presets of a capacity, with what a disc image of that kind spends beyond the bytes of
// its files: every file's data takes whole 2048-byte sectors, every file and folder takes
// directory records (ISO 9660 with Rock Ridge, and Joliet again), every folder its own sectors in
// both directory trees, and the image a fixed part (volume descriptors, path tables, padding) and
// the folders above what a disc receives, which no entity's size counts. The figures were
// measured with genisoimage and xorriso (see the README), so that a plan made with them gives
// images that fit.
struct DiscPreset {
    const char* name;
    double capacity;        // the user-data bytes of a single-session disc
    double blockSize;       // a file's data is rounded up to whole blocks
    double entryOverhead;   // the directory records of a file, a link or a folder
    double nameOverhead;    // and so much more per byte of its name
    double folderOverhead;  // the sectors of a folder's own listings and path table entries
    double reserve;         // taken off the capacity, for the image's fixed part
};

class DiscPresets {
public:
    static std::span<const DiscPreset> All();
    // The preset of that name (case-sensitive), or nullptr.
    static const DiscPreset* Find(const QString& name);
    // "cd, dvd, ...", for the messages and the help.
    static QString Names();
};

}  // namespace tarvex
