#include "batch/ListFiles.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

bool KeptInFileName(char32_t c) {
    return QChar::isLetterOrNumber(c) || c == U'.' || c == U'-' || c == U'_';
}

QString SafeName(const QString& name) {
    std::u32string kept = name.toStdU32String().substr(0, ListFiles::kNameLength);
    for (char32_t& c : kept) {
        if (!KeptInFileName(c)) {
            c = U'_';
        }
    }
    return QString::fromStdU32String(kept);
}

// Refuses a name that its separator would split: lists of lines cannot hold a line break
// (rsync ends a line at a carriage return too), and no list can hold a NUL byte.
QByteArray Entry(const QByteArray& bytes, const QString& name, bool nullSeparated) {
    if (bytes.contains('\0')) {
        throw TarvexError(str::BatchNameHasNul, {ListFiles::ShownName(name)});
    }
    if (!nullSeparated && (bytes.contains('\n') || bytes.contains('\r'))) {
        throw TarvexError(str::BatchNameHasLineBreak, {ListFiles::ShownName(name)});
    }
    return bytes + (nullSeparated ? '\0' : '\n');
}

// rsync takes a line that starts with "#" or ";" for a comment; "./" in front names the same path.
QByteArray PathEntry(const QByteArray& bytes, const QString& name, bool nullSeparated) {
    const bool comment = bytes.startsWith('#') || bytes.startsWith(';');
    return Entry(comment ? "./" + bytes : bytes, name, nullSeparated);
}

QByteArray Entry(const QString& name, bool nullSeparated) {
    return PathEntry(QFile::encodeName(name), name, nullSeparated);
}

void Append(const ByteSink& write, const ListForms& forms, const clsEntity& e, bool nullSeparated,
            const ImagePaths* graftPoints) {
    forms.ForEachLine(e, [&](const QString& name) {
        if (graftPoints != nullptr) {
            write(Entry(QFile::encodeName(graftPoints->GraftPoint(name)), name, false));
        } else {
            write(Entry(name, nullSeparated));
        }
    });
}

// The outermost unsorted entities are found once, by the walk of unsorted.txt, which keeps those
// that hold nothing (few, as a rule) for empty.txt after it; empty.txt finds them itself only
// when it comes first.
class UnsortedWalk {
public:
    void Unsorted(const ByteSink& write, const DistributionResult& result, const ListForms& forms,
                  bool nullSeparated, const ImagePaths* graftPoints) {
        Walk(result,
             [&](const clsEntity& e) { Append(write, forms, e, nullSeparated, graftPoints); });
    }

    void Empty(const ByteSink& write, const DistributionResult& result, const ListForms& forms,
               bool nullSeparated, const ImagePaths* graftPoints) {
        if (!empty_) {
            Walk(result, {});
        }
        for (const EntityPtr& e : *empty_) {
            Append(write, forms, *e, nullSeparated, graftPoints);
        }
        empty_.reset();
    }

private:
    // Keeps the outermost unsorted entities that hold nothing and hands the others to `other`.
    void Walk(const DistributionResult& result,
              const std::function<void(const clsEntity&)>& other) {
        std::vector<EntityPtr> empty;
        for (EntityPtr& e : ListForms::OutermostUnsorted(result.Unsorted)) {
            if (ListForms::IsEmpty(*e)) {
                empty.push_back(std::move(e));
            } else if (other) {
                other(*e);
            }
        }
        empty_ = std::move(empty);
    }

    std::optional<std::vector<EntityPtr>> empty_;
};

// More bytes than the lines of these entities take when each is a line of its own: a character
// is at most three bytes of UTF-8, and "./" and the separator come on top. A list built in
// memory is reserved at this size once, so that it is not grown step by step, which for a large
// tree would leave each old step behind in the heap; the pages it never reaches are never
// touched. A line that the bound did not count (the contents of a folder listed by its files)
// still grows the list.
qsizetype Bound(const clsEntities& ents) {
    qsizetype bytes = 0;
    for (const EntityPtr& e : ents) {
        bytes += 3 * e->NameSize() + 3;
    }
    return bytes;
}

// Makes every line and drops it, for the first name that no list can hold: the containers' in
// turn, then the unsorted entities in one walk, whichever of the two files each goes to, then
// the left-out entries, the order in which the lists were once made all in memory.
void Refuse(const DistributionResult& result, const ListForms& forms,
            const std::vector<LeftOutEntry>& leftOut, bool nullSeparated,
            const ImagePaths* graftPoints) {
    const ByteSink discard = [](QByteArrayView) {};
    for (const CntnrResult& r : result.ResultTable) {
        for (const EntityPtr& e : r.CntnrEnts) {
            Append(discard, forms, *e, nullSeparated, graftPoints);
        }
    }
    for (const EntityPtr& e : ListForms::OutermostUnsorted(result.Unsorted)) {
        Append(discard, forms, *e, nullSeparated, graftPoints);
    }
    for (const LeftOutEntry& e : leftOut) {
        PathEntry(e.path, e.name, nullSeparated);
    }
}

// A name of millions is looked at here: only a control character needs a closer look.
bool Refusable(QStringView text, bool nullSeparated) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 &&
            (c == QChar(u'\0') || (!nullSeparated && (c == u'\n' || c == u'\r')))) {
            return true;
        }
    }
    return false;
}

bool Refusable(const clsEntities& ents, bool nullSeparated) {
    return std::any_of(ents.begin(), ents.end(), [nullSeparated](const EntityPtr& e) {
        return Refusable(e->HeldName(), nullSeparated);
    });
}

}  // namespace

std::vector<ListFiles::Output> ListFiles::Outputs(const DistributionResult& result,
                                                  const ListForms& forms,
                                                  const std::vector<LeftOutEntry>& leftOut,
                                                  bool nullSeparated,
                                                  const ImagePaths* graftPoints) {
    std::vector<Output> outputs;
    const int count = static_cast<int>(result.ResultTable.size());
    for (int i = 0; i < count; ++i) {
        const CntnrResult& r = result.ResultTable[static_cast<size_t>(i)];
        outputs.push_back({FileName(i + 1, count, r.Cntnr->ContainerName()),
                           [&r, &forms, nullSeparated, graftPoints](const ByteSink& write) {
                               for (const EntityPtr& e : r.CntnrEnts) {
                                   Append(write, forms, *e, nullSeparated, graftPoints);
                               }
                           },
                           &r.CntnrEnts});
    }
    const auto walk = std::make_shared<UnsortedWalk>();
    outputs.push_back({UnsortedFileName(),
                       [walk, &result, &forms, nullSeparated, graftPoints](const ByteSink& write) {
                           walk->Unsorted(write, result, forms, nullSeparated, graftPoints);
                       },
                       &result.Unsorted});
    outputs.push_back({EmptyFileName(),
                       [walk, &result, &forms, nullSeparated, graftPoints](const ByteSink& write) {
                           walk->Empty(write, result, forms, nullSeparated, graftPoints);
                       },
                       nullptr});
    outputs.push_back({LeftOutFileName(),
                       [&leftOut, nullSeparated](const ByteSink& write) {
                           for (const LeftOutEntry& e : leftOut) {
                               write(PathEntry(e.path, e.name, nullSeparated));
                           }
                       },
                       nullptr});
    return outputs;
}

void ListFiles::Check(const DistributionResult& result, const ListForms& forms,
                      const std::vector<LeftOutEntry>& leftOut, bool nullSeparated,
                      const ImagePaths* graftPoints, const clsEntities& tree) {
    // A graft point holds its name twice and adds only "/", "=" and backslashes, none refused.
    bool refusable =
        Refusable(tree, nullSeparated) || Refusable(result.Unsorted, nullSeparated) ||
        std::any_of(leftOut.begin(), leftOut.end(), [](const LeftOutEntry& e) {
            return e.path.contains('\0') || e.path.contains('\n') || e.path.contains('\r');
        });
    for (const CntnrResult& r : result.ResultTable) {
        refusable = refusable || Refusable(r.CntnrEnts, nullSeparated);
    }
    if (refusable) {
        Refuse(result, forms, leftOut, nullSeparated, graftPoints);
    }
}

std::vector<ListFiles::File> ListFiles::Build(const DistributionResult& result,
                                              const ListForms& forms,
                                              const std::vector<LeftOutEntry>& leftOut,
                                              bool nullSeparated, const ImagePaths* graftPoints) {
    Refuse(result, forms, leftOut, nullSeparated, graftPoints);
    std::vector<File> files;
    for (const Output& output : Outputs(result, forms, leftOut, nullSeparated, graftPoints)) {
        QByteArray contents;
        if (graftPoints == nullptr && output.entities != nullptr) {
            contents.reserve(Bound(*output.entities));
        }
        output.write([&contents](QByteArrayView bytes) { contents += bytes; });
        files.push_back({output.name, std::move(contents)});
    }
    return files;
}

QString ListFiles::FileName(int position, int count, const QString& containerName) {
    const int width = std::max(2, static_cast<int>(QString::number(count).size()));
    return QStringLiteral("%1-%2.txt")
        .arg(position, width, 10, QChar(u'0'))
        .arg(SafeName(containerName));
}

QString ListFiles::ShownName(QString name) {
    return name.replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(QChar(u'\0'), QStringLiteral("\\0"));
}

bool ListFiles::IsListFileName(const QString& name) {
    static const QRegularExpression numbered(QStringLiteral("^[0-9]{2,}-.*\\.txt$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return name == UnsortedFileName() || name == EmptyFileName() || name == LeftOutFileName() ||
           numbered.match(name).hasMatch();
}

}  // namespace tarvex
