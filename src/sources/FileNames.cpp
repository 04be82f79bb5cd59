/*
 * Converts file name bytes to text with QFile's codec, and accepts a name only if encoding that
 * text again gives the same bytes.
 */
#include "sources/FileNames.h"

#include <QFile>

#include <algorithm>

namespace tarvex {

bool FileNames::IsUtf8(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; })) {
        return true;
    }
    const QByteArray bytes = Bytes(name);
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString FileNames::Text(std::string_view name) {
    return QFile::decodeName(Bytes(name));
}

}  // namespace tarvex
