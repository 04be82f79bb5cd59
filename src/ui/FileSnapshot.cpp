#include "ui/FileSnapshot.h"

#include <QFile>

#include "base/AtomicFileWriter.h"

namespace tarvex {

FileSnapshot::FileSnapshot(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        contents_ = file.readAll();
    }
}

void FileSnapshot::Restore() const {
    if (!contents_) {
        QFile::remove(path_);
        return;
    }
    AtomicFileWriter::Write(path_, *contents_);
}

}  // namespace tarvex
