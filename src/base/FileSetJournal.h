#pragma once

#include <QByteArray>

#include <sys/types.h>

#include <optional>
#include <vector>

namespace tarvex {

// The journal of a file set's final step, kept in the set's first staging folder: every staging
// folder of the set and, in order, every rename that puts a staged entry in place, with the inode
// numbers of the old and the new entry. It is written in full before the first rename; a marker
// "done" follows once everything is in place. A run that ends between the two (kill -9, a power
// cut) has left old and new entries side by side; the journal lets the next run put every old
// one back. An undo touches a target only when it holds the set's own new entry or nothing, so
// that it never takes away what another program put there since.
class FileSetJournal {
public:
    enum class Kind {
        New,      // an entry where there was none
        Replace,  // an entry that takes the place of an old one, kept in the staging folder
        Remove,   // an old entry moved into the staging folder
    };

    struct Step {
        Kind kind = Kind::New;
        int folder = 0;  // index into folders
        int number = 0;  // names the staged and the kept entry in its staging folder
        ino_t oldInode = 0;
        ino_t newInode = 0;
        QByteArray name;  // of the target, in the directory that holds the staging folder
    };

    QByteArray set;
    std::vector<QByteArray> folders;  // the staging folders' paths, the first one first
    std::vector<Step> steps;

    // The names in a staging folder: the new entry before it is put in place, the old one kept
    // aside, and a new one taken back by an undo.
    static QByteArray StagedName(int number) { return "new-" + QByteArray::number(number); }
    static QByteArray KeptName(int number) { return "old-" + QByteArray::number(number); }
    static QByteArray TakenBackName(int number) { return "back-" + QByteArray::number(number); }

    // Writes the journal into the staging folder open as stagingFd, on the disk before it
    // returns; 0 or the errno.
    int Write(int stagingFd) const;
    // The journal of the staging folder, or nothing when there is none or it is not one this
    // program wrote (a name with a "/", a folder that is not listed).
    static std::optional<FileSetJournal> Read(int stagingFd);

    static int MarkDone(int stagingFd);
    static bool IsDone(int stagingFd);

    enum class Undone {
        Untouched,  // the step had not begun, or was taken back before
        Restored,   // the target holds again what it held before the set
        Failed,     // the target holds something the set did not put there, or the old entry
                    // could not be moved back
    };

    // Takes back what the step did, in the directory open as parentFd with its staging folder
    // open as stagingFd.
    static Undone Undo(const Step& step, int parentFd, int stagingFd);
    // Whether the staging folder still holds the step's old entry.
    static bool KeepsOld(const Step& step, int stagingFd);

    // The inode of name in the directory dirFd, not following a link; nothing when it is absent.
    static std::optional<ino_t> InodeAt(int dirFd, const char* name);
};

}  // namespace tarvex
