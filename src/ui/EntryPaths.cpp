#include "ui/EntryPaths.h"

#include <optional>

namespace tarvex {

namespace {

// The folder a name lies in, with its "/": "a/b/" for "a/b/c.jpg" and for the folder "a/b/c/".
QString FolderOf(const QString& name) {
    const qsizetype end = name.endsWith(u'/') ? name.size() - 2 : name.size() - 1;
    const qsizetype slash = end < 0 ? -1 : name.lastIndexOf(u'/', end);
    return slash < 0 ? QString() : name.left(slash + 1);
}

qsizetype CommonLength(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

}  // namespace

QString EntryPaths::CommonFolder(const ResultOverview& overview) {
    std::optional<QString> common;
    const auto take = [&common](const std::vector<ResultOverview::Entry>& entries) {
        for (const ResultOverview::Entry& e : entries) {
            const QString folder = FolderOf(e.name);
            common = common ? common->left(CommonLength(*common, folder)) : folder;
        }
    };
    for (const ResultOverview::Container& c : overview.containers) {
        take(c.entries);
    }
    take(overview.unsorted);
    if (!common) {
        return {};
    }
    // A common start may end inside a name: "2023 Rome/" and "2023 Iceland/" share "2023 ".
    const QString folder = common->left(common->lastIndexOf(u'/') + 1);
    return folder == QStringLiteral("/") ? QString() : folder;
}

QString EntryPaths::Below(const QString& name, const QString& folder) {
    if (folder.isEmpty() || name.size() <= folder.size() || !name.startsWith(folder)) {
        return name;
    }
    return name.mid(folder.size());
}

}  // namespace tarvex
