#pragma once

#include <QByteArray>
#include <QString>

#include <string_view>

namespace tarvex {

// Names as the file system gives them (bytes) and the texts that name them, for the sources of a
// tree, which keep the bytes and make a text only where one is shown.
class FileNames {
public:
    // Whether the bytes read back as the same text: only then does a name lead back to its file.
    // Names of ASCII alone need no decoding.
    static bool IsUtf8(std::string_view name);
    static QByteArray Bytes(std::string_view name) {
        return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
    }
    // The text of a name, as the file system's encoding reads it.
    static QString Text(std::string_view name);
};

}  // namespace tarvex
