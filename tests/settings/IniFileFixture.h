#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "settings/CINIFile.h"

namespace tarvex::test {

// A temporary directory of one test, with an INI file in it written and read back as bytes.
class IniFileFixture : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return dir_.filePath(name); }

    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return PathOf(name);
    }

    QByteArray Bytes(const QString& name = QStringLiteral("test.ini")) const {
        QFile file(PathOf(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An accessor on the test file with the given current section.
    CINIFile Ini(const QString& section, const QString& name = QStringLiteral("test.ini")) const {
        CINIFile ini;
        ini.setFile(PathOf(name));
        ini.setSection(section);
        return ini;
    }

    QTemporaryDir dir_;
};

}  // namespace tarvex::test
