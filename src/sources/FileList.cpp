#include "sources/FileList.h"

#include <QFile>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/InterruptFlag.h"
#include "base/StringNumbers.h"
#include "base/SystemFiles.h"
#include "base/TarvexError.h"
#include "sources/FileNames.h"
#include "sources/ListedPaths.h"
#include "sources/ScanCollector.h"

namespace tarvex {

namespace {

using Kind = TreeSink::Kind;

struct Record {
    int line = 0;
    std::string_view path;  // a folder's ends with "/"
    int64_t size = 0;
    bool isFolder = false;
};

QString Number(int n) {
    return QString::number(n);
}

// The largest size that is counted exactly: every sum of sizes is a double.
constexpr int64_t kLargestSize = (int64_t{1} << 53) - 1;

// Digits only, as find prints them; tooLarge when they are digits but beyond kLargestSize.
std::optional<int64_t> WholeNumber(std::string_view text, bool& tooLarge) {
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            tooLarge = false;
            return std::nullopt;
        }
        if (!tooLarge) {
            value = value * 10 + (c - '0');
            tooLarge = value > kLargestSize;
        }
    }
    return tooLarge ? std::nullopt : std::optional<int64_t>(value);
}

// Only a leading "./" (from find .) may hold a part that is no name. Walked in place, part by
// part: this runs once per record of lists of millions.
bool HasBadPart(std::string_view path) {
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);  // a folder's trailing "/"
    }
    const bool several = path.find('/') != std::string_view::npos;
    for (size_t start = 0, i = 0;; ++i) {
        const size_t slash = path.find('/', start);
        const std::string_view p =
            path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        const bool leading = i == 0 && several;
        if ((p.empty() && !leading) || (p == "." && !leading) || p == "..") {
            return true;
        }
        if (slash == std::string_view::npos) {
            return false;
        }
        start = slash + 1;
    }
}

Record ReadRecord(std::string_view bytes, int line, const QString& shown) {
    const size_t tab = bytes.find('\t');
    if (tab == std::string_view::npos) {
        throw TarvexError(str::BatchListNoTab, {shown, Number(line)});
    }
    const std::string_view sizeText = bytes.substr(0, tab);
    bool tooLarge = false;
    const std::optional<int64_t> size = WholeNumber(sizeText, tooLarge);
    if (tooLarge) {
        throw TarvexError(str::BatchListSizeTooLarge,
                          {shown, Number(line), QString::fromUtf8(FileNames::Bytes(sizeText))});
    }
    if (!size) {
        throw TarvexError(str::BatchListBadSize,
                          {shown, Number(line), QString::fromUtf8(FileNames::Bytes(sizeText))});
    }
    const std::string_view path = bytes.substr(tab + 1);
    if (path.empty()) {
        throw TarvexError(str::BatchListEmptyPath, {shown, Number(line)});
    }
    if (path.find('\0') != std::string_view::npos || !FileNames::IsUtf8(path)) {
        throw TarvexError(str::BatchListNotUtf8, {shown, Number(line)});
    }
    if (HasBadPart(path)) {
        throw TarvexError(str::BatchListBadPart, {shown, Number(line), FileNames::Text(path)});
    }
    return {line, path, *size, path.back() == '/'};
}

// The node of every folder that some record's path ran through, by the whole text of that
// folder's path: the records of a list share few folders, so that most of them find theirs in one
// look instead of one per part. A folder passed once was checked then and cannot become a file
// afterwards (that record would be a repeat), so the parts it covers need no check again.
using PassedFolders = std::unordered_map<std::string_view, int32_t>;

// Puts a record's path into the tree of names, checked against the records before it: no path
// twice (a file and a folder of one name neither), none below a file.
void Place(ListedPaths& paths, PassedFolders& passed, const Record& r, const QString& shown) {
    const std::string_view key = r.isFolder ? r.path.substr(0, r.path.size() - 1) : r.path;
    const size_t lastSlash = key.rfind('/');
    int32_t node = ListedPaths::kNone;
    size_t start = 0;
    bool known = false;
    if (lastSlash != std::string_view::npos) {
        if (const auto it = passed.find(key.substr(0, lastSlash)); it != passed.end()) {
            node = it->second;
            start = lastSlash + 1;
            known = true;
        }
    }
    for (;;) {
        const size_t slash = key.find('/', start);
        const bool last = slash == std::string_view::npos;
        if (last && !known && lastSlash != std::string_view::npos) {
            passed.emplace(key.substr(0, lastSlash), node);
        }
        node = paths.FindOrAdd(node, key.substr(start, last ? slash : slash - start));
        ListedPaths::Node& n = paths[node];
        if (last) {
            const int before = n.line > 0 ? n.line : r.isFolder ? 0 : n.through;
            if (before > 0) {
                throw TarvexError(str::BatchListRepeated,
                                  {shown, Number(r.line), FileNames::Text(r.path), Number(before)});
            }
            n.line = r.line;
            n.size = r.size;
            n.folder = r.isFolder;
            return;
        }
        // A path that runs through a node the list names a file. The node before a leading "/"
        // is never listed, so it needs no exception.
        if (n.line > 0 && !n.folder) {
            throw TarvexError(str::BatchListBelowFile,
                              {shown, Number(r.line), FileNames::Text(r.path),
                               FileNames::Text(key.substr(0, slash)), Number(n.line)});
        }
        if (n.through == 0) {
            n.through = r.line;
        }
        n.folder = true;
        start = slash + 1;
    }
}

// The longest folder that every path lies in, taken record by record; the first record that
// lies in none with the others is kept, to be told once every record has been read.
class TopFolder {
public:
    void Take(const Record& r, const QString& shown) {
        if (fault_) {
            return;
        }
        const std::string_view folder =
            r.isFolder ? r.path : r.path.substr(0, r.path.rfind('/') + 1);
        if (folder.empty()) {
            fault_ = TarvexError(str::BatchListNoFolder,
                                 {shown, Number(r.line), FileNames::Text(r.path)});
            return;
        }
        if (r.line == 1) {
            top_ = folder;
            return;
        }
        const std::string_view common = Common(top_, folder);
        if (common.empty()) {
            const std::string_view first = top_.substr(0, top_.find('/', 1) + 1);
            fault_ = TarvexError(
                str::BatchListOutsideTop,
                {shown, Number(r.line), FileNames::Text(r.path), FileNames::Text(first)});
            return;
        }
        top_ = common;
    }

    // Throws the fault met, if any.
    std::string_view Folder() const {
        if (fault_) {
            throw *fault_;
        }
        return top_;
    }

private:
    // The longest folder that both paths lie in, at a boundary of their parts.
    static std::string_view Common(std::string_view a, std::string_view b) {
        size_t end = 0;
        for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
            if (a[i] == '/') {
                end = i + 1;
            }
        }
        return a.substr(0, end);
    }

    std::string_view top_;
    std::optional<TarvexError> fault_;
};

// Hands the tree below the top folder to the sink, level by level, the entries of a folder in
// byte order of their names, files before folders; an excluded entry is counted once, with
// whatever lies below it, and the folder that holds it is no longer complete.
class LevelEmitter {
public:
    LevelEmitter(ListedPaths& paths, const ExcludePatterns& excludes, TreeSink& sink)
        : paths_(paths), excludes_(excludes), sink_(sink) {}

    void Run(int32_t top, std::string_view topName) {
        paths_.ForgetNames();
        paths_.SortChildren();
        std::vector<Folder> level{
            {top, sink_.Add(TreeSink::kNoFolder, topName, Kind::Folder, 0), QString(), false}};
        while (!level.empty()) {
            for (Folder& f : level) {
                AddFiles(f);
            }
            std::vector<Folder> next;
            for (const Folder& f : level) {
                AddFolders(f, next);
            }
            level = std::move(next);
        }
        sink_.End(excluded_);
    }

private:
    struct Folder {
        int32_t node;
        int number;          // the sink's
        QString relative;    // below the top folder, without a leading or trailing "/"
        bool holds = false;  // kept or excluded entries: it is complete only when empty
    };

    QString Below(const Folder& f, int32_t child) const {
        const QString name = FileNames::Text(paths_.NameOf(child));
        return f.relative.isEmpty() ? name : f.relative + u'/' + name;
    }

    void AddFiles(Folder& f) {
        for (const int32_t child : paths_.ChildrenOf(f.node)) {
            ListedPaths::Node& c = paths_[child];
            f.holds = true;
            if (!excludes_.IsEmpty() && excludes_.Matches(Below(f, child), c.folder)) {
                c.excluded = true;
                ++excluded_;
                continue;
            }
            if (!c.folder) {
                sink_.Add(f.number, paths_.NameOf(child), Kind::File, c.size);
            }
        }
    }

    void AddFolders(const Folder& f, std::vector<Folder>& next) {
        for (const int32_t child : paths_.ChildrenOf(f.node)) {
            const ListedPaths::Node& c = paths_[child];
            if (c.folder && !c.excluded) {
                const int number = sink_.Add(f.number, paths_.NameOf(child), Kind::Folder, 0);
                next.push_back(
                    {child, number, excludes_.IsEmpty() ? QString() : Below(f, child), false});
            }
        }
        if (f.holds) {
            sink_.Incomplete(f.number);
        }
    }

    ListedPaths& paths_;
    const ExcludePatterns& excludes_;
    TreeSink& sink_;
    int excluded_ = 0;
};

}  // namespace

FileList::FileList(QByteArray bytes, bool nullSeparated, const QString& shownName,
                   const ExcludePatterns& excludes)
    : bytes_(std::move(bytes)),
      nullSeparated_(nullSeparated),
      shownName_(shownName),
      excludes_(excludes) {}

bool FileList::Read(TreeSink& sink) {
    const std::string_view all(bytes_.constData(), static_cast<size_t>(bytes_.size()));
    const char separator = nullSeparated_ ? '\0' : '\n';
    ListedPaths paths;
    PassedFolders passed;
    TopFolder top;
    int line = 0;
    for (size_t start = 0; start < all.size();) {
        const size_t end = std::min(all.find(separator, start), all.size());
        const Record r = ReadRecord(all.substr(start, end - start), ++line, shownName_);
        Place(paths, passed, r, shownName_);
        top.Take(r, shownName_);
        start = end + 1;
    }
    if (line == 0) {
        sink.End(0);
        return true;
    }
    const std::string_view folder = top.Folder();
    const std::string topName(folder.substr(0, folder.size() - 1));
    int32_t node = ListedPaths::kNone;
    for (size_t start = 0;;) {
        const size_t slash = topName.find('/', start);
        node = paths.Find(
            node, topName.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    // The tree of names no longer needs the list: for a large list its bytes go before the
    // tree is built, which is the peak of the loading.
    PassedFolders().swap(passed);
    paths.KeepNames();
    bytes_ = QByteArray();
    LevelEmitter(paths, excludes_, sink).Run(node, topName);
    return true;
}

std::optional<QByteArray> FileList::Load(const QString& file, const QString& shownName) {
    const bool standardInput = file == QStringLiteral("-");
    const int fd = standardInput ? STDIN_FILENO
                                 : open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw TarvexError(str::BatchListUnreadable, {shownName, SystemFiles::Reason(errno)});
    }
    QByteArray bytes;
    const int error = SystemFiles::ReadAll(fd, bytes, &InterruptFlag::IsSet);
    if (!standardInput) {
        close(fd);
    }
    if (error != 0) {
        throw TarvexError(str::BatchListUnreadable, {shownName, SystemFiles::Reason(error)});
    }
    if (InterruptFlag::IsSet()) {
        return std::nullopt;
    }
    return bytes;
}

ScanOutcome FileList::Parse(const QByteArray& bytes, bool nullSeparated, const QString& shownName,
                            const ExcludePatterns& excludes) {
    ScanCollector rows;
    FileList(bytes, nullSeparated, shownName, excludes).Read(rows);
    return std::move(rows.Outcome());
}

}  // namespace tarvex
