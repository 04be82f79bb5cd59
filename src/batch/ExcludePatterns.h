#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

namespace tarvex {

// Shell patterns that leave entries out of a tree, read as rsync and tar read them: "*" matches
// any run of characters but "/", "?" one character but "/", "[...]" one of a set ("[!...]" or
// "[^...]" one outside it), "\" takes the next character as it is, and "**" matches across
// folders ("**/" also no folder at all). A pattern without "/" matches the name of an entry at any
// depth; one with "/" matches the entry's whole path below the start directory (a leading "/"
// only anchors it there). A trailing "/" restricts a pattern to folders.
class ExcludePatterns {
public:
    ExcludePatterns() = default;
    explicit ExcludePatterns(const QStringList& patterns);

    bool IsEmpty() const { return patterns_.empty(); }
    // path: below the start directory, without a leading or trailing "/".
    bool Matches(const QString& path, bool isDirectory) const;

private:
    struct Pattern {
        QRegularExpression expression;
        bool wholePath = false;
        bool foldersOnly = false;
    };

    static QString Expression(const QString& glob);

    std::vector<Pattern> patterns_;
};

}  // namespace tarvex
