#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace tarvex {

class InputFile;

// What loading does when the record file is not there: the window creates it empty, as it always
// has; the batch command, given a mistyped name, must neither read nothing nor leave a new file.
// ReadAsEmpty reads nothing and creates nothing, for a load that may yet be called off.
enum class MissingRecordFile { CreateEmpty, Refuse, ReadAsEmpty };

// The records of a record file, one at a time: from a file, read record by record so that memory
// grows only with the records a loader takes (it stops at the first empty name, whatever follows),
// or from bytes in memory.
class RecordSource {
public:
    // The records of bytes; path names them in errors.
    RecordSource(QByteArrayView bytes, QString path);

    // The records of the file at path. Throws TarvexError: str::LoadNotRegular for a directory,
    // FIFO, socket or device (none is opened for reading), str::LoadOpenFailed when the file
    // cannot be opened, or is missing and missing is Refuse. A missing file with CreateEmpty is
    // created empty and gives no records; with ReadAsEmpty it only gives no records.
    static RecordSource Open(const QString& path, MissingRecordFile missing);

    RecordSource(RecordSource&&) noexcept;
    RecordSource& operator=(RecordSource&&) noexcept;
    ~RecordSource();

    // The next record, or nothing at the end of the file. Throws TarvexError: str::LoadTruncated
    // for a record cut short by the end of the file, str::LoadOpenFailed when reading fails. The
    // view lasts until the next call.
    std::optional<QByteArrayView> Next();

    // The number (from 1) of the record that Next returned last.
    qsizetype Number() const { return number_; }
    const QString& Path() const { return path_; }

private:
    RecordSource(std::unique_ptr<InputFile> file, QString path);

    std::unique_ptr<InputFile> file_;  // null: reading bytes_
    QByteArrayView bytes_;
    QByteArray record_;
    QString path_;
    qsizetype number_ = 0;
};

}  // namespace tarvex
