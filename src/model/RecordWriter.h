#pragma once

#include <QByteArray>

#include <cstdint>

namespace tarvex {

// Builds one record of a record file: little-endian fields one after the other, texts as a 2-byte
// byte count and the bytes, and zero bytes up to the full record length. The caller makes sure
// the fields fit.
class RecordWriter {
public:
    RecordWriter();

    void Int16(int16_t value);
    void Double(double value);
    void Text(const QByteArray& bytes);

    const QByteArray& Bytes() const { return record_; }

private:
    void Put(const void* data, qsizetype size);

    QByteArray record_;
    qsizetype used_ = 0;
};

}  // namespace tarvex
