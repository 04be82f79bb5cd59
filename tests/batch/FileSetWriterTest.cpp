/*
 * Runs FileSetWriter on a real temporary directory and compares the directory as a whole
 * afterwards. Every test starts from the two files that SetUp puts there and reads the outcome
 * through State, so a leftover file, hidden or not, fails the comparison just as wrong contents
 * do.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/FileSetWriter.h"

namespace tarvex {
namespace {

class FileSetWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Put("old.txt", "old");
        Put("other.txt", "other");
    }

    void Put(const QString& name, const QByteArray& bytes) const {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // "name=contents" for every entry, hidden ones included.
    QStringList State() const {
        QStringList state;
        for (const QString& name :
             QDir(dir_.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            QFile file(dir_.filePath(name));
            state << name + u'=' +
                         (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                         : u"?"_qs);
        }
        return state;
    }

    // Made anew with the fixture for each test and deleted with it, so no test sees another's
    // files.
    QTemporaryDir dir_;
};

TEST_F(FileSetWriterTest, ReplacesAndAddsTheFilesAndLeavesTheOthers) {
    FileSetWriter::Write(dir_.path(), {{"old.txt", "new"}, {"added.txt", ""}});
    EXPECT_EQ(State(), QStringList({"added.txt=", "old.txt=new", "other.txt=other"}));
}

TEST_F(FileSetWriterTest, AFileThatCannotBeWrittenChangesNothing) {
    const QStringList before = State();
    try {
        // The first file could be written; the second cannot, as there is no folder "no". old.txt
        // must still hold "old" afterwards.
        FileSetWriter::Write(dir_.path(), {{"old.txt", "new"}, {"no/such.txt", "x"}});
        ADD_FAILURE() << "written";
    } catch (const TarvexError& e) {
        EXPECT_EQ(e.StringNumber(), str::BatchListsUnwritable);
        EXPECT_EQ(e.Args().value(0), dir_.path());
    }
    EXPECT_EQ(State(), before);
}

}  // namespace
}  // namespace tarvex
