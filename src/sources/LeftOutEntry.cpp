/*
 * Names a left-out item both as text and as bytes.
 */
#include "sources/LeftOutEntry.h"

#include <QFile>

#include "base/SystemFiles.h"

namespace tarvex {

LeftOutEntry LeftOutEntry::Below(const QString& folder, std::string_view name, bool isFolder,
                                 LeftOutReason reason, int error) {
    QByteArray bytes(name.data(), static_cast<qsizetype>(name.size()));
    if (isFolder) {
        bytes += '/';
    }
    // The name's bytes are appended undecoded, so its part of the path stays exact even where the
    // text cannot show it.
    return {folder + QFile::decodeName(bytes), QFile::encodeName(folder) + bytes, reason,
            error != 0 ? SystemFiles::Reason(error) : QString()};
}

}  // namespace tarvex
