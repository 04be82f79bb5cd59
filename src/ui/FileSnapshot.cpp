#include "ui/FileSnapshot.h"

#include <QFile>

#include "base/AtomicFileWriter.h"

namespace tarvex {

FileSnapshot::FileSnapshot(QString path) : path_(std::move(path)) {
    // Reading a FIFO would block the window, and a device such as /dev/zero never ends.
    special_ = AtomicFileWriter::IsSpecialFile(path_);
    if (special_) {
        return;
    }
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        contents_ = file.readAll();
    }
}

void FileSnapshot::Restore() const {
    if (special_) {
        return;
    }
    if (!contents_) {
        QFile::remove(path_);
        return;
    }
    AtomicFileWriter::Write(path_, *contents_);
}

}  // namespace tarvex
