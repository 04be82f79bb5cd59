/*
 * Compiles a shell pattern into a nondeterministic automaton and runs text through it. The
 * constructor appends nodes from left to right, linked by edges that take one character and by
 * empty moves that take none; ReadSet parses a bracket set into sets_, where an edge finds it by
 * index. Matches keeps the set of states reached so far, moves it on with Passes for each
 * character and completes it with Close. Nothing changes after construction.
 */
#include "batch/GlobPattern.h"

#include <QChar>
#include <QStringList>

#include <functional>
#include <iterator>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

// InClass switches on the position in this table, so the order here and its case numbers must
// change together.
const char* const kClasses[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                "lower", "print", "punct", "space", "upper", "xdigit"};

bool InClass(int cls, char32_t c) {
    const QChar::Category category = QChar::category(c);
    switch (cls) {
        case 0:
            return QChar::isLetterOrNumber(c);
        case 1:
            return QChar::isLetter(c);
        case 2:
            return c == U' ' || c == U'\t';
        case 3:
            return category == QChar::Other_Control;
        case 4:
            // ASCII digits only, as with xdigit below, whereas alnum, alpha, lower and upper
            // follow Unicode.
            return c >= U'0' && c <= U'9';
        case 5:
            return QChar::isPrint(c) && !QChar::isSpace(c);
        case 6:
            return QChar::isLower(c);
        case 7:
            return QChar::isPrint(c);
        case 8:
            return QChar::isPunct(c) || QChar::isSymbol(c);
        case 9:
            return QChar::isSpace(c);
        case 10:
            return QChar::isUpper(c);
        case 11:
            return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
        default:
            return false;
    }
}

QString Text(const std::u32string& s) {
    return QString::fromStdU32String(s);
}

[[noreturn]] void Refuse(const QString& pattern, int reason, QStringList args) {
    args.prepend(pattern);
    throw TarvexError(reason, args);
}

}  // namespace

int GlobPattern::AddNode() {
    nodes_.emplace_back();
    return static_cast<int>(nodes_.size()) - 1;
}

void GlobPattern::Edge(int from, Test test, int to, char32_t ch, int set) {
    nodes_[static_cast<size_t>(from)].edges.push_back({test, ch, set, to});
}

GlobPattern::GlobPattern(const QString& pattern) {
    // In UTF-32 a character beyond the basic plane is one element, so "?" takes it whole. Matches
    // converts its text the same way.
    const std::u32string glob = pattern.toStdU32String();
    // at is the node reached by the pattern so far. For "a*b", "a" leads from 0 to 1, "*" loops on
    // 1 with an empty move to 2, and "b" leads from 2 to 3, which accepts.
    int at = AddNode();
    for (size_t i = 0; i < glob.size(); ++i) {
        const char32_t c = glob[i];
        if (c == U'*' && i + 1 < glob.size() && glob[i + 1] == U'*') {
            const bool folders = i + 2 < glob.size() && glob[i + 2] == U'/';
            const int next = AddNode();
            if (folders) {
                // "(anything/)?": no folder, or any run of characters that ends in "/".
                const int inside = AddNode();
                nodes_[static_cast<size_t>(at)].empty.push_back(next);
                Edge(at, Test::Slash, next);
                Edge(at, Test::Any, inside);
                Edge(inside, Test::Any, inside);
                Edge(inside, Test::Slash, next);
                i += 2;
            } else {
                Edge(at, Test::Any, at);
                nodes_[static_cast<size_t>(at)].empty.push_back(next);
                i += 1;
            }
            at = next;
            continue;
        }
        const int next = AddNode();
        if (c == U'*') {
            Edge(at, Test::NotSlash, at);
            nodes_[static_cast<size_t>(at)].empty.push_back(next);
        } else if (c == U'?') {
            // A backslash at the very end has nothing to escape, fails this test and falls through
            // to the last branch as a plain character.
            Edge(at, Test::NotSlash, next);
        } else if (c == U'\\' && i + 1 < glob.size()) {
            Edge(at, Test::Char, next, glob[++i]);
        } else if (c == U'[') {
            const int end = ReadSet(glob, i, pattern);
            if (end < 0) {
                // i stays on the "[", so the characters after it are read again as ordinary
                // pattern.
                Edge(at, Test::Char, next, c);
            } else {
                // ReadSet has just appended the set, so it is the last one in sets_.
                Edge(at, Test::Set, next, 0, static_cast<int>(sets_.size()) - 1);
                i = static_cast<size_t>(end);
            }
        } else {
            Edge(at, Test::Char, next, c);
        }
        at = next;
    }
    accept_ = at;
}

int GlobPattern::ReadSet(const std::u32string& glob, size_t i, const QString& pattern) {
    CharSet set;
    size_t j = i + 1;
    if (j < glob.size() && (glob[j] == U'!' || glob[j] == U'^')) {
        set.negated = true;
        ++j;
    }
    // A fault counts only in a set that closes: an unclosed "[" stands for itself.
    std::function<void()> fault;
    // A "]" right after "[" or its negation is a member, not the end: "[]a]" holds "]" and "a".
    bool first = true;
    for (; j < glob.size(); ++j, first = false) {
        char32_t c = glob[j];
        if (c == U']' && !first) {
            if (fault) {
                fault();
            }
            sets_.push_back(std::move(set));
            return static_cast<int>(j);
        }
        if (c == U'[' && j + 1 < glob.size() && glob[j + 1] == U':') {
            const size_t close = glob.find(U":]", j + 2);
            // Without a closing ":]" the "[" is an ordinary member of the set.
            if (close != std::u32string::npos) {
                const QString name = Text(glob.substr(j + 2, close - j - 2));
                int cls = -1;
                for (size_t k = 0; k < std::size(kClasses); ++k) {
                    if (name == QLatin1StringView(kClasses[k])) {
                        cls = static_cast<int>(k);
                    }
                }
                if (cls < 0 && !fault) {
                    fault = [pattern, name] {
                        QStringList names;
                        for (const char* k : kClasses) {
                            names << QString::fromLatin1(k);
                        }
                        Refuse(
                            pattern, str::BatchPatternUnknownClass,
                            {QStringLiteral("[:%1:]").arg(name), names.join(QStringLiteral(", "))});
                    };
                }
                set.items.push_back({0, 0, cls});
                // This is the "]" of ":]"; the loop's step moves past it.
                j = close + 1;
                continue;
            }
        }
        if (c == U'\\' && j + 1 < glob.size()) {
            c = glob[++j];
        }
        char32_t last = c;
        // A "-" just before the closing "]" is a plain member, so "[a-]" holds "a" and "-". In
        // "[a-f]" j is 1 and k becomes 3, giving the range from "a" to "f".
        if (j + 2 < glob.size() && glob[j + 1] == U'-' && glob[j + 2] != U']') {
            size_t k = j + 2;
            last = glob[k];
            if (last == U'\\' && k + 1 < glob.size()) {
                last = glob[++k];
            }
            // Only the first fault found is kept, and it is thrown when the closing "]" is
            // reached.
            if (last < c && !fault) {
                const QString range = Text(glob.substr(j, k - j + 1));
                fault = [pattern, range] {
                    Refuse(pattern, str::BatchPatternBackwardRange, {range});
                };
            }
            j = k;
        }
        set.items.push_back({c, last, -1});
    }
    // The set was not stored, so sets_ holds closed sets only.
    return -1;
}

bool GlobPattern::InSet(const CharSet& set, char32_t c) const {
    bool found = false;
    for (const SetItem& item : set.items) {
        found = found || (item.cls >= 0 ? InClass(item.cls, c) : item.first <= c && c <= item.last);
    }
    // Negation turns the result round: "[!a]" takes "b" because found is false and negated is
    // true.
    return found != set.negated;
}

// "struct" is needed because the method Edge hides the type of the same name.
bool GlobPattern::Passes(const struct Edge& edge, char32_t c) const {
    switch (edge.test) {
        case Test::Char:
            return c == edge.ch;
        case Test::NotSlash:
            return c != U'/';
        case Test::Any:
            return true;
        case Test::Set:
            // The slash is refused before the set is asked; otherwise a negated set such as "[!a]"
            // would take it.
            return c != U'/' && InSet(sets_[static_cast<size_t>(edge.set)], c);
        case Test::Slash:
            return c == U'/';
    }
    return false;
}

// Adds every state reached without taking a character.
void GlobPattern::Close(std::vector<char>& states) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i] != 0) {
            for (const int to : nodes_[i].empty) {
                states[static_cast<size_t>(to)] = 1;
            }
        }
    }
}

bool GlobPattern::Matches(const QString& text) const {
    // Empty moves only lead forward, to nodes made later, so one pass in order closes a set.
    std::vector<char> states(nodes_.size(), 0);
    states[0] = 1;
    Close(states);
    std::vector<char> next(nodes_.size(), 0);
    // With "a*b" and "acb" the states go from {0} to {1,2}, stay {1,2} after "c", and become
    // {1,2,3} after "b"; 3 accepts.
    for (const char32_t c : text.toStdU32String()) {
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t i = 0; i < states.size(); ++i) {
            if (states[i] == 0) {
                continue;
            }
            for (const struct Edge& e : nodes_[i].edges) {
                if (Passes(e, c)) {
                    next[static_cast<size_t>(e.to)] = 1;
                    any = true;
                }
            }
        }
        // With no state left, further characters cannot bring one back.
        if (!any) {
            return false;
        }
        Close(next);
        states.swap(next);
    }
    // Looked at only after the last character, so the pattern has to cover the whole text; an
    // empty pattern matches only empty text.
    return states[static_cast<size_t>(accept_)] != 0;
}

}  // namespace tarvex
