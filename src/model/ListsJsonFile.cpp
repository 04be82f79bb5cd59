/*
 * Turns each list into an indented JSON document and back. Encoding builds an array of entries and
 * wraps it with a kind and a version; decoding checks that wrapping first, then reads the entries
 * in order through an EntryReader, whose errors carry the path and the entry's number. Entities
 * take two passes: they are all added without parents while the parents' names are collected in
 * the same order, and only then are the links resolved. Loading reads the whole file into memory
 * and hands it to the decoder, so both ways in apply the same checks.
 */
#include "model/ListsJsonFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/InputFile.h"
#include "base/StringNumbers.h"
#include "base/SystemFiles.h"
#include "base/TarvexError.h"
#include "model/ParentLinks.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

constexpr int kVersion = 1;
// Far beyond any list a window holds; a longer file is not read into memory.
constexpr qint64 kMaxBytes = qint64{1} << 31;

const QString kKind = QStringLiteral("tarvex");
const QString kVersionKey = QStringLiteral("version");
const QString kContainers = QStringLiteral("containers");
const QString kEntities = QStringLiteral("entities");
const QString kName = QStringLiteral("name");
const QString kCapacity = QStringLiteral("capacity");
const QString kType = QStringLiteral("type");
const QString kSize = QStringLiteral("size");
const QString kHasChildren = QStringLiteral("hasChildren");
const QString kParent = QStringLiteral("parent");

// The kind is used twice, as the value that identifies the document and as the key of the array,
// so Entries can check both with one string.
QByteArray Document(const QString& kind, const QJsonArray& entries) {
    const QJsonObject root{{kKind, kind}, {kVersionKey, kVersion}, {kind, entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// JSON has no infinity or NaN, so such a size becomes an explicit null, which EntryReader::Size
// accepts for a group only.
QJsonValue SizeValue(double size) {
    return std::isfinite(size) ? QJsonValue(size) : QJsonValue(QJsonValue::Null);
}

// The entries of a document of that kind, or the error that says why there are none.
QJsonArray Entries(const QByteArray& bytes, const QString& kind, const QString& path) {
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        throw TarvexError(str::LoadLongFormBroken,
                          {path, parse.errorString() + QStringLiteral(" (byte ") +
                                     QString::number(parse.offset) + u')'});
    }
    // For a document whose top level is an array this gives an empty object, so it is harmless
    // before the isObject test. The version must be the number 1: the string "1" or a missing key
    // compares unequal and is refused.
    const QJsonObject root = document.object();
    if (!document.isObject() || root.value(kKind).toString() != kind ||
        root.value(kVersionKey) != QJsonValue(kVersion) || !root.value(kind).isArray()) {
        throw TarvexError(str::LoadLongFormWrongKind, {path, kind});
    }
    return root.value(kind).toArray();
}

// Reads the fields of one entry; each getter throws, naming the entry and the field, for a
// field that is missing or of the wrong kind.
class EntryReader {
public:
    // Numbers count from 1, as the callers pass k + 1. An entry that is no object has no field to
    // blame, so the error names the first one expected. The path is kept by reference and must
    // outlive the reader.
    EntryReader(const QJsonValue& entry, const QString& path, qsizetype number)
        : entry_(entry.toObject()), path_(path), number_(number) {
        if (!entry.isObject()) {
            throw Invalid(kName);
        }
    }

    QString Name() const {
        const QJsonValue v = entry_.value(kName);
        if (!v.isString() || v.toString().isEmpty()) {
            throw Invalid(kName);
        }
        return v.toString();
    }
    // A missing key gives an undefined value, which is not a double, so absent fields and fields
    // of another kind fail in the same way.
    double Finite(const QString& key) const {
        const QJsonValue v = entry_.value(key);
        if (!v.isDouble() || !std::isfinite(v.toDouble())) {
            throw Invalid(key);
        }
        return v.toDouble();
    }
    // A group's size may be null: its sum is computed again.
    double Size(int16_t type) const {
        // Only a null that is written out passes here. A missing size is undefined rather than
        // null and goes on to Finite, which throws, as does a null for any type but a group.
        if (type == kGroupType && entry_.value(kSize).isNull()) {
            return 0.0;
        }
        return Finite(kSize);
    }
    int16_t Type() const {
        const double v = Finite(kType);
        // The range is tested before the cast, because converting a double that does not fit an
        // int16_t is undefined behaviour. So 3.0 becomes 3, while 2.5 and 40000 are both refused.
        if (v != std::trunc(v) || v < std::numeric_limits<int16_t>::min() ||
            v > std::numeric_limits<int16_t>::max()) {
            throw Invalid(kType);
        }
        return static_cast<int16_t>(v);
    }
    bool HasChildren() const {
        const QJsonValue v = entry_.value(kHasChildren);
        if (!v.isBool()) {
            throw Invalid(kHasChildren);
        }
        return v.toBool();
    }
    QString Parent() const {
        const QJsonValue v = entry_.value(kParent);
        if (!v.isString() || v.toString().isEmpty()) {
            throw Invalid(kParent);
        }
        return v.toString();
    }
    TarvexError Duplicate(const QString& name) const {
        return TarvexError(str::LoadLongFormDuplicate, {path_, Number(), name});
    }

private:
    QString Number() const { return NumberText::Format(static_cast<double>(number_)); }
    TarvexError Invalid(const QString& key) const {
        return TarvexError(str::LoadLongFormEntry, {path_, Number(), key});
    }

    QJsonObject entry_;
    const QString& path_;
    qsizetype number_;
};

QByteArray ReadWhole(const QString& path) {
    InputFile file(path);
    switch (file.GetStatus()) {
        case InputFile::Status::Open:
            break;
        case InputFile::Status::Missing:
            throw TarvexError(str::LoadOpenFailed, {path, SystemFiles::Reason(ENOENT)});
        case InputFile::Status::NotRegular:
            throw TarvexError(str::LoadNotRegular, {path});
        case InputFile::Status::Failed:
            throw TarvexError(str::LoadOpenFailed, {path, file.Reason()});
    }
    // ReadAll gives no bytes either when reading fails or when it declines the file; with no
    // reason from the file, the error reports it as too big.
    std::optional<QByteArray> bytes = file.ReadAll(kMaxBytes);
    if (!bytes) {
        throw TarvexError(
            str::LoadOpenFailed,
            {path, file.Reason().isEmpty() ? SystemFiles::Reason(EFBIG) : file.Reason()});
    }
    return *std::move(bytes);
}

}  // namespace

QByteArray ListsJsonFile::Encode(const clsContainers& list) {
    QJsonArray entries;
    for (const ContainerPtr& c : list) {
        entries.append(
            QJsonObject{{kName, c->ContainerName()}, {kCapacity, c->ContainerCapacity()}});
    }
    return Document(kContainers, entries);
}

QByteArray ListsJsonFile::Encode(const clsEntities& ents) {
    QJsonArray entries;
    for (const EntityPtr& e : ents) {
        QJsonObject entry{{kName, e->EntityName()},
                          {kType, e->EntityType()},
                          {kSize, SizeValue(e->EntitySize())},
                          {kHasChildren, e->HasChildren()}};
        // The key is left out, not written as null, for an entity without a parent. When decoding,
        // only the first entry may lack it.
        if (e->ParEnt()) {
            entry.insert(kParent, e->ParEnt()->EntityName());
        }
        entries.append(entry);
    }
    return Document(kEntities, entries);
}

clsContainers ListsJsonFile::DecodeContainers(const QByteArray& bytes, const QString& path) {
    const QJsonArray entries = Entries(bytes, kContainers, path);
    clsContainers list;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const EntryReader entry(entries.at(k), path, k + 1);
        const QString name = entry.Name();
        list.Add(name, entry.Finite(kCapacity));
    }
    return list;
}

clsEntities ListsJsonFile::DecodeEntities(const QByteArray& bytes, const QString& RootName,
                                          const QString& path) {
    const QJsonArray entries = Entries(bytes, kEntities, path);
    clsEntities ents;
    std::vector<QString> parents;
    parents.reserve(static_cast<size_t>(entries.size()));
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const EntryReader entry(entries.at(k), path, k + 1);
        // The first entry is the root, under the root's name of this start.
        const QString name = k == 0 ? RootName : entry.Name();
        const int16_t type = entry.Type();
        const double size = entry.Size(type);
        const bool hasChildren = entry.HasChildren();
        // One name is pushed for each entry, the root included, because ParentLinks::Resolve finds
        // the name for position k at index k - 1.
        parents.push_back(k == 0 ? QString() : entry.Parent());
        // Names serve as the keys of the collection, so a repeated one is reported with its entry
        // number before Add sees it. An entry that bears the root's name counts as a repeat too.
        if (ents.ContainsKey(name)) {
            throw entry.Duplicate(name);
        }
        // The parent stays null for now, since it may be an entry further down that does not exist
        // yet.
        ents.Add(type, hasChildren, nullptr, name, size, name);
    }
    // An empty array is a valid document: the result is then a tree of the root alone, so callers
    // get a root either way.
    if (ents.IsEmpty()) {
        ents.Add(kRootType, false, nullptr, RootName, 0.0, RootName);
        return ents;
    }
    ParentLinks::Resolve(ents, parents, QString());
    return ents;
}

clsContainers ListsJsonFile::LoadContainers(const QString& path) {
    return DecodeContainers(ReadWhole(path), path);
}

clsEntities ListsJsonFile::LoadEntities(const QString& path, const QString& RootName) {
    return DecodeEntities(ReadWhole(path), RootName, path);
}

}  // namespace tarvex
