/*
 * Lays fields one after another into a buffer of full record length that is zeroed at the start,
 * so whatever the fields leave unused is already padding.
 */
#include "model/RecordWriter.h"

#include <QtEndian>

#include <bit>
#include <cstring>

#include "model/RecordFileIO.h"

namespace tarvex {

RecordWriter::RecordWriter() : record_(RecordFileIO::kRecordSize, '\0') {}

void RecordWriter::Int16(int16_t value) {
    const int16_t le = qToLittleEndian(value);
    Put(&le, sizeof le);
}

void RecordWriter::Double(double value) {
    const uint64_t le = qToLittleEndian(std::bit_cast<uint64_t>(value));
    Put(&le, sizeof le);
}

void RecordWriter::Text(const QByteArray& bytes) {
    // The count has 16 bits, so bytes must not exceed 65535; a text of 3 bytes takes up 5 in the
    // record.
    const uint16_t le = qToLittleEndian(static_cast<uint16_t>(bytes.size()));
    Put(&le, sizeof le);
    Put(bytes.constData(), bytes.size());
}

void RecordWriter::Put(const void* data, qsizetype size) {
    Q_ASSERT(used_ + size <= RecordFileIO::kRecordSize);
    std::memcpy(record_.data() + used_, data, static_cast<size_t>(size));
    used_ += size;
}

}  // namespace tarvex
