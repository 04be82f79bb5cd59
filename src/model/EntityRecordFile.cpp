/*
 * Stores a tree as one fixed-size record per entity, naming each parent, and builds the tree again
 * from such records. Loading needs two passes: ReadRecord first adds the entities without parents
 * and collects their parent fields, and ParentLinks::Resolve then sets the links once every name
 * is known, so the order of records need not put parents first. Saving encodes the whole tree
 * before the file is written, so an entity that cannot be stored leaves the old file untouched.
 */
#include "model/EntityRecordFile.h"

#include <cmath>
#include <vector>

#include "base/StringNumbers.h"
#include "model/ParentLinks.h"
#include "model/RecordFileIO.h"
#include "model/RecordFilePath.h"
#include "model/RecordReader.h"
#include "model/RecordWriter.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

// The parent field of an entity without parent; entity names are never numeric.
const QString kNoParent = QStringLiteral("0");

QString CountText(qsizetype count) {
    return NumberText::Format(static_cast<double>(count));
}

QByteArray EncodeRecord(const clsEntity& entity, int position) {
    const QByteArray name = entity.EntityName().toLocal8Bit();
    if (name.isEmpty()) {
        throw TarvexError(str::EmptyNameNotStorable, {CountText(position)});
    }
    // The "0" of an entity without parent takes its byte of the shared limit too, which leaves
    // such an entity 111 bytes for its own name.
    const QByteArray parent =
        (entity.ParEnt() ? entity.ParEnt()->EntityName() : kNoParent).toLocal8Bit();
    // Two text counts, the size, the type and the flag take 2 + 2 + 8 + 2 + 2 = 16 of the 128
    // bytes, leaving 112. A name of 60 bytes with a parent's name of 53 makes 113 and is refused.
    if (name.size() + parent.size() > EntityRecordFile::kMaxNamesBytes) {
        throw TarvexError(str::EntityNamesTooLong,
                          {entity.EntityName(), CountText(name.size() + parent.size())});
    }
    if (!std::isfinite(entity.EntitySize())) {
        throw TarvexError(str::SizeNotStorable, {entity.EntityName()});
    }
    RecordWriter record;
    record.Text(name);
    record.Double(entity.EntitySize());
    record.Int16(entity.EntityType());
    record.Int16(entity.HasChildren() ? -1 : 0);
    record.Text(parent);
    return record.Bytes();
}

// Adds the entity of record k to ents, without its parent, and appends its parent field to
// parentFields. Returns false for the empty name that ends the list.
bool ReadRecord(QByteArrayView bytes, const QString& path, qsizetype k, const QString& RootName,
                clsEntities& ents, std::vector<QString>& parentFields) {
    RecordReader reader(bytes, path, k);
    // The fields must be read in the order in which EncodeRecord writes them, since the place of
    // each later one depends on the length of the name.
    const QString name = reader.Text();
    if (name.isEmpty()) {
        return false;
    }
    const double size = reader.Double();
    const int16_t type = reader.Int16();
    // Written as -1, but any value other than 0 counts as set.
    const bool hasChildren = reader.Int16() != 0;
    QString parentField = reader.Text();
    if (!std::isfinite(size)) {
        throw RecordFileIO::RecordError(str::LoadSizeNotFinite, path, k);
    }
    // Without a parent an entity is the root; after the first record that makes it a duplicate.
    const QString finalName = (k == 1 || parentField == kNoParent) ? RootName : name;
    // Tested here, ahead of the list's own check for duplicate keys, so that the error can name
    // the file and the record.
    if (ents.ContainsKey(finalName)) {
        throw RecordFileIO::RecordError(str::LoadDuplicateName, path, k, {finalName});
    }
    ents.Add(type, hasChildren, nullptr, finalName, size, finalName);
    // Grows in step with ents: the field at index i belongs to the member at position i + 1.
    parentFields.push_back(std::move(parentField));
    return true;
}

}  // namespace

QByteArray EntityRecordFile::Encode(const clsEntities& ents) {
    QByteArray bytes;
    bytes.reserve(RecordFileIO::kRecordSize * ents.Count());
    int position = 0;
    for (const EntityPtr& entity : ents) {
        bytes += EncodeRecord(*entity, ++position);
    }
    return bytes;
}

bool EntityRecordFile::HoldsRootAlone(QByteArrayView bytes) {
    // A record starts with its name's byte count.
    constexpr qsizetype kSecond = RecordFileIO::kRecordSize;
    // A file of exactly one record counts whatever that record holds. With two or more, bytes 128
    // and 129, the count of the second name, must both be zero; a length in between, such as 200
    // bytes, gives false.
    return bytes.isEmpty() || bytes.size() == kSecond ||
           (bytes.size() >= 2 * kSecond && bytes[kSecond] == 0 && bytes[kSecond + 1] == 0);
}

clsEntities EntityRecordFile::Decode(const QByteArray& bytes, const QString& RootName,
                                     const QString& path) {
    RecordSource source(bytes, path);
    return Decode(source, RootName);
}

clsEntities EntityRecordFile::Decode(RecordSource& source, const QString& RootName) {
    clsEntities ents;
    std::vector<QString> parentFields;
    while (const std::optional<QByteArrayView> record = source.Next()) {
        if (!ReadRecord(*record, source.Path(), source.Number(), RootName, ents, parentFields)) {
            break;
        }
    }
    // No record at all, or a first one with an empty name, still yields a tree with its root, of
    // size 0. There are no links to resolve then.
    if (ents.IsEmpty()) {
        ents.Add(kRootType, false, nullptr, RootName, 0.0, RootName);
        return ents;
    }
    ParentLinks::Resolve(ents, parentFields, kNoParent);
    return ents;
}

void clsEntities::SaveToFile(const QString& FN) const {
    const QByteArray bytes = EntityRecordFile::Encode(*this);
    RecordFileIO::Write(RecordFilePath::Resolve(FN), bytes);
}

clsEntities EntityRecordFile::Load(const QString& path, const QString& RootName,
                                   MissingRecordFile missing) {
    RecordSource source = RecordSource::Open(path, missing);
    return Decode(source, RootName);
}

// As with containers, the present tree is replaced only after the load has succeeded.
void clsEntities::LoadFromFile(const QString& RootName, const QString& FN) {
    *this = EntityRecordFile::Load(RecordFilePath::Resolve(FN), RootName,
                                   MissingRecordFile::CreateEmpty);
}

}  // namespace tarvex
