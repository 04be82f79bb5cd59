#include "ui/FileSnapshot.h"

#include <QFile>
#include <QSaveFile>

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
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly) && file.write(*contents_) == contents_->size()) {
        file.commit();
    }
}

}  // namespace tarvex
