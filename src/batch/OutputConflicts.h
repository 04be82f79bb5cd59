#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include <sys/types.h>

#include "base/TarvexError.h"

namespace tarvex {

// Finds, before any work, an output that would destroy an input or another output: the report
// or a record file of --save written over a file that the run reads, two outputs that are one
// file, or a file in the list directory under a name that the lists replace or remove. Files
// that exist are compared by device and inode, so links and other spellings of a path are seen
// through; new files by their canonical paths.
class OutputConflicts {
public:
    void AddInput(const QString& path);
    void AddOutput(const QString& path);
    void SetListDirectory(const QString& path);

    // The first conflict as a usage error (str::BatchOutputIsInput, BatchOutputsCollide,
    // BatchFileInListDirectory), or nothing.
    std::optional<TarvexError> Find() const;

private:
    struct Identity {
        QString path;  // as given
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        QByteArray canonical;  // of the file, or of its directory followed by its name
    };

    static Identity Identify(const QString& path);
    static bool Same(const Identity& a, const Identity& b);
    // A file of the list directory that the lists would replace or remove.
    bool InListDirectory(const Identity& file) const;

    std::vector<Identity> inputs_;
    std::vector<Identity> outputs_;
    std::optional<Identity> listDirectory_;
};

}  // namespace tarvex
