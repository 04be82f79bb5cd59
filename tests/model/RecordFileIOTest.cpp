/*
 * Makes saves of containers and entities fail in three ways and checks that the error names the
 * file and that the directory stays as it was. Every case runs for both kinds of list through a
 * table of savers, in one directory that is set up once, so a trace left by one case would also
 * fail the later ones.
 */
#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <vector>

#include "base/StringNumbers.h"
#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "support/FileSizeCap.h"
#include "support/RecordFileTest.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using RecordFileIOTest = test::RecordFileTest;

TEST_F(RecordFileIOTest, FailedSaveReportsTheFileAndLeavesWhatWasThere) {
    // Both lists must encode to more than 200 bytes, or the capped save would succeed.
    clsContainers containers;
    for (int i = 0; i < 3; ++i) {
        containers.Add("Disc", 700.0);
    }
    const clsEntities ents = test::TreeBuilder().Element("a", 1.0).Element("b", 2.0).Build();
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> savers = {
        {"containers", [&](const QString& path) { containers.SaveToFile(path); }},
        {"entities", [&](const QString& path) { ents.SaveToFile(path); }},
    };
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    const QString oldFile = WriteFile("old.typ", QByteArray("previous contents"));
    struct Case {
        const char* what;
        QString path;
        rlim_t sizeCap;
    };
    // Only the last case aims at an existing file, whose contents a half-finished write could
    // destroy.
    const std::vector<Case> cases = {
        {"path is a directory", PathOf("folder"), RLIM_INFINITY},
        {"directory missing", PathOf("missing/file.typ"), RLIM_INFINITY},
        {"disk full", oldFile, 200},
    };
    for (const auto& [kind, save] : savers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind) + ", " + c.what);
            std::optional<TarvexError> error;
            {
                // The cap's scope ends before the checks, so it covers the save alone.
                test::FileSizeCap cap(c.sizeCap);
                error = ErrorOf([&] { save(c.path); });
            }
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->StringNumber(), str::SaveFailed);
            ASSERT_EQ(error->Args().size(), 2);
            EXPECT_EQ(error->Args()[0], c.path);
            EXPECT_FALSE(error->Args()[1].isEmpty());
            EXPECT_EQ(ReadFile(oldFile), "previous contents");
            // The whole directory is compared, so a temporary file left behind fails the test too.
            EXPECT_EQ(Entries(), QStringList({"folder", "old.typ"}));
            EXPECT_TRUE(QDir(PathOf("folder")).isEmpty());
        }
    }
}

}  // namespace
}  // namespace tarvex
