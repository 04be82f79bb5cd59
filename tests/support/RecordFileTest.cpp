/*
 * Lets record-file tests write raw bytes, read them back and catch errors as values. A failed
 * open, a short write or an over-long record is reported through EXPECT, which marks the test as
 * failed but lets the helper run on and return.
 */
#include "support/RecordFileTest.h"

#include <QDir>
#include <QFile>

namespace tarvex::test {

QString RecordFileTest::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = PathOf(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    // The file closes on return, which flushes the bytes before the caller opens the path.
    return path;
}

QByteArray RecordFileTest::ReadFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

QStringList RecordFileTest::Entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QByteArray RecordFileTest::Record(const char* hexFields) {
    return Record(QByteArray::fromHex(hexFields));
}

QByteArray RecordFileTest::Record(QByteArray fields) {
    EXPECT_LE(fields.size(), 128);
    // Three given bytes are followed by 128 - 3 = 125 zeros.
    fields.append(128 - fields.size(), '\0');
    return fields;
}

std::optional<TarvexError> RecordFileTest::ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const TarvexError& e) {
        return e;
    }
    return std::nullopt;
}

}  // namespace tarvex::test
