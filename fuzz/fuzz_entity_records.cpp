// Loads any bytes as an entity record file and as a container record file. Loading may refuse
// the file with a TarvexError; anything else is a fault. What loads and can be saved again must
// load to the same bytes once more.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "base/TarvexError.h"
#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace {

using tarvex::TarvexError;

const QString kRootName = QStringLiteral("Root");

QString WriteInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input.typ"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::abort();
    }
    return path;
}

template <typename Load, typename Encode, typename Decode>
void CheckFile(const Load& load, const Encode& encode, const Decode& decode) {
    QByteArray saved;
    try {
        saved = encode(load());
    } catch (const TarvexError&) {
        return;
    }
    if (encode(decode(saved)) != saved) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = WriteInput(data, size);
    CheckFile(
        [&] {
            tarvex::clsEntities ents;
            ents.LoadFromFile(kRootName, path);
            return ents;
        },
        [](const tarvex::clsEntities& ents) { return tarvex::EntityRecordFile::Encode(ents); },
        [&](const QByteArray& bytes) {
            return tarvex::EntityRecordFile::Decode(bytes, kRootName, path);
        });
    CheckFile(
        [&] {
            tarvex::clsContainers list;
            list.LoadFromFile(path);
            return list;
        },
        [](const tarvex::clsContainers& list) { return tarvex::ContainerRecordFile::Encode(list); },
        [&](const QByteArray& bytes) { return tarvex::ContainerRecordFile::Decode(bytes, path); });
    return 0;
}
