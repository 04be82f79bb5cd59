/*
 * Hands out fixed-size records one at a time, either as slices of bytes in memory or read from an
 * open file into one reused buffer. Open settles which: an existing file is read through file_,
 * while a missing one that is not refused gives a source with neither file nor bytes, whose first
 * Next reports the end. Next picks its branch by whether file_ is null, and in both number_ moves
 * on only once a whole record is there.
 */
#include "model/RecordSource.h"

#include <QFile>

#include <cerrno>

#include "base/InputFile.h"
#include "base/StringNumbers.h"
#include "base/SystemFiles.h"
#include "base/TarvexError.h"
#include "model/RecordFileIO.h"

namespace tarvex {

RecordSource::RecordSource(QByteArrayView bytes, QString path)
    : bytes_(bytes), path_(std::move(path)) {}

RecordSource::RecordSource(std::unique_ptr<InputFile> file, QString path)
    : file_(std::move(file)),
      record_(RecordFileIO::kRecordSize, Qt::Uninitialized),
      path_(std::move(path)) {}

// Defaulted here, not in the header, because destroying the unique_ptr needs the complete
// InputFile, which the header only declares.
RecordSource::RecordSource(RecordSource&&) noexcept = default;
RecordSource& RecordSource::operator=(RecordSource&&) noexcept = default;
RecordSource::~RecordSource() = default;

RecordSource RecordSource::Open(const QString& path, MissingRecordFile missing) {
    auto file = std::make_unique<InputFile>(path);
    switch (file->GetStatus()) {
        case InputFile::Status::Open:
            return RecordSource(std::move(file), path);
        case InputFile::Status::NotRegular:
            throw TarvexError(str::LoadNotRegular, {path});
        case InputFile::Status::Failed:
            throw TarvexError(str::LoadOpenFailed, {path, file->Reason()});
        case InputFile::Status::Missing:
            break;
    }
    switch (missing) {
        case MissingRecordFile::Refuse:
            throw TarvexError(str::LoadOpenFailed, {path, SystemFiles::Reason(ENOENT)});
        case MissingRecordFile::ReadAsEmpty:
            return RecordSource(QByteArrayView(), path);
        case MissingRecordFile::CreateEmpty:
            break;
    }
    QFile created(path);
    // NewOnly makes this fail if a file has appeared at path since the check above, so its
    // contents are never truncated.
    if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        throw TarvexError(str::LoadOpenFailed, {path, created.errorString()});
    }
    return RecordSource(QByteArrayView(), path);
}

std::optional<QByteArrayView> RecordSource::Next() {
    const qsizetype k = number_ + 1;
    if (!file_) {
        // Record 1 starts at 0 and record 3 at twice kRecordSize; a start at or past the end means
        // no more records.
        const qsizetype start = RecordFileIO::kRecordSize * (k - 1);
        if (start >= bytes_.size()) {
            return std::nullopt;
        }
        if (bytes_.size() - start < RecordFileIO::kRecordSize) {
            throw RecordFileIO::RecordError(str::LoadTruncated, path_, k);
        }
        number_ = k;
        return bytes_.sliced(start, RecordFileIO::kRecordSize);
    }
    const qint64 read = file_->Read(record_.data(), RecordFileIO::kRecordSize);
    if (read < 0) {
        throw TarvexError(str::LoadOpenFailed, {path_, file_->Reason()});
    }
    if (read == 0) {
        return std::nullopt;
    }
    // Some bytes but too few for a record is an error, unlike the clean end above; the number
    // reported is that of the incomplete record.
    if (read < RecordFileIO::kRecordSize) {
        throw RecordFileIO::RecordError(str::LoadTruncated, path_, k);
    }
    number_ = k;
    return QByteArrayView(record_);
}

}  // namespace tarvex
