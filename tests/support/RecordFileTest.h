#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include "base/TarvexError.h"

namespace tarvex::test {

// Fixture for the record-file tests: a temporary directory of the test's own, files in it, and
// records written out by hand.
class RecordFileTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to the file of that name in the directory and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray ReadFile(const QString& path);
    // The names of the entries in the test's directory.
    QStringList Entries() const;

    // A 128-byte record: the fields given in hexadecimal (blanks and commas are skipped), then
    // zero bytes.
    static QByteArray Record(const char* hexFields);
    static QByteArray Record(QByteArray fields);

    // The TarvexError that action throws, if any.
    static std::optional<TarvexError> ErrorOf(const std::function<void()>& action);

    QTemporaryDir dir_;
};

}  // namespace tarvex::test
