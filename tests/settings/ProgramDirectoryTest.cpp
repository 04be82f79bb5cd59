/*
 * Checks which directories the program uses for its settings, language, data and record files,
 * depending on whether it may write next to itself and whether it is an installed copy. The tests
 * build small trees in the fixture's temporary directory, name its bin as the program's directory
 * through SetOverride and compare the resolved paths. Override and environment belong to the whole
 * process, so TearDown and the ScopedEnv destructors put them back, and both have to be set before
 * a path is asked for.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include "IniFileFixture.h"
#include "base/StringNumbers.h"
#include "model/RecordFilePath.h"
#include "settings/InterfaceStrings.h"
#include "settings/ProgramDirectory.h"
#include "settings/Settings.h"

namespace tarvex::test {
namespace {

// Sets an environment variable for the life of the object, or removes it for a null value, and
// puts back what was there before.
class ScopedEnv {
public:
    // The old value is saved before Set runs, since the destructor would otherwise put back the
    // new one. The name has to outlive the object, as only the pointer is kept.
    ScopedEnv(const char* name, const std::optional<QString>& value) : name_(name) {
        // A variable that is not set leaves old_ null, unlike one set to an empty text, and the
        // destructor then removes it instead of leaving it empty.
        if (qEnvironmentVariableIsSet(name)) {
            old_ = qEnvironmentVariable(name);
        }
        Set(value);
    }
    // Objects for the same variable may nest: they are destroyed in reverse order, so the inner
    // one puts back the outer one's value and the outer one the original.
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const std::optional<QString>& value) {
        if (value) {
            qputenv(name_, value->toUtf8());
        } else {
            qunsetenv(name_);
        }
    }
    const char* name_;
    std::optional<QString> old_;
};

// A program directory of its own ("bin"), a home directory and the two XDG directories, all in
// one temporary directory.
class ProgramDirectoryTest : public IniFileFixture {
protected:
    void SetUp() override {
        // Only bin and home are made, so a test can tell by existence whether the program made the
        // other directories.
        ASSERT_TRUE(QDir(dir_.path()).mkpath("bin"));
        ASSERT_TRUE(QDir(dir_.path()).mkpath("home"));
    }
    void TearDown() override { ProgramDirectory::SetOverride(QString()); }

    QString Bin() const { return PathOf("bin"); }
    void InstalledCopy() {
        // The access is stated, not taken from bin's permissions, so the outcome is the same for
        // root, who could write there anyway.
        ProgramDirectory::SetOverride(Bin(), ProgramDirectory::Access::ReadOnly);
    }
};

TEST_F(ProgramDirectoryTest, AWritableProgramDirectoryKeepsEveryFileNextToTheProgram) {
    const ScopedEnv config("XDG_CONFIG_HOME", PathOf("config"));
    const ScopedEnv data("XDG_DATA_HOME", PathOf("data"));
    ProgramDirectory::SetOverride(Bin(), ProgramDirectory::Access::Writable);
    EXPECT_TRUE(ProgramDirectory::IsWritable());
    EXPECT_EQ(ProgramDirectory::ConfigFilePath("Tarvex.ini"), Bin() + "/Tarvex.ini");
    EXPECT_EQ(ProgramDirectory::DataFilePath("result.txt"), Bin() + "/result.txt");
    EXPECT_EQ(RecordFilePath::Resolve("TarvexEnts.typ"), Bin() + "/TarvexEnts.typ");
    EXPECT_FALSE(QFileInfo::exists(PathOf("config")));
    EXPECT_FALSE(QFileInfo::exists(PathOf("data")));
}

TEST_F(ProgramDirectoryTest, AnInstalledCopyUsesTheXdgDirectories) {
    struct Case {
        const char* name;
        std::optional<QString> configHome, dataHome;
        const char* config;  // below the temporary directory
        const char* data;
    };
    // Expected paths are the variable's value plus /tarvex, or the defaults below HOME. The
    // relative value cfg is ignored, so Tarvex.ini is expected in home/.config/tarvex under the
    // temporary directory.
    const Case cases[] = {
        {"both variables set", PathOf("cfg"), PathOf("share"), "cfg/tarvex", "share/tarvex"},
        {"both unset", std::nullopt, std::nullopt, "home/.config/tarvex",
         "home/.local/share/tarvex"},
        {"relative values count as unset", QString("cfg"), QString("share"), "home/.config/tarvex",
         "home/.local/share/tarvex"},
        {"empty values count as unset", QString(""), QString(""), "home/.config/tarvex",
         "home/.local/share/tarvex"},
    };
    const ScopedEnv home("HOME", PathOf("home"));
    InstalledCopy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
        const ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        EXPECT_FALSE(ProgramDirectory::IsWritable());
        EXPECT_EQ(ProgramDirectory::ConfigFilePath("Tarvex.ini"), PathOf(c.config) + "/Tarvex.ini");
        EXPECT_EQ(ProgramDirectory::DataFilePath("result.txt"), PathOf(c.data) + "/result.txt");
        EXPECT_EQ(RecordFilePath::Resolve("TarvexEnts.typ"), PathOf(c.data) + "/TarvexEnts.typ");
        EXPECT_EQ(RecordFilePath::Resolve("/srv/e.typ"), "/srv/e.typ");
        // The data directory is made for the files to come; the configuration is only read.
        EXPECT_TRUE(QFileInfo(PathOf(c.data)).isDir());
        EXPECT_FALSE(QFileInfo::exists(PathOf(c.config)));
    }
}

// Root may write into the prefix's bin/, yet an installed copy keeps its files where any user's
// copy keeps them; what tells it is installed is the share/tarvex the installation puts beside
// bin/, which a build folder does not have.
TEST_F(ProgramDirectoryTest, ACopyWithTheInstalledShareBesideItUsesTheXdgDirectoriesWhoeverRunsIt) {
    const ScopedEnv config("XDG_CONFIG_HOME", PathOf("config"));
    const ScopedEnv data("XDG_DATA_HOME", PathOf("data"));
    ProgramDirectory::SetOverride(Bin(), ProgramDirectory::Access::Writable);
    // No SetOverride comes between the two checks: the new directory alone has to change the
    // answer, so it must not be remembered from the first call.
    EXPECT_FALSE(ProgramDirectory::IsInstalled());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("share/tarvex"));
    EXPECT_TRUE(ProgramDirectory::IsInstalled());
    // Still writable, so it is being installed, not a lack of access, that leads to the XDG paths
    // below.
    EXPECT_TRUE(ProgramDirectory::IsWritable());
    EXPECT_EQ(ProgramDirectory::ConfigFilePath("Tarvex.ini"),
              PathOf("config") + "/tarvex/Tarvex.ini");
    EXPECT_EQ(ProgramDirectory::DataFilePath("result.txt"), PathOf("data") + "/tarvex/result.txt");
    EXPECT_EQ(RecordFilePath::Resolve("TarvexEnts.typ"), PathOf("data") + "/tarvex/TarvexEnts.typ");
    EXPECT_EQ(QDir(Bin()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(ProgramDirectoryTest, AnInstalledCopyReadsItsSettingsAndLanguageFromTheConfiguration) {
    const ScopedEnv config("XDG_CONFIG_HOME", PathOf("cfg"));
    const ScopedEnv data("XDG_DATA_HOME", PathOf("share"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("cfg/tarvex"));
    Write(
        "[Language]\nLngFileName=de.lng\n[Files]\nCntnrsFileName=%tarvexpath%/c.typ\n"
        "EntsFileName=e.typ\n",
        "cfg/tarvex/Tarvex.ini");
    Write("[Strings]\nS17=Sichern\n", "cfg/tarvex/de.lng");
    // A settings file next to the program is not read any more.
    Write("[Language]\nLngFileName=fr.lng\n", "bin/Tarvex.ini");
    InstalledCopy();
    const Settings settings;
    EXPECT_EQ(settings.LngFileName(), "de.lng");
    EXPECT_EQ(InterfaceStrings(settings.LngFileName()).StringFromIniFile(str::Save), "Sichern");
    // The placeholder in CntnrsFileName becomes the data directory, share/tarvex, not the one the
    // settings file came from; the bare e.typ gets there only through Resolve.
    EXPECT_EQ(settings.CntrsFileName(), PathOf("share/tarvex/c.typ"));
    EXPECT_EQ(RecordFilePath::Resolve(settings.EntsFileName()), PathOf("share/tarvex/e.typ"));

    // This directory does not exist, so the settings are empty and the built-in text Save is given
    // even though de.lng is asked for.
    const ScopedEnv noConfig("XDG_CONFIG_HOME", PathOf("elsewhere"));
    const Settings missing;
    EXPECT_TRUE(missing.LngFileName().isEmpty());
    EXPECT_EQ(InterfaceStrings("de.lng").StringFromIniFile(str::Save), "Save");
}

TEST_F(ProgramDirectoryTest, ThePlaceholderStandsForTheDirectoryOfEachKindOfFile) {
    Write(
        "[Language]\nLngFileName=%tarvexpath%/de.lng\n[Files]\nCntnrsFileName=%tarvexpath%/c.typ\n",
        "bin/Tarvex.ini");
    ProgramDirectory::SetOverride(Bin(), ProgramDirectory::Access::Writable);
    // The path is given outright, so the same file is read before and after the switch and only
    // the meaning of the placeholder changes.
    const Settings next(Bin() + "/Tarvex.ini");
    EXPECT_EQ(next.LngFileName(), Bin() + "/de.lng");
    EXPECT_EQ(next.CntrsFileName(), Bin() + "/c.typ");

    const ScopedEnv config("XDG_CONFIG_HOME", PathOf("cfg"));
    const ScopedEnv data("XDG_DATA_HOME", PathOf("share"));
    InstalledCopy();
    const Settings installed(Bin() + "/Tarvex.ini");
    EXPECT_EQ(installed.LngFileName(), PathOf("cfg/tarvex/de.lng"));
    EXPECT_EQ(installed.CntrsFileName(), PathOf("share/tarvex/c.typ"));
}

TEST_F(ProgramDirectoryTest, TheFileSystemSaysWhetherTheDirectoryIsWritable) {
    // With no access given, the directory itself decides; one that does not exist counts as not
    // writable.
    ProgramDirectory::SetOverride(Bin());
    EXPECT_TRUE(ProgramDirectory::IsWritable());
    ProgramDirectory::SetOverride(PathOf("no such directory"));
    EXPECT_FALSE(ProgramDirectory::IsWritable());
}

}  // namespace
}  // namespace tarvex::test
