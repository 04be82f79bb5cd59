/*
 * Treats a containers file and an entities file as one unit that is read, saved, removed and
 * recovered together. Both lists are encoded before a file is added to a FileSetWriter, and both
 * files go through the same writer, so a list that cannot be encoded stops the operation before it
 * touches the disk. Finish runs the writer and turns a bad outcome into an exception. A recovery
 * pair lies beside the main one under longer names, as records where they can hold the lists and
 * as JSON otherwise, and FindRecovery chooses between the two by modification times.
 */
#include "model/RecordFilePair.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <optional>

#include "base/FileSetWriter.h"
#include "base/StringNumbers.h"
#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/ListsJsonFile.h"

namespace tarvex {

namespace {

using Clock = std::filesystem::file_time_type;

// Gives nothing instead of throwing when the time cannot be read, for instance because the file is
// missing; IsNotOlderThan decides what that means for each side.
std::optional<Clock> ModificationTime(const QString& path) {
    std::error_code error;
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    const Clock time = std::filesystem::last_write_time(native, error);
    if (error) {
        return std::nullopt;
    }
    return time;
}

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
    return {};
}

// The old pair as the record files held it, read only when it is about to be replaced.
struct OldPair {
    std::optional<QByteArray> cntnrs;
    std::optional<QByteArray> ents;

    // Missing files, a containers file without a container and an entities file with the root
    // alone hold nothing that a backup would keep.
    bool HoldsNothing() const {
        // An absent file counts as holding nothing, but both halves must hold nothing: one
        // container beside a lone root is already worth a backup.
        return (!cntnrs || ContainerRecordFile::HoldsNone(*cntnrs)) &&
               (!ents || EntityRecordFile::HoldsRootAlone(*ents));
    }
};

// The pair written on its own is the window's (F2, the recovery pair), which waits for its user:
// it neither waits long for another writer nor for the reader of a FIFO.
FileSetWriter PairWriter() {
    FileSetWriter writer;
    writer.SetLockWait(FileSetWriter::kShortLockWait);
    writer.WaitForReaders(false);
    return writer;
}

// Throws what went wrong; when a file could not be put back, that is what the user must know.
void Finish(FileSetWriter& writer) {
    FileSetWriter::Outcome outcome = writer.Write([] { return false; });
    if (outcome.state == FileSetWriter::Outcome::State::Written) {
        return;
    }
    // The cases run from the most to the least serious. Contents kept somewhere else come first,
    // since the user needs to know where; then files that were not restored; and the plain error
    // only when neither applies.
    const QString files = outcome.notRestored.join(QStringLiteral(", "));
    if (!outcome.keptIn.isEmpty()) {
        throw TarvexError(str::SaveNotPutBack, {files, outcome.keptIn});
    }
    if (!outcome.notRestored.isEmpty()) {
        throw TarvexError(str::BatchOutputsNotRestored, {files});
    }
    throw std::move(*outcome.error);
}

void AddBoth(FileSetWriter& writer, const RecordFilePair& pair, const PairBytes& bytes,
             bool keepBackup) {
    writer.AddFile(pair.CntnrsPath(), bytes.cntnrs, {str::SaveFailed, pair.CntnrsPath()},
                   keepBackup);
    writer.AddFile(pair.EntsPath(), bytes.ents, {str::SaveFailed, pair.EntsPath()}, keepBackup);
}

void AddRemovals(FileSetWriter& writer, const RecordFilePair& pair) {
    writer.AddRemoval(pair.CntnrsPath(), {str::SaveFailed, pair.CntnrsPath()});
    writer.AddRemoval(pair.EntsPath(), {str::SaveFailed, pair.EntsPath()});
}

}  // namespace

RecordFilePair::RecordFilePair(QString cntnrsPath, QString entsPath, Form form)
    : cntnrsPath_(std::move(cntnrsPath)), entsPath_(std::move(entsPath)), form_(form) {}

RecordFilePair RecordFilePair::Backup() const {
    return {FileSetWriter::BackupName(cntnrsPath_), FileSetWriter::BackupName(entsPath_)};
}

RecordFilePair RecordFilePair::Recovery() const {
    return {cntnrsPath_ + QStringLiteral(".recovery"), entsPath_ + QStringLiteral(".recovery")};
}

RecordFilePair RecordFilePair::LongRecovery() const {
    return {cntnrsPath_ + QStringLiteral(".recovery.json"),
            entsPath_ + QStringLiteral(".recovery.json"), Form::Long};
}

bool RecordFilePair::RecordsCanHold(const clsContainers& Cntnrs, const clsEntities& Ents) {
    try {
        // The encoded bytes are thrown away; only whether encoding throws matters here.
        Encode(Cntnrs, Ents, Form::Records);
        return true;
    } catch (const TarvexError&) {
        return false;
    }
}

void RecordFilePair::AddSave(FileSetWriter& writer, const clsContainers& Cntnrs,
                             const clsEntities& Ents) const {
    // Encoding comes first because it may throw, and the caller's writer must then be left without
    // half a pair.
    const PairBytes bytes = Encode(Cntnrs, Ents, Form::Records);
    const OldPair old{FileSetWriter::ReplacedContents(cntnrsPath_),
                      FileSetWriter::ReplacedContents(entsPath_)};
    // One answer serves both files, so a backup is always a matching pair: if only the entities
    // changed, the unchanged containers file is backed up as well. Saving identical contents again
    // asks for no backup, which leaves the previous one in place.
    const bool backUp =
        (old.cntnrs != bytes.cntnrs || old.ents != bytes.ents) && !old.HoldsNothing();
    AddBoth(writer, *this, bytes, backUp);
}

void RecordFilePair::Save(const clsContainers& Cntnrs, const clsEntities& Ents) const {
    FileSetWriter writer = PairWriter();
    AddSave(writer, Cntnrs, Ents);
    Finish(writer);
}

void RecordFilePair::Write(const clsContainers& Cntnrs, const clsEntities& Ents) const {
    FileSetWriter writer = PairWriter();
    AddBoth(writer, *this, Encode(Cntnrs, Ents, form_), false);
    Finish(writer);
}

RecordFilePair RecordFilePair::KeepAsRecovery(const clsContainers& Cntnrs,
                                              const clsEntities& Ents) const {
    // The form is settled by trying the records first, and the chosen pair's own form_ then drives
    // the encoding.
    const bool records = RecordsCanHold(Cntnrs, Ents);
    const RecordFilePair kept = records ? Recovery() : LongRecovery();
    FileSetWriter writer = PairWriter();
    AddBoth(writer, kept, Encode(Cntnrs, Ents, kept.form_), false);
    // The pair of the other form is removed in the same write, so that an outdated one does not
    // stay behind as a second candidate for FindRecovery.
    AddRemovals(writer, records ? LongRecovery() : Recovery());
    Finish(writer);
    return kept;
}

std::optional<RecordFilePair> RecordFilePair::FindRecovery() const {
    std::optional<RecordFilePair> found;
    for (const RecordFilePair& pair : {Recovery(), LongRecovery()}) {
        // A candidate needs both files and must not be older than the main pair. The comparison is
        // strict, so when both forms have the same time the record form, tried first, wins.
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
            // The containers wait in a local until the entities have loaded too. If either load
            // throws, neither of the caller's lists has been assigned, so they never end up
            // holding halves of different pairs.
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

void RecordFilePair::CreateMissing() const {
    // Only the record form is created here, as its files may be empty: Read loads a missing one as
    // empty, whereas an empty file is no valid JSON document.
    if (form_ != Form::Records) {
        return;
    }
    FileSetWriter writer = PairWriter();
    bool missing = false;
    for (const QString& path : {cntnrsPath_, entsPath_}) {
        // A link that leads nowhere is no missing file: AddNewFile refuses it, as loading always
        // has.
        if (!QFileInfo::exists(path)) {
            writer.AddNewFile(path, {}, {str::LoadOpenFailed, path});
            missing = true;
        }
    }
    if (missing) {
        Finish(writer);
    }
}

RecordFilePair::Recovered RecordFilePair::Recover() const {
    Recovered recovered;
    QStringList directories;
    for (const QString& path : {cntnrsPath_, entsPath_}) {
        const QString directory = QFileInfo(path).absolutePath();
        // The two files usually share a directory, which must be handled once only. A directory
        // that does not exist has nothing to recover and is skipped.
        if (directories.contains(directory) || !QFileInfo(directory).isDir()) {
            continue;
        }
        directories << directory;
        const FileSetWriter::Outcome outcome = FileSetWriter::Recover(
            directory, FileSetWriter::kShortLockWait, {str::SaveFailed, directory});
        recovered.directories << outcome.recovered;
        if (!outcome.keptIn.isEmpty()) {
            recovered.kept << outcome.keptIn;
        }
    }
    return recovered;
}

bool RecordFilePair::Exists() const {
    return QFileInfo(cntnrsPath_).isFile() && QFileInfo(entsPath_).isFile();
}

bool RecordFilePair::IsNotOlderThan(const RecordFilePair& other) const {
    const std::optional<Clock> mine[] = {ModificationTime(cntnrsPath_),
                                         ModificationTime(entsPath_)};
    const std::optional<Clock> theirs[] = {ModificationTime(other.cntnrsPath_),
                                           ModificationTime(other.entsPath_)};
    // Each of our files is compared with each of theirs, so our older file must be at least as new
    // as their newer one. Ours at 10:05 and 10:06 pass against 10:04 and 10:05, but fail against
    // 10:04 and 10:06. A time missing on our side fails the test; one missing on theirs is
    // ignored.
    for (const std::optional<Clock>& a : mine) {
        for (const std::optional<Clock>& b : theirs) {
            if (!a || (b && *a < *b)) {
                return false;
            }
        }
    }
    return true;
}

QDateTime RecordFilePair::LastModified() const {
    // The entities file alone stands for the pair, so FindRecovery ranks its candidates by that
    // file's time.
    return QFileInfo(entsPath_).lastModified();
}

void RecordFilePair::Remove() const {
    FileSetWriter writer = PairWriter();
    AddRemovals(writer, *this);
    // The outcome is not examined, unlike in Finish, so a caller learns nothing here about a
    // removal that did not succeed.
    writer.Write([] { return false; });
}

}  // namespace tarvex
