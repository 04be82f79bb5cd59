/*
 * Writes and reads a small text journal in a staging folder and uses it to take renames back one
 * step at a time. Write puts down the steps, MarkDone adds the marker that IsDone looks for, and
 * Read turns the text into steps again, which Undo and KeepsOld compare with the disk by inode
 * number. Nothing is remembered outside the journal's own fields: Undo judges by what the
 * directories hold at that moment, so it can be run again after an interruption. Names are
 * resolved against open directory descriptors that the caller passes in.
 */
#include "base/FileSetJournal.h"

#include <QList>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarvex {

namespace {

constexpr const char* kJournalName = "journal";
constexpr const char* kJournalDraft = "journal.new";
constexpr const char* kDoneName = "done";
constexpr const char* kHeading = "tarvex journal 1";
// A larger file is refused by its size, before memory for it is taken.
constexpr qint64 kLargestJournal = 64 * 1024 * 1024;

const char* KindName(FileSetJournal::Kind kind) {
    switch (kind) {
        case FileSetJournal::Kind::New:
            return "new";
        case FileSetJournal::Kind::Replace:
            return "replace";
        case FileSetJournal::Kind::Remove:
            return "remove";
    }
    return "new";
}

// Compares with KindName's own words, so that reading and writing cannot drift apart.
std::optional<FileSetJournal::Kind> KindOf(const QByteArray& text) {
    for (const FileSetJournal::Kind k :
         {FileSetJournal::Kind::New, FileSetJournal::Kind::Replace, FileSetJournal::Kind::Remove}) {
        if (text == KindName(k)) {
            return k;
        }
    }
    return std::nullopt;
}

// A decoded name goes to renameat as a C string: a "/" could lead out of the directory, and a NUL
// would cut the name short.
bool IsPlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

int WriteFile(int dirFd, const char* name, const QByteArray& bytes) {
    const int fd = openat(dirFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno;
    }
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n =
            write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EINTR) {
            error = errno;
        }
    }
    if (error == 0 && fsync(fd) != 0) {
        error = errno;
    }
    if (close(fd) != 0 && error == 0) {
        error = errno;
    }
    return error;
}

std::optional<QByteArray> ReadFile(int dirFd, const char* name) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test then turns away.
    const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    std::optional<QByteArray> bytes;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestJournal) {
        QByteArray read_(static_cast<qsizetype>(st.st_size), '\0');
        qsizetype done = 0;
        while (done < read_.size()) {
            const ssize_t n =
                read(fd, read_.data() + done, static_cast<size_t>(read_.size() - done));
            if (n <= 0) {
                break;
            }
            done += n;
        }
        if (done == read_.size()) {
            bytes = std::move(read_);
        }
    }
    close(fd);
    return bytes;
}

// Moves from into the empty place to, never over an entry that came there meanwhile.
int MoveInto(int fromDir, const char* from, int toDir, const char* to) {
    if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // EINVAL and ENOSYS can mean that the file system or the kernel lacks RENAME_NOREPLACE; only
    // then is the place looked at first and filled by a plain rename.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    struct stat st {};
    if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return EEXIST;
    }
    return renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

}  // namespace

std::optional<ino_t> FileSetJournal::InodeAt(int dirFd, const char* name) {
    struct stat st {};
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return st.st_ino;
}

int FileSetJournal::Write(int stagingFd) const {
    QByteArray text = QByteArray(kHeading) + "\nset " + set + '\n';
    for (const QByteArray& folder : folders) {
        text += "folder " + folder.toHex() + '\n';
    }
    // Hex keeps blanks and line breaks in a name from upsetting the splits in Read. Replacing
    // a.txt, with number 3 in folder 0 and inodes 41 and 57, gives "step replace 0 3 41 57
    // 612e747874".
    for (const Step& s : steps) {
        text += QByteArray("step ") + KindName(s.kind) + ' ' + QByteArray::number(s.folder) + ' ' +
                QByteArray::number(s.number) + ' ' +
                QByteArray::number(static_cast<qulonglong>(s.oldInode)) + ' ' +
                QByteArray::number(static_cast<qulonglong>(s.newInode)) + ' ' + s.name.toHex() +
                '\n';
    }
    text += "end\n";
    // The draft is complete and synced before it takes the journal's name, so a crash leaves no
    // half-written journal under that name; the last fsync makes the rename itself durable.
    if (const int error = WriteFile(stagingFd, kJournalDraft, text); error != 0) {
        return error;
    }
    if (renameat(stagingFd, kJournalDraft, stagingFd, kJournalName) != 0) {
        return errno;
    }
    return fsync(stagingFd) == 0 ? 0 : errno;
}

std::optional<FileSetJournal> FileSetJournal::Read(int stagingFd) {
    const std::optional<QByteArray> text = ReadFile(stagingFd, kJournalName);
    if (!text) {
        return std::nullopt;
    }
    QList<QByteArray> lines = text->split('\n');
    if (lines.size() < 3 || lines[0] != kHeading || !lines[1].startsWith("set ") ||
        !text->endsWith("end\n")) {
        return std::nullopt;
    }
    FileSetJournal journal;
    journal.set = lines[1].mid(4);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        if (words[0] == "folder" && words.size() == 2) {
            journal.folders.push_back(QByteArray::fromHex(words[1]));
        } else if (words[0] == "step" && words.size() == 7) {
            Step s;
            const std::optional<Kind> kind = KindOf(words[1]);
            bool ok[4] = {};
            s.folder = words[2].toInt(&ok[0]);
            s.number = words[3].toInt(&ok[1]);
            s.oldInode = static_cast<ino_t>(words[4].toULongLong(&ok[2]));
            s.newInode = static_cast<ino_t>(words[5].toULongLong(&ok[3]));
            s.name = QByteArray::fromHex(words[6]);
            // The index is checked against the folders read so far, so folder lines must come
            // before the steps that use them.
            if (!kind || !ok[0] || !ok[1] || !ok[2] || !ok[3] || s.folder < 0 ||
                s.folder >= static_cast<int>(journal.folders.size()) || s.number < 0 ||
                !IsPlainName(s.name)) {
                return std::nullopt;
            }
            s.kind = *kind;
            journal.steps.push_back(std::move(s));
        } else if (words[0] == "end") {
            return journal.folders.empty() ? std::nullopt : std::optional(std::move(journal));
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int FileSetJournal::MarkDone(int stagingFd) {
    if (const int error = WriteFile(stagingFd, kDoneName, "done\n"); error != 0) {
        return error;
    }
    // Syncs the directory too, since the marker counts by its name being there, not by its
    // contents.
    return fsync(stagingFd) == 0 ? 0 : errno;
}

bool FileSetJournal::IsDone(int stagingFd) {
    return InodeAt(stagingFd, kDoneName).has_value();
}

// For a replacement numbered 3 with old inode 41 and new inode 57, a target holding 57 is moved to
// back-3, which empties the place, and the entry with inode 41 returns from old-3 or new-3. A
// target holding 41 is left alone, and one holding any other inode ends as Failed.
FileSetJournal::Undone FileSetJournal::Undo(const Step& step, int parentFd, int stagingFd) {
    const char* target = step.name.constData();
    std::optional<ino_t> now = InodeAt(parentFd, target);
    bool changed = false;
    // An empty optional equals no inode, so a missing target skips this branch.
    if (step.kind != Kind::Remove && now == step.newInode) {
        // Out of the way first: a folder cannot be renamed over one that is there.
        const QByteArray back = TakenBackName(step.number);
        if (renameat(parentFd, target, stagingFd, back.constData()) != 0) {
            return Undone::Failed;
        }
        now.reset();
        changed = true;
    }
    // A New step has no old entry to bring back, so it ends here even when a foreign entry holds
    // the target.
    if (step.kind == Kind::New || now == step.oldInode) {
        return changed ? Undone::Restored : Undone::Untouched;
    }
    if (now.has_value()) {
        return Undone::Failed;
    }
    // The old entry is kept aside, or, after an exchange, lies where the new one was staged.
    for (const QByteArray& name : {KeptName(step.number), StagedName(step.number)}) {
        if (InodeAt(stagingFd, name.constData()) == step.oldInode) {
            return MoveInto(stagingFd, name.constData(), parentFd, target) == 0 ? Undone::Restored
                                                                                : Undone::Failed;
        }
    }
    return Undone::Failed;
}

bool FileSetJournal::KeepsOld(const Step& step, int stagingFd) {
    if (step.kind == Kind::New) {
        return false;
    }
    // The same two places that Undo searches.
    for (const QByteArray& name : {KeptName(step.number), StagedName(step.number)}) {
        if (InodeAt(stagingFd, name.constData()) == step.oldInode) {
            return true;
        }
    }
    return false;
}

}  // namespace tarvex
