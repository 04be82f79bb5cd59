/*
 * Makes a generated tree once per key, as folders and files or as a text list, and hands out its
 * path on later calls. OnDisk and AsList go the same way: look for the finished result, take the
 * key's lock, look again, then build in a child process. What they look for appears as the last
 * step of the build, so an interrupted one is not mistaken for a finished one. The key alone
 * decides whether a tree is reused, so a changed generator needs a new key.
 */
#include "TreeCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "IsolatedRun.h"

namespace tarvex::bench {

namespace {

// Making a million sparse files takes a minute on a slow disk.
constexpr double kMakingSeconds = 1800.0;

// Lies beside the key's folder and not in it, so a scan of the tree does not meet it.
QString CountFile(const QString& key) {
    return QDir(TreeCache::Root()).filePath(key + QStringLiteral(".files"));
}

// Takes the reason from errno, so call it straight after the call that failed, before another can
// overwrite it.
[[noreturn]] void Fail(const QString& what, const QString& path) {
    throw std::runtime_error((what + QStringLiteral(" ") + path + QStringLiteral(": ") +
                              QString::fromLocal8Bit(std::strerror(errno)))
                                 .toStdString());
}

void WriteCount(const QString& key, long long files) {
    QFile file(CountFile(key));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(files)) < 0) {
        Fail(QStringLiteral("cannot write"), file.fileName());
    }
}

// The path below the start directory of a name from the tree ("/bench/d1/f2.dat" -> "d1/f2.dat").
QString Below(const QString& name, const QString& start) {
    return name.mid(start.size());
}

void MakeOnDisk(const FolderTree& tree, const QString& top) {
    // The first folder is taken as the start directory, whose name is the prefix cut from all the
    // others.
    const QString start = tree.Folders().front().name;
    for (const FolderTree::Folder& folder : tree.Folders()) {
        const QString path = top + u'/' + Below(folder.name, start);
        if (!QDir().mkpath(path)) {
            Fail(QStringLiteral("cannot make the folder"), path);
        }
    }
    // Files come after all folders, because open() with O_CREAT does not make missing parent
    // folders.
    for (const FolderTree::File& file : tree.Files()) {
        const QByteArray path = QFile::encodeName(top + u'/' + Below(file.name, start));
        const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(file.size)) != 0) {
            Fail(QStringLiteral("cannot make the file"), QFile::decodeName(path));
        }
        // Closed within the loop, so that a tree of a million files needs one descriptor at a
        // time.
        close(fd);
    }
}

void WriteList(const FolderTree& tree, const QString& path) {
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "w");
    if (out == nullptr) {
        Fail(QStringLiteral("cannot write"), path);
    }
    for (const FolderTree::File& file : tree.Files()) {
        std::fprintf(out, "%lld\t%s\n", static_cast<long long>(file.size),
                     file.name.toUtf8().constData());
    }
    // Lines wait in the stream's buffer, so a full disk may show only when fclose writes out the
    // rest.
    if (std::fclose(out) != 0) {
        Fail(QStringLiteral("cannot write"), path);
    }
}

// Runs `make` in a child so that the tree's memory never belongs to the measuring process.
void MakeInChild(const std::function<void()>& make) {
    const RunReport made = IsolatedRun::Run(
        [&make] {
            make();
            RunReport done;
            // Set once make() has returned, because the check below accepts no other outcome.
            done.outcome = RunReport::Outcome::Finished;
            return done;
        },
        kMakingSeconds);
    if (made.outcome != RunReport::Outcome::Finished) {
        throw std::runtime_error("the tree was not made: " + made.message);
    }
}

// Holds the cache's lock for one key, so that two benchmark processes never make the same tree
// at once: the second waits and then finds it made.
class KeyLock {
public:
    // The lock file lies outside the key's folder, which OnDisk removes while it holds the lock.
    // It is left in place afterwards: if it were deleted, another process could lock a new file of
    // the same name while this lock is still held.
    explicit KeyLock(const QString& key)
        : fd_(open(
              QFile::encodeName(QDir(TreeCache::Root()).filePath(key + QStringLiteral(".lock")))
                  .constData(),
              O_CREAT | O_RDWR | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) {
            Fail(QStringLiteral("cannot lock"), key);
        }
    }
    // Closing releases the flock once no other descriptor shares the open file; the kernel does
    // the same when a process dies, so a crash leaves no stale lock.
    ~KeyLock() { close(fd_); }
    KeyLock(const KeyLock&) = delete;
    KeyLock& operator=(const KeyLock&) = delete;

private:
    int fd_;
};

}  // namespace

QString TreeCache::Root() {
    const QByteArray set = qgetenv("TARVEX_BENCH_CACHE");
    const QString root =
        set.isEmpty() ? QStringLiteral(TARVEX_BENCH_CACHE_DIR) : QFile::decodeName(set);
    // A failure is not reported here; it shows when the lock file cannot be opened.
    QDir().mkpath(root);
    return root;
}

QString TreeCache::OnDisk(const QString& key, const std::function<FolderTree()>& make) {
    const QString folder = QDir(Root()).filePath(key);
    const QString top = folder + QStringLiteral("/tree");
    const QString done = folder + QStringLiteral("/complete");
    if (QFileInfo::exists(done)) {
        return top;
    }
    const KeyLock lock(key);
    // Another process may have finished the tree while this one waited for the lock.
    if (QFileInfo::exists(done)) {
        return top;
    }
    // Without the marker, whatever is in the folder is left from a build that was cut short; its
    // files must not mix with the new tree.
    QDir(folder).removeRecursively();
    MakeInChild([&] {
        const FolderTree tree = make();
        MakeOnDisk(tree, top);
        WriteCount(key, static_cast<long long>(tree.Files().size()));
        // Made last, after the tree and its count, because its existence alone makes later calls
        // skip the build. It lies beside `tree`, out of the scanned folder.
        QFile marker(done);
        if (!marker.open(QIODevice::WriteOnly)) {
            Fail(QStringLiteral("cannot write"), done);
        }
    });
    return top;
}

QString TreeCache::AsList(const QString& key, const std::function<FolderTree()>& make) {
    const QString path = QDir(Root()).filePath(key + QStringLiteral(".list"));
    if (QFileInfo::exists(path)) {
        return path;
    }
    const KeyLock lock(key);
    if (QFileInfo::exists(path)) {
        return path;
    }
    MakeInChild([&] {
        const FolderTree tree = make();
        // Written under another name and renamed at the end, so that `path` never names a
        // half-written list; a leftover .part file is truncated by the next attempt.
        const QString part = path + QStringLiteral(".part");
        WriteList(tree, part);
        WriteCount(key, static_cast<long long>(tree.Files().size()));
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) !=
            0) {
            Fail(QStringLiteral("cannot rename"), part);
        }
    });
    return path;
}

long long TreeCache::Files(const QString& key) {
    QFile file(CountFile(key));
    // Gives 0 when there is no count file or its text is not a number.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}

}  // namespace tarvex::bench
