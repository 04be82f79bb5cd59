#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <optional>

namespace tarvex {

// A file opened for reading only when it is a regular file. A FIFO would block the reader until
// someone writes into it, a device such as /dev/zero never ends, and a directory has no bytes:
// none of them is opened for reading, and the first two are never even opened without O_NONBLOCK.
// Reads go straight to the system, so that a caller takes as many bytes as it wants and no more.
class InputFile {
public:
    enum class Status {
        Open,        // a regular file, open for reading
        Missing,     // nothing at that path
        NotRegular,  // a directory, FIFO, socket or device
        Failed,      // it exists but cannot be opened (Reason() says why)
    };

    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Status GetStatus() const { return status_; }
    bool IsOpen() const { return status_ == Status::Open; }
    // The system's reason of the last failure (opening or reading).
    const QString& Reason() const { return reason_; }
    // The length of the open file when it was opened.
    qint64 Size() const { return size_; }

    // Fills buffer with up to size bytes from where the last read ended; fewer only at the end
    // of the file. -1 when reading failed (Reason() says why).
    qint64 Read(char* buffer, qint64 size);

    // The whole file if it holds at most maxBytes bytes; nothing (and the status unchanged) when
    // it is longer or reading failed.
    std::optional<QByteArray> ReadAll(qint64 maxBytes);

private:
    Status status_ = Status::Failed;
    QString reason_;
    int fd_ = -1;
    qint64 size_ = 0;
};

}  // namespace tarvex
