#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "ProgramRun.h"

namespace tarvex::test {

// tarvex-batch run from a temporary directory of the test's own, on files and trees made there.
class BatchDirectoryFixture : public ::testing::Test {
public:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QByteArray Read(const QString& name) const;

protected:
    void SetUp() override;

    // A file of that size, sparse, so that sizes of gigabytes cost no disk space; its directories
    // are made as needed.
    void MakeFile(const QString& name, qint64 size) const;
    void MakeDir(const QString& name) const;
    void MakeLink(const QString& target, const QString& name) const;
    void MakeFifo(const QString& name) const;
    void Write(const QString& name, const QByteArray& bytes) const;
    // The marker of a list directory that an earlier run wrote, naming the files it wrote there.
    void MarkLists(const QString& directory, const QStringList& written) const;
    QJsonObject ReadJson(const QString& name) const;

    ProgramOutcome Run(const QStringList& arguments, const RunSettings& settings = {}) const;

    // Every file and directory below the temporary directory, hidden ones included, each with its
    // kind and, for a regular file, its contents' length and first bytes.
    QStringList Listing() const;
    // The staging directories left anywhere below the temporary directory.
    QStringList Staging() const;

    QTemporaryDir dir_;
};

}  // namespace tarvex::test
