#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

class FileSetWriter;

// The two record files that F2 and `tarvex-batch --save` write and F3 reads, with the pairs the
// window keeps beside them: the backup pair (each file's name followed by ".bak"), which holds
// what the files held before the last save that changed them, and the recovery pair, which holds
// lists that were replaced or closed with changes that no save had written. The recovery pair is
// written as records (".recovery") when the record files can hold the lists, and otherwise in
// the long form (".recovery.json", see ListsJsonFile), which has no limit on names.
//
// Every write goes through FileSetWriter, all or none: a save that is cut short (kill -9, a power
// cut) is taken back by the next write into the directory, or by Recover(), which the window
// calls when it starts. A link in a record file's place is replaced, never written through, as
// every output of the program is; a device or a FIFO of the user's is written into, and a FIFO
// that nobody reads fails the save at once.
class RecordFilePair {
public:
    // How a pair's files hold the lists.
    enum class Form { Records, Long };

    RecordFilePair(QString cntnrsPath, QString entsPath, Form form = Form::Records);

    const QString& CntnrsPath() const { return cntnrsPath_; }
    const QString& EntsPath() const { return entsPath_; }
    Form GetForm() const { return form_; }

    RecordFilePair Backup() const;
    RecordFilePair Recovery() const;
    RecordFilePair LongRecovery() const;

    // Whether the record files can hold both lists: every name fits its record, none is empty,
    // and every size and capacity is a finite number.
    static bool RecordsCanHold(const clsContainers& Cntnrs, const clsEntities& Ents);

    // Adds a save of both lists as records to writer, which writes both files or neither. When
    // the new contents differ from the old and the old pair holds something (a container, or an
    // entity besides the root), the old contents of each file that is a regular file replace its
    // backup in the same step; a file that did not exist (or is a link, a device, a FIFO) leaves
    // its backup alone, and so does a save that changes nothing or replaces lists that were
    // empty, so that the backup pair never becomes a pair of empty lists. Throws TarvexError for
    // an entry that a record cannot hold, before anything is added.
    void AddSave(FileSetWriter& writer, const clsContainers& Cntnrs, const clsEntities& Ents) const;
    // AddSave, written at once. Throws TarvexError, with every file as it was, when anything
    // cannot be written.
    void Save(const clsContainers& Cntnrs, const clsEntities& Ents) const;
    // Writes both files in the pair's form, without backups; both or neither. Throws TarvexError.
    void Write(const clsContainers& Cntnrs, const clsEntities& Ents) const;
    // Keeps lists with unsaved changes in the recovery pair of the form that can hold them, and
    // removes the recovery pair of the other form, which they replace, in the same step. Returns
    // the pair written; throws TarvexError when it cannot be written.
    RecordFilePair KeepAsRecovery(const clsContainers& Cntnrs, const clsEntities& Ents) const;
    // The recovery pair that is there and not older than these files, the newer of the two forms
    // when both are; nothing when there is none.
    std::optional<RecordFilePair> FindRecovery() const;

    // Reads both lists in the pair's form, the root of the tree named RootName; on failure throws
    // TarvexError and leaves both lists alone. A record file that is missing reads as an empty
    // list and is not created (CreateMissing does that, once the load is to go ahead).
    void Read(const QString& RootName, clsContainers& Cntnrs, clsEntities& Ents) const;
    // Creates each record file that is missing, empty, as loading has always done; both or
    // neither. Throws TarvexError (str::LoadOpenFailed) when one cannot be created.
    void CreateMissing() const;

    // What Recover() found in the directories of the pair.
    struct Recovered {
        QStringList directories;  // where a save cut short was taken back
        QStringList kept;         // staging folders that keep what could not be put back
    };
    // Puts right a save into the pair's directories that was cut short, as the next write there
    // would do first: every file holds again what it held before that save, and the save's
    // temporary files are removed. A directory that another writer holds, or that is missing, is
    // left for the next write.
    Recovered Recover() const;

    // Both files exist as regular files.
    bool Exists() const;
    // No file of this pair was written before any existing file of the other pair. Files written
    // within one tick of the clock count as written together, and so as not older.
    bool IsNotOlderThan(const RecordFilePair& other) const;
    // When the entities file was last written, for showing.
    QDateTime LastModified() const;
    // Removes both files, when they are regular files, both or neither; what cannot be removed
    // stays, and nothing is said.
    void Remove() const;

private:
    QString cntnrsPath_;
    QString entsPath_;
    Form form_;
};

}  // namespace tarvex
