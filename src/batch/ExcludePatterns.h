#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "base/TarvexError.h"
#include "batch/GlobPattern.h"

namespace tarvex {

// Shell patterns that leave entries out of a tree, read as rsync and tar read them (see
// GlobPattern). A pattern without "/" matches the name of an entry at any depth; one with "/"
// matches the entry's whole path below the start directory (a leading "/" only anchors it
// there). A trailing "/" restricts a pattern to folders.
class ExcludePatterns {
public:
    ExcludePatterns() = default;
    // Throws TarvexError naming a pattern that is not valid.
    explicit ExcludePatterns(const QStringList& patterns);

    bool IsEmpty() const { return patterns_.empty(); }
    // path: below the start directory, without a leading or trailing "/".
    bool Matches(const QString& path, bool isDirectory) const;

private:
    struct Pattern {
        GlobPattern glob;
        bool wholePath = false;
        bool foldersOnly = false;
    };

    std::vector<Pattern> patterns_;
};

}  // namespace tarvex
