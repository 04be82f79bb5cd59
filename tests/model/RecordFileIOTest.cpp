#include <gtest/gtest.h>

#include <QDir>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <vector>

#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "settings/StringNumbers.h"
#include "support/RecordFileTest.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

// Caps the size of the files this process may write, for the lifetime of the object, so that a
// write fails even for root. Writing past the cap gives an error instead of the signal.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = old_;
        cap.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit old_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

using RecordFileIOTest = test::RecordFileTest;

TEST_F(RecordFileIOTest, FailedSaveReportsTheFileAndLeavesWhatWasThere) {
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
                FileSizeCap cap(c.sizeCap);
                error = ErrorOf([&] { save(c.path); });
            }
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->StringNumber(), str::SaveFailed);
            ASSERT_EQ(error->Args().size(), 2);
            EXPECT_EQ(error->Args()[0], c.path);
            EXPECT_FALSE(error->Args()[1].isEmpty());
            EXPECT_EQ(ReadFile(oldFile), "previous contents");
            EXPECT_EQ(Entries(), QStringList({"folder", "old.typ"}));
            EXPECT_TRUE(QDir(PathOf("folder")).isEmpty());
        }
    }
}

}  // namespace
}  // namespace tarvex
