// Reads any bytes as a list of `--from-list`, once as lines and once as NUL-separated records.
// Reading may refuse the list with a TarvexError; anything else is a fault. A list that reads
// gives a tree whose every entry lies in the folder named before it and adds one part to its
// folder's path, and that tree, written out again as a list (each file with its size, each
// folder as a folder record), reads to the same tree. With exclude patterns the tree keeps only
// entries of the tree without them, and is that tree when nothing was excluded.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

#include "base/TarvexError.h"
#include "sources/ExcludePatterns.h"
#include "sources/FileList.h"

namespace {

using tarvex::ExcludePatterns;
using tarvex::FileList;
using tarvex::ScanEntry;
using tarvex::ScanOutcome;
using tarvex::TarvexError;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

QStringList Rows(const ScanOutcome& outcome) {
    QStringList rows;
    for (const ScanEntry& e : outcome.entries) {
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(e.name)
                    .arg(e.isGroup)
                    .arg(e.size)
                    .arg(e.parent)
                    .arg(e.complete);
    }
    return rows;
}

// The top folder first, every other entry below a folder that came before it, one part longer.
void CheckShape(const ScanOutcome& outcome) {
    Require(outcome.leftOut.empty() && outcome.linksOutside.empty() && !outcome.cancelled);
    if (outcome.entries.empty()) {
        return;
    }
    Require(outcome.entries.front().isGroup && outcome.entries.front().parent.isEmpty());
    QSet<QString> names;
    QSet<QString> groups;
    for (const ScanEntry& e : outcome.entries) {
        Require(!names.contains(e.name));
        names.insert(e.name);
        Require(e.isGroup == e.name.endsWith(u'/'));
        Require(e.size >= 0 && (!e.isGroup || e.size == 0));
        if (&e != &outcome.entries.front()) {
            Require(groups.contains(e.parent) && e.name.startsWith(e.parent));
            const QString part = e.name.mid(e.parent.size()).chopped(e.isGroup ? 1 : 0);
            Require(!part.isEmpty() && !part.contains(u'/'));
        }
        if (e.isGroup) {
            groups.insert(e.name);
        }
    }
}

// "/" and "./" as a top folder cannot be a record of their own, and need none: such a top folder
// holds a file or two paths that part in it.
QByteArray AsList(const ScanOutcome& outcome, char separator) {
    QByteArray list;
    for (const ScanEntry& e : outcome.entries) {
        if (&e == &outcome.entries.front() &&
            (e.name == QStringLiteral("/") || e.name == QStringLiteral("./"))) {
            continue;
        }
        list += QByteArray::number(static_cast<qint64>(e.size)) + '\t' + QFile::encodeName(e.name) +
                separator;
    }
    return list;
}

void CheckExcludes(const QByteArray& bytes, bool nullSeparated, const ScanOutcome& whole) {
    static const ExcludePatterns excludes({QStringLiteral("*a*"), QStringLiteral("b/"),
                                           QStringLiteral("**/c?"), QStringLiteral("/d")});
    const ScanOutcome some =
        FileList::Parse(bytes, nullSeparated, QStringLiteral("fuzz"), excludes);
    QHash<QString, const ScanEntry*> byName;
    for (const ScanEntry& e : whole.entries) {
        byName.insert(e.name, &e);
    }
    const QString top = whole.entries.empty() ? QString() : whole.entries.front().name;
    for (const ScanEntry& e : some.entries) {
        const ScanEntry* same = byName.value(e.name);
        Require(same != nullptr && same->size == e.size && same->parent == e.parent);
        if (&e != &some.entries.front()) {
            QString below = e.name.mid(top.size());
            if (below.endsWith(u'/')) {
                below.chop(1);
            }
            Require(!excludes.Matches(below, e.isGroup));
        }
    }
    Require(some.excluded > 0 || Rows(some) == Rows(whole));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const bool nullSeparated : {false, true}) {
        ScanOutcome outcome;
        try {
            outcome = FileList::Parse(bytes, nullSeparated, QStringLiteral("fuzz"));
        } catch (const TarvexError&) {
            continue;
        }
        CheckShape(outcome);
        const ScanOutcome again = FileList::Parse(AsList(outcome, nullSeparated ? '\0' : '\n'),
                                                  nullSeparated, QStringLiteral("fuzz"));
        Require(Rows(again) == Rows(outcome));
        CheckExcludes(bytes, nullSeparated, outcome);
    }
    return 0;
}
