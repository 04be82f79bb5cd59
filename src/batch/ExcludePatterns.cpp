/*
 * Reduces each pattern to a glob and two flags on construction, then tries them in the order given
 * until one matches.
 */
#include "batch/ExcludePatterns.h"

namespace tarvex {

ExcludePatterns::ExcludePatterns(const QStringList& patterns) {
    for (const QString& given : patterns) {
        QString glob = given;
        bool foldersOnly = false;
        while (glob.size() > 1 && glob.endsWith(u'/')) {
            glob.chop(1);
            foldersOnly = true;
        }
        // Decided after the trailing slashes are gone and before the leading ones go: "build/"
        // still matches by name at any depth, while "/build" matches only the whole path "build".
        const bool wholePath = glob.contains(u'/');
        while (glob.startsWith(u'/')) {
            glob.remove(0, 1);
        }
        try {
            patterns_.push_back({GlobPattern(glob), wholePath, foldersOnly});
        } catch (TarvexError& error) {
            // Named as given, not as it is matched.
            QStringList args = error.Args();
            args[0] = given;
            throw TarvexError(error.StringNumber(), args);
        }
    }
}

bool ExcludePatterns::Matches(const QString& path, bool isDirectory) const {
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and is the whole path.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    for (const Pattern& p : patterns_) {
        if (p.foldersOnly && !isDirectory) {
            continue;
        }
        if (p.glob.Matches(p.wholePath ? path : name)) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvex
