/*
 * Turns a list of containers into fixed-size records and back, and gives clsContainers its saving
 * and loading. Saving encodes the whole list in memory before the file is written, so a container
 * that does not fit a record throws while the old file is still untouched. Loading takes records
 * from a RecordSource one by one until the source has no more or a record has an empty name.
 */
#include "model/ContainerRecordFile.h"

#include <cmath>

#include "base/StringNumbers.h"
#include "model/RecordFileIO.h"
#include "model/RecordFilePath.h"
#include "model/RecordReader.h"
#include "model/RecordWriter.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

QString PositionText(int position) {
    return NumberText::Format(static_cast<double>(position));
}

QByteArray EncodeRecord(const clsContainer& container, int position) {
    const QByteArray name = container.ContainerName().toLocal8Bit();
    if (name.isEmpty()) {
        throw TarvexError(str::EmptyNameNotStorable, {PositionText(position)});
    }
    // The limit counts encoded bytes, not letters: 60 letters of two bytes each make 120 and are
    // refused. A record of 128 bytes has 118 left after 8 for the capacity and 2 for the count.
    if (name.size() > ContainerRecordFile::kMaxNameBytes) {
        throw TarvexError(
            str::ContainerNameTooLong,
            {container.ContainerName(), NumberText::Format(static_cast<double>(name.size())),
             PositionText(position)});
    }
    if (!std::isfinite(container.ContainerCapacity())) {
        throw TarvexError(str::CapacityNotStorable,
                          {container.ContainerName(), PositionText(position)});
    }
    RecordWriter record;
    record.Double(container.ContainerCapacity());
    record.Text(name);
    return record.Bytes();
}

}  // namespace

QByteArray ContainerRecordFile::Encode(const clsContainers& list) {
    QByteArray bytes;
    bytes.reserve(RecordFileIO::kRecordSize * list.Count());
    int position = 0;
    for (const ContainerPtr& container : list) {
        // Counted up before use, so positions in messages start at 1.
        bytes += EncodeRecord(*container, ++position);
    }
    return bytes;
}

bool ContainerRecordFile::HoldsNone(QByteArrayView bytes) {
    // The name's byte count follows the 8 bytes of the capacity.
    constexpr qsizetype kNameCount = 8;
    // Both bytes of the count must be zero, which holds in either byte order. A file that is not
    // empty but shorter than one record gives false.
    return bytes.isEmpty() || (bytes.size() >= RecordFileIO::kRecordSize &&
                               bytes[kNameCount] == 0 && bytes[kNameCount + 1] == 0);
}

clsContainers ContainerRecordFile::Decode(const QByteArray& bytes, const QString& path) {
    RecordSource source(bytes, path);
    return Decode(source);
}

clsContainers ContainerRecordFile::Decode(RecordSource& source) {
    clsContainers list;
    const QString& path = source.Path();
    while (const std::optional<QByteArrayView> record = source.Next()) {
        const qsizetype k = source.Number();
        RecordReader reader(*record, path, k);
        const double capacity = reader.Double();
        const QString name = reader.Text();
        // Tested before the capacity, so the record that ends the list may hold any bytes there;
        // records after it are not read.
        if (name.isEmpty()) {
            break;
        }
        if (!std::isfinite(capacity)) {
            throw RecordFileIO::RecordError(str::LoadCapacityNotFinite, path, k);
        }
        list.Add(name, capacity);
    }
    return list;
}

void clsContainers::SaveToFile(const QString& FN) const {
    const QByteArray bytes = ContainerRecordFile::Encode(*this);
    RecordFileIO::Write(RecordFilePath::Resolve(FN), bytes);
}

clsContainers ContainerRecordFile::Load(const QString& path, MissingRecordFile missing) {
    RecordSource source = RecordSource::Open(path, missing);
    return Decode(source);
}

// The assignment happens only once Load has returned, so a file that fails to load leaves the list
// as it was.
void clsContainers::LoadFromFile(const QString& FN) {
    *this = ContainerRecordFile::Load(RecordFilePath::Resolve(FN), MissingRecordFile::CreateEmpty);
}

}  // namespace tarvex
