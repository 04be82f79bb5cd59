/*
 * Saves and loads the containers and entities as two files that belong together. Both lists are
 * encoded before a file is touched, and WriteAllOrNothing then puts the earlier contents back if a
 * write throws a TarvexError. Save also copies the old contents to a backup pair, while
 * KeepAsRecovery writes a separate pair, in record or long form, that FindRecovery returns later
 * unless it is older than the record files. The paths of these other pairs are this pair's paths
 * with a suffix.
 */
#include "ui/RecordFilePair.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/StringNumbers.h"
#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/ListsJsonFile.h"
#include "model/RecordFileIO.h"
#include "ui/FileSnapshot.h"

namespace tarvex {

namespace {

using Clock = std::filesystem::file_time_type;

// The contents of a regular file, or nothing for a missing file or one of another kind, which
// is not read: a device or a FIFO has no contents to keep.
std::optional<QByteArray> RegularFileContents(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Empty when the time cannot be read, as for a missing file; the error code overload reports that
// without throwing.
std::optional<Clock> ModificationTime(const QString& path) {
    std::error_code error;
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    const Clock time = std::filesystem::last_write_time(native, error);
    if (error) {
        return std::nullopt;
    }
    return time;
}

// Writes files one after another; when one fails, every file written so far gets back what it
// held before.
class WriteAllOrNothing {
public:
    void Write(const QString& path, const QByteArray& bytes) {
        // The snapshot is added before the write, so that Undo also restores the file whose own
        // write failed.
        before_.emplace_back(path);
        RecordFileIO::Write(path, bytes);
    }
    void Undo() const {
        // Newest first, so that a path written twice would end with its oldest contents.
        for (auto it = before_.rbegin(); it != before_.rend(); ++it) {
            it->Restore();
        }
    }

private:
    std::vector<FileSnapshot> before_;
};

struct PairBytes {
    QByteArray cntnrs;
    QByteArray ents;
};

// Throws, before anything is written, for an entry that a record cannot hold.
PairBytes Encode(const clsContainers& Cntnrs, const clsEntities& Ents, RecordFilePair::Form form) {
    switch (form) {
        case RecordFilePair::Form::Records:
            return {ContainerRecordFile::Encode(Cntnrs), EntityRecordFile::Encode(Ents)};
        case RecordFilePair::Form::Long:
            return {ListsJsonFile::Encode(Cntnrs), ListsJsonFile::Encode(Ents)};
    }
    // Reached only for a value outside the enumeration.
    return {};
}

// The old pair as the record files held it, read only when it is about to be replaced.
struct OldPair {
    std::optional<QByteArray> cntnrs;
    std::optional<QByteArray> ents;

    // Missing files, a containers file without a container and an entities file with the root
    // alone hold nothing that a backup would keep.
    bool HoldsNothing() const {
        return (!cntnrs || ContainerRecordFile::HoldsNone(*cntnrs)) &&
               (!ents || EntityRecordFile::HoldsRootAlone(*ents));
    }
};

}  // namespace

RecordFilePair::RecordFilePair(QString cntnrsPath, QString entsPath, Form form)
    : cntnrsPath_(std::move(cntnrsPath)), entsPath_(std::move(entsPath)), form_(form) {}

RecordFilePair RecordFilePair::Backup() const {
    return {cntnrsPath_ + QStringLiteral(".bak"), entsPath_ + QStringLiteral(".bak")};
}

RecordFilePair RecordFilePair::Recovery() const {
    return {cntnrsPath_ + QStringLiteral(".recovery"), entsPath_ + QStringLiteral(".recovery")};
}

// The extra suffix lets a long pair lie beside a record pair without either overwriting the other.
RecordFilePair RecordFilePair::LongRecovery() const {
    return {cntnrsPath_ + QStringLiteral(".recovery.json"),
            entsPath_ + QStringLiteral(".recovery.json"), Form::Long};
}

// Finds out by encoding both lists in full and dropping the bytes; no file is touched.
bool RecordFilePair::RecordsCanHold(const clsContainers& Cntnrs, const clsEntities& Ents) {
    try {
        Encode(Cntnrs, Ents, Form::Records);
        return true;
    } catch (const TarvexError&) {
        return false;
    }
}

void RecordFilePair::Save(const clsContainers& Cntnrs, const clsEntities& Ents) const {
    // Encoding comes first, so an entry that does not fit throws while the record files and the
    // backup are still as they were.
    const PairBytes bytes = Encode(Cntnrs, Ents, Form::Records);
    const OldPair old{RegularFileContents(cntnrsPath_), RegularFileContents(entsPath_)};
    // Saving the same lists twice must not replace the backup with a copy of the current files, so
    // a backup needs a difference in at least one file. A missing file counts as different from
    // the new bytes.
    const bool backUp =
        (old.cntnrs != bytes.cntnrs || old.ents != bytes.ents) && !old.HoldsNothing();
    const RecordFilePair backup = Backup();
    WriteAllOrNothing files;
    try {
        if (backUp && old.cntnrs) {
            files.Write(backup.cntnrsPath_, *old.cntnrs);
        }
        if (backUp && old.ents) {
            files.Write(backup.entsPath_, *old.ents);
        }
        // The record files are replaced only after the backup is written; a failure in either step
        // takes back both.
        files.Write(cntnrsPath_, bytes.cntnrs);
        files.Write(entsPath_, bytes.ents);
    } catch (const TarvexError&) {
        files.Undo();
        // Thrown on after the undo, so that the caller can report the reason.
        throw;
    }
}

// Writes in the pair's own form and makes no backup, unlike Save.
void RecordFilePair::Write(const clsContainers& Cntnrs, const clsEntities& Ents) const {
    const PairBytes bytes = Encode(Cntnrs, Ents, form_);
    WriteAllOrNothing files;
    try {
        files.Write(cntnrsPath_, bytes.cntnrs);
        files.Write(entsPath_, bytes.ents);
    } catch (const TarvexError&) {
        files.Undo();
        throw;
    }
}

RecordFilePair RecordFilePair::KeepAsRecovery(const clsContainers& Cntnrs,
                                              const clsEntities& Ents) const {
    const bool records = RecordsCanHold(Cntnrs, Ents);
    const RecordFilePair kept = records ? Recovery() : LongRecovery();
    // Written before the pair of the other form is removed, so a failed write leaves that earlier
    // pair in place.
    kept.Write(Cntnrs, Ents);
    (records ? LongRecovery() : Recovery()).Remove();
    return kept;
}

std::optional<RecordFilePair> RecordFilePair::FindRecovery() const {
    std::optional<RecordFilePair> found;
    for (const RecordFilePair& pair : {Recovery(), LongRecovery()}) {
        // Of two usable pairs the later one wins; with equal times the record form stays, since it
        // is looked at first.
        if (pair.Exists() && pair.IsNotOlderThan(*this) &&
            (!found || found->LastModified() < pair.LastModified())) {
            found = pair;
        }
    }
    return found;
}

void RecordFilePair::Read(const QString& RootName, clsContainers& Cntnrs, clsEntities& Ents) const {
    switch (form_) {
        case Form::Records: {
            // Held in a local until the entities have loaded too. If either load throws, neither
            // of the caller's lists has changed.
            clsContainers cntnrs =
                ContainerRecordFile::Load(cntnrsPath_, MissingRecordFile::ReadAsEmpty);
            Ents = EntityRecordFile::Load(entsPath_, RootName, MissingRecordFile::ReadAsEmpty);
            Cntnrs = std::move(cntnrs);
            return;
        }
        case Form::Long: {
            clsContainers cntnrs = ListsJsonFile::LoadContainers(cntnrsPath_);
            Ents = ListsJsonFile::LoadEntities(entsPath_, RootName);
            Cntnrs = std::move(cntnrs);
            return;
        }
    }
}

// Only record files may be missing when read, so there is nothing to create for the long form.
void RecordFilePair::CreateMissing() const {
    if (form_ != Form::Records) {
        return;
    }
    for (const QString& path : {cntnrsPath_, entsPath_}) {
        if (!QFileInfo::exists(path)) {
            QFile created(path);
            // NewOnly makes the open fail if the file has appeared since the check, so its
            // contents are not truncated.
            if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                throw TarvexError(str::LoadOpenFailed, {path, created.errorString()});
            }
        }
    }
}

// Half a pair does not count: both files must be there as regular files.
bool RecordFilePair::Exists() const {
    return QFileInfo(cntnrsPath_).isFile() && QFileInfo(entsPath_).isFile();
}

// Each file of this pair is compared with both files of the other. Times of 10:05 and 10:06 pass
// against 10:04 and 10:05, but fail against 10:04 and 10:06, because 10:05 is before 10:06. Equal
// times pass. An unreadable time on this side fails, while one on the other side is passed over.
bool RecordFilePair::IsNotOlderThan(const RecordFilePair& other) const {
    const std::optional<Clock> mine[] = {ModificationTime(cntnrsPath_),
                                         ModificationTime(entsPath_)};
    const std::optional<Clock> theirs[] = {ModificationTime(other.cntnrsPath_),
                                           ModificationTime(other.entsPath_)};
    for (const std::optional<Clock>& a : mine) {
        for (const std::optional<Clock>& b : theirs) {
            if (!a || (b && *a < *b)) {
                return false;
            }
        }
    }
    return true;
}

// Write puts the entities file down last, so its time stands for the whole pair.
QDateTime RecordFilePair::LastModified() const {
    return QFileInfo(entsPath_).lastModified();
}

// The results are not checked, so a pair that does not exist can be removed without an error.
void RecordFilePair::Remove() const {
    QFile::remove(cntnrsPath_);
    QFile::remove(entsPath_);
}

}  // namespace tarvex
