/*
 * Each path is turned into an identity at the moment it is added, and Find compares the stored
 * identities, so the Add calls and SetListDirectory have to come before it. Find checks an output
 * against the inputs and then against the earlier outputs, and turns to the list directory once
 * all outputs have passed. It stops at the first conflict.
 */
#include "batch/OutputConflicts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "base/StringNumbers.h"
#include "base/SystemFiles.h"
#include "batch/ListFiles.h"

namespace tarvex {

namespace {

QByteArray DirectoryPart(const QByteArray& canonical) {
    const qsizetype slash = canonical.lastIndexOf('/');
    // A slash at index 0 is the root itself, so "/a" gives "/" and not an empty text, while "/a/b"
    // gives "/a".
    return slash <= 0 ? QByteArray("/") : canonical.left(slash);
}

QString NamePart(const QByteArray& canonical) {
    return QFile::decodeName(canonical.mid(canonical.lastIndexOf('/') + 1));
}

}  // namespace

void OutputConflicts::AddInput(const QString& path) {
    Identity input = Identify(path);
    // A missing input has no content to lose and is left out, so an output that does not exist yet
    // can match no input.
    if (input.exists) {
        inputs_.push_back(std::move(input));
    }
}

void OutputConflicts::AddOutput(const QString& path) {
    outputs_.push_back(Identify(path));
}

void OutputConflicts::SetListDirectory(const QString& path) {
    listDirectory_ = Identify(path);
}

OutputConflicts::Identity OutputConflicts::Identify(const QString& path) {
    Identity id;
    id.path = path;
    const QByteArray raw = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    struct stat st {};
    if (stat(raw.constData(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.canonical = SystemFiles::RealPath(raw).value_or(raw);
        return id;
    }
    const QByteArray directory = DirectoryPart(raw);
    // The file is not there, so its directory is resolved instead: if /tmp/link leads to /data,
    // /tmp/link/new becomes /data/new. The root has a case of its own to avoid "//new", and an
    // unresolvable directory leaves the path as it was.
    const std::optional<QByteArray> real = SystemFiles::RealPath(directory);
    const QByteArray name = raw.mid(raw.lastIndexOf('/') + 1);
    id.canonical = real ? (*real == "/" ? "/" + name : *real + '/' + name) : raw;
    return id;
}

bool OutputConflicts::Same(const Identity& a, const Identity& b) {
    if (a.exists && b.exists) {
        return a.device == b.device && a.inode == b.inode;
    }
    return !a.exists && !b.exists && a.canonical == b.canonical;
}

bool OutputConflicts::InListDirectory(const Identity& file) const {
    const QString name = NamePart(file.canonical);
    return listDirectory_ && DirectoryPart(file.canonical) == listDirectory_->canonical &&
           (ListFiles::IsListFileName(name) || name == ListFiles::MarkerName());
}

std::optional<TarvexError> OutputConflicts::Find() const {
    for (size_t i = 0; i < outputs_.size(); ++i) {
        const Identity& out = outputs_[i];
        for (const Identity& in : inputs_) {
            if (Same(out, in)) {
                return TarvexError(str::BatchOutputIsInput, {out.path, in.path});
            }
        }
        // Looking back at earlier outputs compares each pair once and no output with itself.
        for (size_t j = 0; j < i; ++j) {
            if (Same(out, outputs_[j])) {
                return TarvexError(str::BatchOutputsCollide, {outputs_[j].path, out.path});
            }
        }
    }
    if (listDirectory_) {
        for (const std::vector<Identity>* files : {&inputs_, &outputs_}) {
            for (const Identity& f : *files) {
                if (InListDirectory(f)) {
                    return TarvexError(str::BatchFileInListDirectory,
                                       {f.path, listDirectory_->path});
                }
            }
        }
    }
    return std::nullopt;
}

}  // namespace tarvex
