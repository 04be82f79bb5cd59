#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tarvex {

// The contents of a file at one moment, or the fact that it did not exist, so that a save made of
// several files can put the first one back when a later one fails.
class FileSnapshot {
public:
    explicit FileSnapshot(QString path);

    // Writes the old contents back, or removes the file if there was none. Best effort: a file
    // that cannot be put back is left as it is. A device or a FIFO was written into and is
    // never removed: there is nothing to put back.
    void Restore() const;

private:
    QString path_;
    bool special_ = false;
    std::optional<QByteArray> contents_;
};

}  // namespace tarvex
