#pragma once

#include <QString>

#include <string>
#include <vector>

namespace tarvex {

// One shell pattern, matched as rsync matches its patterns: "*" matches any run of characters but
// "/", "?" one character but "/", "[...]" one character of a set ("[!...]" or "[^...]" one outside
// it; ranges "a-z", classes "[:alpha:]", "\" before a character), never "/"; "\" takes the next
// character as it is; "**" matches any run of characters, "/" included, and "**/" also no folder at
// all. The pattern is a small automaton that is run over the text once, every state at a time, so
// that the time of a match grows with the lengths of pattern and text alone: no pattern can make
// it backtrack (a regular expression engine gives up on "*a*a*a...", and the pattern then matches
// nothing).
class GlobPattern {
public:
    // Throws TarvexError naming the pattern: str::BatchPatternBackwardRange for a range that runs
    // backwards ("[z-a]"), str::BatchPatternUnknownClass for an unknown class ("[[:letter:]]"). A
    // "[" that no "]" closes stands for itself.
    explicit GlobPattern(const QString& pattern);

    bool Matches(const QString& text) const;

private:
    enum class Test { Char, NotSlash, Any, Set, Slash };

    struct SetItem {
        char32_t first;
        char32_t last;
        int cls;  // a class, or -1 for the range first-last
    };

    struct Edge {
        Test test;
        char32_t ch;  // Char
        int set;      // Set: index into sets_
        int to;
    };

    struct Node {
        std::vector<Edge> edges;
        std::vector<int> empty;  // reached without taking a character
    };

    struct CharSet {
        std::vector<SetItem> items;
        bool negated = false;
    };

    int AddNode();
    void Edge(int from, Test test, int to, char32_t ch = 0, int set = -1);
    // Reads the set that starts at the "[" at i; -1 when no "]" closes it.
    int ReadSet(const std::u32string& glob, size_t i, const QString& pattern);
    bool InSet(const CharSet& set, char32_t c) const;
    bool Passes(const struct Edge& edge, char32_t c) const;
    void Close(std::vector<char>& states) const;

    std::vector<Node> nodes_;
    std::vector<CharSet> sets_;
    int accept_ = 0;
};

}  // namespace tarvex
