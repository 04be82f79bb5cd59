#include "ui/RecordFilePair.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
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
        before_.emplace_back(path);
        RecordFileIO::Write(path, bytes);
    }
    void Undo() const {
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
PairBytes Encode(const clsContainers& Cntnrs, const clsEntities& Ents) {
    return {ContainerRecordFile::Encode(Cntnrs), EntityRecordFile::Encode(Ents)};
}

}  // namespace

RecordFilePair::RecordFilePair(QString cntnrsPath, QString entsPath)
    : cntnrsPath_(std::move(cntnrsPath)), entsPath_(std::move(entsPath)) {}

RecordFilePair RecordFilePair::Backup() const {
    return {cntnrsPath_ + QStringLiteral(".bak"), entsPath_ + QStringLiteral(".bak")};
}

RecordFilePair RecordFilePair::Recovery() const {
    return {cntnrsPath_ + QStringLiteral(".recovery"), entsPath_ + QStringLiteral(".recovery")};
}

void RecordFilePair::Save(const clsContainers& Cntnrs, const clsEntities& Ents) const {
    const PairBytes bytes = Encode(Cntnrs, Ents);
    const std::optional<QByteArray> oldCntnrs = RegularFileContents(cntnrsPath_);
    const std::optional<QByteArray> oldEnts = RegularFileContents(entsPath_);
    const bool changes = oldCntnrs != bytes.cntnrs || oldEnts != bytes.ents;
    const RecordFilePair backup = Backup();
    WriteAllOrNothing files;
    try {
        if (changes && oldCntnrs) {
            files.Write(backup.cntnrsPath_, *oldCntnrs);
        }
        if (changes && oldEnts) {
            files.Write(backup.entsPath_, *oldEnts);
        }
        files.Write(cntnrsPath_, bytes.cntnrs);
        files.Write(entsPath_, bytes.ents);
    } catch (const TarvexError&) {
        files.Undo();
        throw;
    }
}

void RecordFilePair::Write(const clsContainers& Cntnrs, const clsEntities& Ents) const {
    const PairBytes bytes = Encode(Cntnrs, Ents);
    WriteAllOrNothing files;
    try {
        files.Write(cntnrsPath_, bytes.cntnrs);
        files.Write(entsPath_, bytes.ents);
    } catch (const TarvexError&) {
        files.Undo();
        throw;
    }
}

bool RecordFilePair::Exists() const {
    return QFileInfo(cntnrsPath_).isFile() && QFileInfo(entsPath_).isFile();
}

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

QDateTime RecordFilePair::LastModified() const {
    return QFileInfo(entsPath_).lastModified();
}

void RecordFilePair::Remove() const {
    QFile::remove(cntnrsPath_);
    QFile::remove(entsPath_);
}

}  // namespace tarvex
