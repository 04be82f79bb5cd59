#include "batch/ListFiles.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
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

void Append(QByteArray& contents, const ListForms& forms, const clsEntity& e, bool nullSeparated,
            const ImagePaths* graftPoints) {
    forms.ForEachLine(e, [&](const QString& name) {
        if (graftPoints != nullptr) {
            contents += Entry(QFile::encodeName(graftPoints->GraftPoint(name)), name, false);
        } else {
            contents += Entry(name, nullSeparated);
        }
    });
}

// More bytes than the lines of these entities take when each is a line of its own: a character
// is at most three bytes of UTF-8, and "./" and the separator come on top. A list is reserved at
// this size once, so that it is not grown step by step, which for a large tree would leave each
// old step behind in the heap; the pages it never reaches are never touched. A line that the
// bound did not count (the contents of a folder listed by its files) still grows the list.
qsizetype Bound(const clsEntities& ents) {
    qsizetype bytes = 0;
    for (const EntityPtr& e : ents) {
        bytes += 3 * e->NameSize() + 3;
    }
    return bytes;
}

}  // namespace

std::vector<ListFiles::File> ListFiles::Build(const DistributionResult& result,
                                              const ListForms& forms,
                                              const std::vector<LeftOutEntry>& leftOut,
                                              bool nullSeparated, const ImagePaths* graftPoints) {
    std::vector<File> files;
    const int count = static_cast<int>(result.ResultTable.size());
    for (int i = 0; i < count; ++i) {
        const CntnrResult& r = result.ResultTable[static_cast<size_t>(i)];
        QByteArray contents;
        if (graftPoints == nullptr) {
            contents.reserve(Bound(r.CntnrEnts));
        }
        for (const EntityPtr& e : r.CntnrEnts) {
            Append(contents, forms, *e, nullSeparated, graftPoints);
        }
        files.push_back({FileName(i + 1, count, r.Cntnr->ContainerName()), contents});
    }
    QByteArray unsorted;
    QByteArray empty;
    if (graftPoints == nullptr) {
        unsorted.reserve(Bound(result.Unsorted));
    }
    for (const EntityPtr& e : ListForms::OutermostUnsorted(result.Unsorted)) {
        Append(ListForms::IsEmpty(*e) ? empty : unsorted, forms, *e, nullSeparated, graftPoints);
    }
    QByteArray left;
    for (const LeftOutEntry& e : leftOut) {
        left += PathEntry(e.path, e.name, nullSeparated);
    }
    files.push_back({UnsortedFileName(), unsorted});
    files.push_back({EmptyFileName(), empty});
    files.push_back({LeftOutFileName(), left});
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
