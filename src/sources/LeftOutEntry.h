#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace tarvex {

// Why something on disk below the start directory is not in the tree.
enum class LeftOutReason {
    HiddenDirectory,    // a directory whose name starts with "."; not scanned
    SpecialFile,        // a device, FIFO or socket, or, when links are followed, a link to one
    DirectoryLink,      // when links are followed: a link to a directory, which is not followed
    BrokenLink,         // when links are followed: a link whose target is missing or a loop
    Unreadable,         // its kind or length, or a directory's listing, cannot be read
    ListingIncomplete,  // reading the directory failed midway; what was read is in the tree
    NameNotUtf8,        // the name's bytes are no valid UTF-8, so no text names the file
    CaseTwin,  // when names are compared without regard to case: it differs from one already in
               // the tree only in letter case
    TooLarge,  // a length beyond what a size counts exactly (2^53 bytes)
    TrailingBackslash,  // for graft lists: a file whose name ends in "\", which genisoimage
                        // cannot read back from a graft point
};

// One thing left out of a tree, named as the tree would name it.
struct LeftOutEntry {
    QString name;     // the full path as the tree would name it; a directory's ends with "/"
    QByteArray path;  // the same path in the file system's bytes
    LeftOutReason reason = LeftOutReason::Unreadable;
    QString error;  // the system's reason, for Unreadable and ListingIncomplete

    // The entry `name` (the file system's bytes, which need be no UTF-8) inside the folder whose
    // full path is `folder` (empty for what lies above the tree); error: an errno value, or 0.
    static LeftOutEntry Below(const QString& folder, std::string_view name, bool isFolder,
                              LeftOutReason reason, int error);
};

// When links are followed: a link to a file whose target lies outside the start directory.
struct OutsideLink {
    QString name;
    QString target;
};

}  // namespace tarvex
