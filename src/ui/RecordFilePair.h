#pragma once

#include <QDateTime>
#include <QString>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// The two record files that F2 writes and F3 reads, with the two pairs the window keeps beside
// them: the backup pair (each file's name followed by ".bak"), which holds what the files held
// before the last save that changed them, and the recovery pair (".recovery"), which holds lists
// that were replaced or closed with changes that no save had written.
class RecordFilePair {
public:
    RecordFilePair(QString cntnrsPath, QString entsPath);

    const QString& CntnrsPath() const { return cntnrsPath_; }
    const QString& EntsPath() const { return entsPath_; }

    RecordFilePair Backup() const;
    RecordFilePair Recovery() const;

    // Saves both lists, both files or neither. When the new contents differ from the old, the old
    // contents of each file that is a regular file first replace its backup; a file that did not
    // exist leaves its backup alone, and a save that changes nothing leaves the backups alone.
    // Throws TarvexError, with every file as it was, when anything cannot be written.
    void Save(const clsContainers& Cntnrs, const clsEntities& Ents) const;
    // Writes both files, without backups; both or neither. Throws TarvexError.
    void Write(const clsContainers& Cntnrs, const clsEntities& Ents) const;

    // Both files exist as regular files.
    bool Exists() const;
    // No file of this pair was written before any existing file of the other pair. Files written
    // within one tick of the clock count as written together, and so as not older.
    bool IsNotOlderThan(const RecordFilePair& other) const;
    // When the entities file was last written, for showing.
    QDateTime LastModified() const;
    void Remove() const;

private:
    QString cntnrsPath_;
    QString entsPath_;
};

}  // namespace tarvex
