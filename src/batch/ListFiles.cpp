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

void Append(QByteArray& contents, const QStringList& names, bool nullSeparated,
            const ImagePaths* graftPoints) {
    for (const QString& name : names) {
        if (graftPoints != nullptr) {
            contents += Entry(QFile::encodeName(graftPoints->GraftPoint(name)), name, false);
        } else {
            contents += Entry(name, nullSeparated);
        }
    }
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
        for (const EntityPtr& e : r.CntnrEnts) {
            Append(contents, forms.Lines(*e), nullSeparated, graftPoints);
        }
        files.push_back({FileName(i + 1, count, r.Cntnr->ContainerName()), contents});
    }
    QByteArray unsorted;
    QByteArray empty;
    for (const EntityPtr& e : ListForms::OutermostUnsorted(result.Unsorted)) {
        Append(ListForms::IsEmpty(*e) ? empty : unsorted, forms.Lines(*e), nullSeparated,
               graftPoints);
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
