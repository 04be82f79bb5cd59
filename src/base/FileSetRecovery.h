#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "base/FolderLocks.h"

namespace tarvex {

// Puts right what a file set left behind when its run ended part way (kill -9, a power cut): in a
// directory it finds the staging folders of this program by their markers, and for each set
// either removes its staging (nothing had been put in place, or everything had), or takes back
// every rename that the set's journal names, newest first, so that the directories hold the old
// entries again and never a mix of old and new. Every directory of such a set is locked first.
// A folder that is no staging folder of this program's is never touched; an empty folder with a
// staging folder's name and this user as owner (left by a run that ended as it made it) is
// removed, which loses nothing.
class FileSetRecovery {
public:
    struct Result {
        bool restored = false;  // some old entry was put back
        QStringList kept;       // staging folders kept, since what they hold could not be put back
        std::optional<QByteArray> busy;  // a directory of a set that another run holds
        bool cancelled = false;
    };

    // The directory open as dirFd, at dirPath, is locked in locks.
    static Result InDirectory(FolderLocks& locks, int dirFd, const QByteArray& dirPath,
                              int waitSeconds, const std::function<bool()>& interrupted);
};

}  // namespace tarvex
