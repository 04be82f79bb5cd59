/*
 * Turns a list of records, each a size, a tab and a path, into a ScanOutcome, without looking up
 * the listed paths on disk. Load returns the raw bytes from a file or standard input; Parse takes
 * them through ReadRecords, which checks each record against those before it, and TopFolder, which
 * finds the folder they share. FolderTree then adds one record at a time, leaves out what the
 * exclude patterns match, and gives the entries out level by level. A bad record ends the parse
 * with a TarvexError that names the list and the line.
 */
#include "batch/FileList.h"

#include "base/SystemFiles.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <vector>

#include "base/InterruptFlag.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

namespace {

struct Record {
    // Counted from 1. ReadRecords keeps the record of line n at index n - 1 and looks it up that
    // way.
    int line = 0;
    QString path;  // a folder's ends with "/"
    int64_t size = 0;
    bool isFolder = false;
};

QString Number(int n) {
    return QString::number(n);
}

// The largest size that is counted exactly: every sum of sizes is a double.
constexpr int64_t kLargestSize = (int64_t{1} << 53) - 1;

// Digits only, as find prints them; tooLarge when they are digits but beyond kLargestSize.
std::optional<int64_t> WholeNumber(const QByteArray& text, bool& tooLarge) {
    // No text before the tab: tooLarge stays false, so ReadRecord reports a bad size.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : text) {
        // The scan goes on after an overflow, so that a later non-digit still decides: twenty
        // nines followed by "x" are a bad size, not one too large.
        if (c < '0' || c > '9') {
            tooLarge = false;
            return std::nullopt;
        }
        // No overflow is possible here: value is at most 2^53 - 1 before the step, so the result
        // stays below about 9.1e16, well within int64_t.
        if (!tooLarge) {
            value = value * 10 + (c - '0');
            tooLarge = value > kLargestSize;
        }
    }
    return tooLarge ? std::nullopt : std::optional<int64_t>(value);
}

// Only a leading "./" (from find .) may hold a part that is no name.
bool HasBadPart(const QString& path) {
    QStringList parts = path.split(u'/');
    // Dropped before the leading part is judged, so that "./" alone counts as a single part "."
    // and is refused.
    if (parts.size() > 1 && parts.back().isEmpty()) {
        parts.removeLast();  // a folder's trailing "/"
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        // The first part may be empty or "." only when another follows: "/a" and "./a" pass, while
        // "." and "a//b" do not. ".." is refused at any place.
        const bool leading = i == 0 && parts.size() > 1;
        if ((p.isEmpty() && !leading) || (p == QStringLiteral(".") && !leading) ||
            p == QStringLiteral("..")) {
            return true;
        }
    }
    return false;
}

Record ReadRecord(const QByteArray& bytes, int line, const QString& shown) {
    // The first tab ends the size, so a path may itself contain tabs.
    const qsizetype tab = bytes.indexOf('\t');
    if (tab < 0) {
        throw TarvexError(str::BatchListNoTab, {shown, Number(line)});
    }
    const QByteArray sizeText = bytes.left(tab);
    bool tooLarge = false;
    const std::optional<int64_t> size = WholeNumber(sizeText, tooLarge);
    // WholeNumber returns nothing for both faults, so this test has to come before the general one
    // for a bad size.
    if (tooLarge) {
        throw TarvexError(str::BatchListSizeTooLarge,
                          {shown, Number(line), QString::fromUtf8(sizeText)});
    }
    if (!size) {
        throw TarvexError(str::BatchListBadSize,
                          {shown, Number(line), QString::fromUtf8(sizeText)});
    }
    const QByteArray raw = bytes.mid(tab + 1);
    if (raw.isEmpty()) {
        throw TarvexError(str::BatchListEmptyPath, {shown, Number(line)});
    }
    const QString path = QFile::decodeName(raw);
    // Bytes that do not decode cleanly come back different when encoded again, which is how an
    // undecodable name is noticed. A zero byte can only turn up in a list separated by newlines,
    // and no file name can hold one.
    if (raw.contains('\0') || QFile::encodeName(path) != raw) {
        throw TarvexError(str::BatchListNotUtf8, {shown, Number(line)});
    }
    if (HasBadPart(path)) {
        throw TarvexError(str::BatchListBadPart, {shown, Number(line), path});
    }
    return {line, path, *size, path.endsWith(u'/')};
}

QString FolderOf(const Record& r) {
    // A file "a/b" gives "a/". A file "b" without a slash gives lastIndexOf -1, so left(0) and an
    // empty folder, which TopFolder refuses.
    return r.isFolder ? r.path : r.path.left(r.path.lastIndexOf(u'/') + 1);
}

// The longest folder that both paths lie in, at a boundary of their parts.
QString CommonFolder(const QString& a, const QString& b) {
    // end moves only at a slash, so that "a/bc/" and "a/bd/" share "a/" and not "a/b". It stays 0,
    // giving an empty result, when the first parts differ.
    qsizetype end = 0;
    for (qsizetype i = 0; i < a.size() && i < b.size() && a.at(i) == b.at(i); ++i) {
        if (a.at(i) == u'/') {
            end = i + 1;
        }
    }
    return a.left(end);
}

std::vector<Record> ReadRecords(const QByteArray& bytes, bool nullSeparated, const QString& shown) {
    QList<QByteArray> parts = bytes.split(nullSeparated ? '\0' : '\n');
    // The separator after the last record leaves one empty part. Only that one is dropped: an
    // empty line elsewhere reaches ReadRecord and fails for want of a tab.
    if (!parts.isEmpty() && parts.back().isEmpty()) {
        parts.removeLast();
    }
    std::vector<Record> records;
    QHash<QString, int> lines;    // path -> its line
    QHash<QString, int> folders;  // every folder a path lies in -> the first such line
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Record r = ReadRecord(parts.at(i), static_cast<int>(i) + 1, shown);
        // Without the trailing "/", a folder "a/" and a file "a" share one key and so count as a
        // repeat.
        const QString key = r.isFolder ? r.path.chopped(1) : r.path;
        if (const auto it = lines.constFind(key); it != lines.constEnd()) {
            throw TarvexError(str::BatchListRepeated, {shown, Number(r.line), r.path, Number(*it)});
        }
        // A file whose name was already used as a folder by an earlier path, such as "a" after
        // "a/b". A folder record "a/" after "a/b" is fine, hence the isFolder test.
        if (const auto it = folders.constFind(r.path + u'/');
            !r.isFolder && it != folders.constEnd()) {
            throw TarvexError(str::BatchListRepeated, {shown, Number(r.line), r.path, Number(*it)});
        }
        // Visits the folders above the entry: "a/b/c" gives "a", then "a/b". The search starts at
        // 1 so that the leading "/" of an absolute path does not yield an empty name.
        for (qsizetype slash = key.indexOf(u'/', 1); slash >= 0;
             slash = key.indexOf(u'/', slash + 1)) {
            const QString above = key.left(slash);
            if (const auto it = lines.constFind(above);
                it != lines.constEnd() && !records[static_cast<size_t>(*it - 1)].isFolder) {
                throw TarvexError(str::BatchListBelowFile,
                                  {shown, Number(r.line), r.path, above, Number(*it)});
            }
            // value() falls back to this line only if the folder is new, so the first line that
            // named it is kept for the message.
            folders.insert(above + u'/', folders.value(above + u'/', r.line));
        }
        lines.insert(key, r.line);
        records.push_back(std::move(r));
    }
    return records;
}

QString TopFolder(const std::vector<Record>& records, const QString& shown) {
    QString top;
    for (const Record& r : records) {
        const QString folder = FolderOf(r);
        if (folder.isEmpty()) {
            throw TarvexError(str::BatchListNoFolder, {shown, Number(r.line), r.path});
        }
        const QString common = r.line == 1 ? folder : CommonFolder(top, folder);
        if (common.isEmpty()) {
            // The message names the first part of the folder shared so far: for "a/b/" that is
            // "a/".
            const QString first = top.left(top.indexOf(u'/', 1) + 1);
            throw TarvexError(str::BatchListOutsideTop, {shown, Number(r.line), r.path, first});
        }
        top = common;
    }
    return top;
}

// The folders of the tree with what they hold, in byte order of the names.
struct Folder {
    QString name;
    std::map<QByteArray, int64_t> files;
    std::map<QByteArray, size_t> subfolders;
    // False once an exclude pattern has dropped an entry directly inside this folder.
    bool complete = true;
};

// Folders refer to one another by index into folders_, since the vector may move its elements when
// it grows; index 0 is the top folder. The exclude patterns are held by reference and must outlive
// the tree.
class FolderTree {
public:
    FolderTree(const QString& top, const ExcludePatterns& excludes)
        : top_(top), excludes_(excludes) {
        folders_.push_back({top, {}, {}, true});
    }

    void Add(const Record& r) {
        // With top "src/", the path "src/lib/a.c" gives the parts "lib" and "a.c". The top
        // folder's own record gives no parts and adds nothing, as the constructor has already made
        // that folder.
        const QString below = r.path.mid(top_.size());
        QStringList parts = below.split(u'/', Qt::SkipEmptyParts);
        size_t folder = 0;
        QString relative;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + parts.at(i);
            const bool isFolder = !last || r.isFolder;
            // Patterns see the path below the top folder, one level at a time from above. The
            // first match ends the record, so nothing under an excluded folder enters the tree.
            if (Excluded(relative, isFolder, folder)) {
                return;
            }
            if (isFolder) {
                folder = Subfolder(folder, parts.at(i));
            } else {
                folders_[folder].files[QFile::encodeName(parts.at(i))] = r.size;
            }
        }
    }

    ScanOutcome Outcome() {
        ScanOutcome outcome;
        outcome.excluded = excludedCount_;
        Emit(outcome, 0, QString());
        // A breadth-first walk: order holds folder indexes, and levelStart to last is the current
        // level. For a top folder with a file "x" and a folder "lib" holding "y", the entries are
        // top, "x", "lib/", "y".
        std::vector<size_t> order{0};
        size_t levelStart = 0;
        bool found = true;
        while (found) {
            const size_t last = order.size() - 1;
            for (size_t i = levelStart; i <= last; ++i) {
                const Folder& f = folders_[order[i]];
                for (const auto& [name, size] : f.files) {
                    outcome.entries.push_back(
                        {f.name + QFile::decodeName(name), false, size, f.name});
                }
            }
            found = false;
            // last was fixed before this loop, so the subfolders appended to order here wait for
            // the next round. order is indexed afresh since push_back may move its storage.
            for (size_t i = levelStart; i <= last; ++i) {
                for (const auto& [name, index] : folders_[order[i]].subfolders) {
                    Emit(outcome, index, folders_[order[i]].name);
                    order.push_back(index);
                    found = true;
                }
            }
            levelStart = last + 1;
        }
        return outcome;
    }

private:
    // An excluded entry is counted once, with whatever lies below it; the folder that holds it
    // is no longer complete.
    bool Excluded(const QString& relative, bool isFolder, size_t holder) {
        // The "/" keeps a folder and a file of the same path apart. The first decision is
        // remembered, as many records can pass through one folder, and counting it again would
        // raise excludedCount_ too far.
        const QString key = relative + (isFolder ? QStringLiteral("/") : QString());
        if (const auto it = decided_.constFind(key); it != decided_.constEnd()) {
            return *it;
        }
        const bool excluded = excludes_.Matches(relative, isFolder);
        decided_.insert(key, excluded);
        if (excluded) {
            ++excludedCount_;
            folders_[holder].complete = false;
        }
        return excluded;
    }

    size_t Subfolder(size_t folder, const QString& name) {
        const QByteArray key = QFile::encodeName(name);
        const auto it = folders_[folder].subfolders.find(key);
        if (it != folders_[folder].subfolders.end()) {
            return it->second;
        }
        // Built before push_back, which may move the folders. For the same reason the parent is
        // looked up again by index afterwards.
        const QString full = folders_[folder].name + name + u'/';
        folders_.push_back({full, {}, {}, true});
        folders_[folder].subfolders.emplace(key, folders_.size() - 1);
        return folders_.size() - 1;
    }

    void Emit(ScanOutcome& outcome, size_t index, const QString& parent) const {
        const Folder& f = folders_[index];
        // The last field is true only for a folder that holds nothing and from which nothing was
        // excluded; one emptied by the patterns does not count as empty.
        const bool empty = f.files.empty() && f.subfolders.empty();
        outcome.entries.push_back({f.name, true, 0, parent, empty && f.complete});
    }

    QString top_;
    const ExcludePatterns& excludes_;
    std::vector<Folder> folders_;
    QHash<QString, bool> decided_;
    int excludedCount_ = 0;
};

}  // namespace

std::optional<QByteArray> FileList::Load(const QString& file, const QString& shownName) {
    const bool standardInput = file == QStringLiteral("-");
    const int fd = standardInput ? STDIN_FILENO
                                 : open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw TarvexError(str::BatchListUnreadable, {shownName, SystemFiles::Reason(errno)});
    }
    QByteArray bytes;
    char buffer[65536];
    int error = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // Kept at once, because close below may change errno.
            error = errno;
            break;
        } else if (InterruptFlag::IsSet()) {
            break;
        }
    }
    // Only a descriptor opened here is closed; standard input belongs to the process.
    if (!standardInput) {
        close(fd);
    }
    if (error != 0) {
        throw TarvexError(str::BatchListUnreadable, {shownName, SystemFiles::Reason(error)});
    }
    // Also covers the break out of the loop above: a list cut short must not be parsed as a whole
    // one, so nothing is returned.
    if (InterruptFlag::IsSet()) {
        return std::nullopt;
    }
    return bytes;
}

ScanOutcome FileList::Parse(const QByteArray& bytes, bool nullSeparated, const QString& shownName,
                            const ExcludePatterns& excludes) {
    const std::vector<Record> records = ReadRecords(bytes, nullSeparated, shownName);
    // TopFolder needs a first record to start from, so an empty list ends here with an empty
    // outcome.
    if (records.empty()) {
        return {};
    }
    FolderTree builder(TopFolder(records, shownName), excludes);
    for (const Record& r : records) {
        builder.Add(r);
    }
    return builder.Outcome();
}

}  // namespace tarvex
