#include "model/EntityRecordFile.h"

#include <QHash>

#include <cmath>
#include <vector>

#include "base/StringNumbers.h"
#include "model/LinkForest.h"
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
    const QByteArray parent =
        (entity.ParEnt() ? entity.ParEnt()->EntityName() : kNoParent).toLocal8Bit();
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
    const QString name = reader.Text();
    if (name.isEmpty()) {
        return false;
    }
    const double size = reader.Double();
    const int16_t type = reader.Int16();
    const bool hasChildren = reader.Int16() != 0;
    QString parentField = reader.Text();
    if (!std::isfinite(size)) {
        throw RecordFileIO::RecordError(str::LoadSizeNotFinite, path, k);
    }
    // Without a parent an entity is the root; after the first record that makes it a duplicate.
    const QString finalName = (k == 1 || parentField == kNoParent) ? RootName : name;
    if (ents.ContainsKey(finalName)) {
        throw RecordFileIO::RecordError(str::LoadDuplicateName, path, k, {finalName});
    }
    ents.Add(type, hasChildren, nullptr, finalName, size, finalName);
    parentFields.push_back(std::move(parentField));
    return true;
}

// The position of each member's parent (0 for none) as its parent field names it: the first
// earlier member of that final name, else a later one other than itself, else the root.
std::vector<int> NamedParents(const clsEntities& ents, const std::vector<QString>& fields) {
    const int count = ents.Count();
    // The keys make the names unique (but for an empty RootName); the first position counts.
    QHash<QString, int> positionOf;
    positionOf.reserve(count);
    for (int k = count; k >= 1; --k) {
        positionOf.insert(ents.Item(k)->EntityName(), k);
    }
    std::vector<int> parentOf(static_cast<size_t>(count) + 1, 0);
    for (int k = 2; k <= count; ++k) {
        const QString& field = fields[static_cast<size_t>(k) - 1];
        if (field != kNoParent) {
            const int j = positionOf.value(field, 1);
            parentOf[k] = j == k ? 1 : j;
        }
    }
    return parentOf;
}

// Links to earlier members always stand. Links to later members are then taken in file order,
// except one that would close a cycle: that member goes to the root (position 1) instead.
void RefuseCycles(std::vector<int>& parentOf) {
    const int count = static_cast<int>(parentOf.size()) - 1;
    LinkForest forest(count + 1);
    for (int k = 2; k <= count; ++k) {
        if (parentOf[k] != 0 && parentOf[k] < k) {
            forest.Link(k, parentOf[k]);
        }
    }
    for (int k = 2; k <= count; ++k) {
        if (parentOf[k] > k) {
            // k has no parent yet, so it tops its tree: the link closes a cycle exactly when
            // walking up from the proposed parent ends at k.
            if (forest.Top(parentOf[k]) == k) {
                parentOf[k] = 1;
            }
            forest.Link(k, parentOf[k]);
        }
    }
}

void ResolveParents(const clsEntities& ents, const std::vector<QString>& parentFields) {
    std::vector<int> parentOf = NamedParents(ents, parentFields);
    RefuseCycles(parentOf);
    for (int k = 2; k <= ents.Count(); ++k) {
        if (parentOf[k] != 0) {
            ents.Item(k)->SetParEnt(ents.Item(parentOf[k]));
        }
    }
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
    if (ents.IsEmpty()) {
        ents.Add(kRootType, false, nullptr, RootName, 0.0, RootName);
        return ents;
    }
    ResolveParents(ents, parentFields);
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

void clsEntities::LoadFromFile(const QString& RootName, const QString& FN) {
    *this = EntityRecordFile::Load(RecordFilePath::Resolve(FN), RootName,
                                   MissingRecordFile::CreateEmpty);
}

}  // namespace tarvex
