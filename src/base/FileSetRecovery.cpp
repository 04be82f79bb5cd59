/*
 * Settles the file sets whose staging folders are still lying in a directory. The folder names are
 * gathered first, then the mark in each folder leads to the first folder of its set, and the
 * journal there decides the rest: a finished set only loses its staging, an unfinished one has its
 * steps undone from the last to the first. Further directories are locked through the caller's
 * FolderLocks as the journal names them, and a lock that is busy or cancelled ends the scan. The
 * sets share one Result, held by reference.
 */
#include "base/FileSetRecovery.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/FileSetJournal.h"
#include "base/StagingFolder.h"

namespace tarvex {

namespace {

// "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".", so the result is never empty.
QByteArray DirectoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

// Without a slash lastIndexOf gives -1, and mid(0) is the whole path.
QByteArray NameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// A staging folder of a set, open, in its locked directory.
struct OpenFolder {
    // -1 when the directory could not be locked; the destructor leaves this descriptor open.
    int parentFd = -1;
    // -1 when the folder is gone, bears another set's mark or did not open; UndoSteps then skips
    // its steps.
    int fd = -1;
    QByteArray name;
    QByteArray path;
};

// Made afresh for each folder found, because folders_ is indexed by the folder numbers of one
// journal and must not mix two sets.
class SetRecovery {
public:
    SetRecovery(FolderLocks& locks, int waitSeconds, const std::function<bool()>& interrupted,
                FileSetRecovery::Result& result)
        : locks_(locks), wait_(waitSeconds), interrupted_(interrupted), result_(result) {}

    ~SetRecovery() {
        for (const OpenFolder& f : folders_) {
            if (f.fd >= 0) {
                close(f.fd);
            }
        }
    }

    // A staging folder found in a directory: its set is put right through its first folder.
    void Found(int parentFd, const QByteArray& parentPath, const char* name,
               const StagingFolder::Mark& mark) {
        if (mark.primary.isEmpty()) {
            Primary(parentFd, parentPath + '/' + name, name, mark);
            return;
        }
        int primaryParent = -1;
        // A false return has already been noted in result_, which makes InDirectory stop.
        if (!LockDirectory(DirectoryOf(mark.primary), primaryParent)) {
            return;
        }
        const QByteArray primaryName = NameOf(mark.primary);
        const std::optional<StagingFolder::Mark> primary =
            primaryParent < 0 ? std::nullopt
                              : StagingFolder::Read(primaryParent, primaryName.constData());
        // Whatever now has the first folder's name counts only if it bears the same set id and is
        // itself a first folder, with an empty primary.
        if (!primary || primary->set != mark.set || !primary->primary.isEmpty()) {
            // Its set was finished, or given up before it had a journal.
            StagingFolder::Remove(parentFd, name);
            return;
        }
        Primary(primaryParent, mark.primary, primaryName.constData(), *primary);
    }

private:
    // False when the directory is held by another run (or the wait was cancelled); fd is -1 when
    // it does not exist any more.
    bool LockDirectory(const QByteArray& path, int& fd) {
        int error = 0;
        switch (locks_.Lock(path, wait_, interrupted_, fd, error)) {
            case FolderLocks::Result::Locked:
                return true;
            case FolderLocks::Result::Busy:
                result_.busy = path;
                return false;
            case FolderLocks::Result::Cancelled:
                result_.cancelled = true;
                return false;
            case FolderLocks::Result::Failed:
                fd = -1;
                return true;
        }
        return false;
    }

    void Primary(int parentFd, const QByteArray& path, const char* name,
                 const StagingFolder::Mark& mark) {
        const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // The first folder takes index 0, so that a step's folder number indexes folders_
        // directly.
        folders_.push_back({parentFd, fd, name, path});
        const std::optional<FileSetJournal> journal = FileSetJournal::Read(fd);
        if (!journal) {
            // Nothing was put in place before the journal was written; a journal that cannot be
            // read is not ours to act on.
            if (!FileSetJournal::InodeAt(fd, "journal")) {
                StagingFolder::Remove(parentFd, name);
            }
            return;
        }
        // On a foreign set id, or a directory that another run holds, the whole set stays as it
        // is.
        if (journal->set != mark.set || !OpenSecondaries(*journal, mark)) {
            return;
        }
        if (!FileSetJournal::IsDone(fd) && !UndoSteps(*journal)) {
            result_.kept << QFile::decodeName(path);
            return;
        }
        // With three folders this removes 2, then 1; the first goes last, so that a run ended here
        // still leaves the journal to be found.
        for (size_t i = folders_.size(); i-- > 1;) {
            if (folders_[i].fd >= 0) {
                StagingFolder::Remove(folders_[i].parentFd, folders_[i].name.constData());
            }
        }
        StagingFolder::Remove(parentFd, name);
    }

    bool OpenSecondaries(const FileSetJournal& journal, const StagingFolder::Mark& mark) {
        for (size_t i = 1; i < journal.folders.size(); ++i) {
            const QByteArray& path = journal.folders[i];
            int parentFd = -1;
            if (!LockDirectory(DirectoryOf(path), parentFd)) {
                return false;
            }
            const QByteArray name = NameOf(path);
            OpenFolder folder{parentFd, -1, name, path};
            const std::optional<StagingFolder::Mark> m =
                parentFd < 0 ? std::nullopt : StagingFolder::Read(parentFd, name.constData());
            // A folder that is gone was removed by the set's own end.
            if (m && m->set == mark.set) {
                folder.fd = openat(parentFd, name.constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            }
            // Added even when nothing was opened, or the folders after it would get the wrong
            // index.
            folders_.push_back(folder);
        }
        return true;
    }

    bool UndoSteps(const FileSetJournal& journal) {
        bool all = true;
        for (auto it = journal.steps.rbegin(); it != journal.steps.rend(); ++it) {
            const OpenFolder& f = folders_[static_cast<size_t>(it->folder)];
            if (f.fd < 0) {
                continue;
            }
            switch (FileSetJournal::Undo(*it, f.parentFd, f.fd)) {
                case FileSetJournal::Undone::Untouched:
                    break;
                case FileSetJournal::Undone::Restored:
                    result_.restored = true;
                    break;
                case FileSetJournal::Undone::Failed:
                    // A failed undo counts only while the staging still holds the old entry;
                    // otherwise keeping the folder would save nothing.
                    all = all && !FileSetJournal::KeepsOld(*it, f.fd);
                    break;
            }
        }
        return all;
    }

    FolderLocks& locks_;
    int wait_;
    const std::function<bool()>& interrupted_;
    FileSetRecovery::Result& result_;
    std::vector<OpenFolder> folders_;
};

}  // namespace

FileSetRecovery::Result FileSetRecovery::InDirectory(FolderLocks& locks, int dirFd,
                                                     const QByteArray& dirPath, int waitSeconds,
                                                     const std::function<bool()>& interrupted) {
    Result result;
    std::vector<std::string> names;
    // closedir closes the descriptor that fdopendir took over, so a duplicate is listed and dirFd
    // stays open for the caller.
    const int listed = dup(dirFd);
    if (listed < 0) {
        return result;
    }
    if (DIR* dir = fdopendir(listed)) {
        // The duplicate shares its read position with dirFd, which an earlier listing may have
        // left at the end.
        rewinddir(dir);
        while (const dirent* e = readdir(dir)) {
            if (StagingFolder::HasStagingName(e->d_name)) {
                names.emplace_back(e->d_name);
            }
        }
        closedir(dir);
    } else {
        close(listed);
    }
    for (const std::string& name : names) {
        if (result.busy || result.cancelled) {
            break;
        }
        // A name may be gone by now, removed with the set of an earlier one; fstatat then fails
        // and the loop goes on.
        const std::optional<StagingFolder::Mark> mark = StagingFolder::Read(dirFd, name.c_str());
        if (!mark) {
            struct stat st {};
            // Empty, and this user's: a run ended as it made it. Anything else stays.
            if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(st.st_mode) && st.st_uid == geteuid()) {
                // AT_REMOVEDIR fails on a directory that has entries, and that is what tests for
                // an empty one.
                unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
            }
            continue;
        }
        SetRecovery(locks, waitSeconds, interrupted, result)
            .Found(dirFd, dirPath, name.c_str(), *mark);
    }
    return result;
}

}  // namespace tarvex
