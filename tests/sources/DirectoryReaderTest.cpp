/*
 * Checks that DirectoryReader hands out the entries of an open directory once each, and that it
 * reports the error of a read that fails. The caller opens and closes the descriptor; Start takes
 * it, Next is called until it gives nothing, and Error then tells the end of the directory, 0,
 * from a failure.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "sources/DirectoryReader.h"

namespace tarvex {
namespace {

std::set<std::string> ReadAll(DirectoryReader& reader, int fd) {
    std::set<std::string> names;
    reader.Start(fd);
    while (const std::optional<DirectoryReader::Entry> e = reader.Next()) {
        EXPECT_TRUE(names.insert(e->name).second) << e->name;
    }
    return names;
}

// Directories whose entries take one read, and several: every entry comes once, and a reader
// starts afresh on the next directory.
TEST(DirectoryReader, EveryEntryComesOnceHoweverManyReadsItTakes) {
    for (const int files : {0, 3, 4000}) {
        SCOPED_TRACE(files);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // The reader passes on the dot entries too, so an empty directory still gives two.
        std::set<std::string> expected{".", ".."};
        for (int i = 0; i < files; ++i) {
            // Long names, so that 4,000 of them fill the buffer more than once.
            const std::string name = std::to_string(i) + std::string(90, 'x');
            const int fd =
                open((dir.path().toStdString() + '/' + name).c_str(), O_CREAT | O_WRONLY, 0600);
            ASSERT_GE(fd, 0);
            close(fd);
            expected.insert(name);
        }
        const int fd = open(dir.path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        DirectoryReader reader;
        EXPECT_EQ(ReadAll(reader, fd), expected);
        EXPECT_EQ(reader.Error(), 0);
        EXPECT_FALSE(reader.Next().has_value());
        // The position belongs to the descriptor and stands at the end by now; without the rewind
        // the second pass would find nothing.
        ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
        EXPECT_EQ(ReadAll(reader, fd), expected);
        close(fd);
    }
}

TEST(DirectoryReader, AReadThatFailsEndsTheEntriesAndSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening a plain file succeeds, so the failure comes only with the read.
    const int file =
        open((dir.path() + "/plain").toLocal8Bit().constData(), O_CREAT | O_RDONLY, 0600);
    ASSERT_GE(file, 0);
    DirectoryReader reader;
    reader.Start(file);
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_EQ(reader.Error(), ENOTDIR);
    close(file);
    // The same reader starts again, and the new error has to replace ENOTDIR.
    reader.Start(-1);
    EXPECT_FALSE(reader.Next().has_value());
    EXPECT_EQ(reader.Error(), EBADF);
}

}  // namespace
}  // namespace tarvex
