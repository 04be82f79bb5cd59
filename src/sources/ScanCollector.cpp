/*
 * Turns the calls of a source into rows with full path names. Add appends a row and, for a folder,
 * a numbered record of its path and row; later calls use that number to name what lies inside and
 * to mark the row incomplete. A folder must therefore be added before anything refers to it.
 */
#include "sources/ScanCollector.h"

#include <QFile>

namespace tarvex {

QString ScanCollector::PathOf(int folder) const {
    return folder == kNoFolder ? QString() : folders_[static_cast<size_t>(folder)].name;
}

int ScanCollector::Add(int folder, std::string_view name, Kind kind, int64_t size) {
    const bool isFolder = kind == Kind::Folder;
    const QString parent = PathOf(folder);
    QString path = parent + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (isFolder) {
        path += u'/';
    }
    outcome_.entries.push_back({path, isFolder, isFolder ? 0 : size, parent, true});
    if (!isFolder) {
        return kNoFolder;
    }
    // The path is moved only here, after its row has copied it; the row is kept as an index
    // because entries may reallocate.
    folders_.push_back({std::move(path), outcome_.entries.size() - 1});
    return static_cast<int>(folders_.size()) - 1;
}

void ScanCollector::LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                             int error) {
    outcome_.leftOut.push_back(
        LeftOutEntry::Below(PathOf(folder), name, kind == Kind::Folder, reason, error));
}

void ScanCollector::LinkOutside(int folder, std::string_view name, std::string_view target) {
    const auto bytes = [](std::string_view v) {
        return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
    };
    outcome_.linksOutside.push_back(
        {PathOf(folder) + QFile::decodeName(bytes(name)), QFile::decodeName(bytes(target))});
}

void ScanCollector::Incomplete(int folder) {
    outcome_.entries[folders_[static_cast<size_t>(folder)].entry].complete = false;
}

void ScanCollector::End(int excluded) {
    outcome_.excluded = excluded;
}

}  // namespace tarvex
