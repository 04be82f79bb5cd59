#include "batch/ListFiles.h"

#include <QFile>
#include <QSet>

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

// The name as a message shows it: on one line, its breaks written as \n and \r.
QString Shown(QString name) {
    return name.replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(QChar(u'\0'), QStringLiteral("\\0"));
}

// Refuses a name that its separator would split: lists of lines cannot hold a line break
// (rsync ends a line at a carriage return too), and no list can hold a NUL byte.
QByteArray Entry(const QString& name, bool nullSeparated) {
    if (name.contains(QChar(u'\0'))) {
        throw TarvexError(str::BatchNameHasNul, {Shown(name)});
    }
    if (!nullSeparated && (name.contains(u'\n') || name.contains(u'\r'))) {
        throw TarvexError(str::BatchNameHasLineBreak, {Shown(name)});
    }
    return QFile::encodeName(name) + (nullSeparated ? '\0' : '\n');
}

template <typename Entities>
QByteArray Contents(const Entities& ents, bool nullSeparated) {
    QByteArray contents;
    for (const EntityPtr& e : ents) {
        contents += Entry(e->EntityName(), nullSeparated);
    }
    return contents;
}

}  // namespace

std::vector<FileSetWriter::File> ListFiles::Build(const DistributionResult& result,
                                                  bool nullSeparated) {
    std::vector<FileSetWriter::File> files;
    const int count = static_cast<int>(result.ResultTable.size());
    for (int i = 0; i < count; ++i) {
        const CntnrResult& r = result.ResultTable[static_cast<size_t>(i)];
        files.push_back({FileName(i + 1, count, r.Cntnr->ContainerName()),
                         Contents(r.CntnrEnts, nullSeparated)});
    }
    files.push_back(
        {UnsortedFileName(), Contents(OutermostUnsorted(result.Unsorted), nullSeparated)});
    return files;
}

QString ListFiles::FileName(int position, int count, const QString& containerName) {
    const int width = std::max(2, static_cast<int>(QString::number(count).size()));
    return QStringLiteral("%1-%2.txt")
        .arg(position, width, 10, QChar(u'0'))
        .arg(SafeName(containerName));
}

std::vector<EntityPtr> ListFiles::OutermostUnsorted(const clsEntities& unsorted) {
    QSet<QString> names;
    for (const EntityPtr& e : unsorted) {
        names.insert(e->EntityName());
    }
    std::vector<EntityPtr> outermost;
    for (const EntityPtr& e : unsorted) {
        bool below = false;
        for (EntityPtr p = e->ParEnt(); p && !below; p = p->ParEnt()) {
            below = names.contains(p->EntityName());
        }
        if (!below) {
            outermost.push_back(e);
        }
    }
    return outermost;
}

}  // namespace tarvex
