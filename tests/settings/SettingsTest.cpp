/*
 * Checks how the settings file is found, parsed and turned into values, from the placeholder in
 * its paths to files that must be taken as missing. The file tests write into the temporary
 * directory, which the fixture has made the program's directory, and make a new Settings object
 * after each change of the file to read the values through its getters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include "ProgramDirectoryFixture.h"
#include "settings/IniDocument.h"
#include "settings/Settings.h"
#include "support/BlockingCall.h"

namespace tarvex::test {
namespace {

TEST(SettingsExpandPath, PutsTheProgramDirectoryInPlaceOfThePlaceholder) {
    const QString d = "/opt/tarvex";
    struct Case {
        const char* value;
        const char* expected;
    };
    // Text before the first placeholder is dropped and what follows it is added as it stands, with
    // no slash put in: old/%tarvexpath%/x.typ gives /opt/tarvex/x.typ, and %tarvexpath%lang.lng
    // gives /opt/tarvexlang.lng. A second placeholder stays.
    const Case cases[] = {
        {"%tarvexpath%/English.lng", "/opt/tarvex/English.lng"},
        {"%TarvexPath%/data/c.typ", "/opt/tarvex/data/c.typ"},
        {"old/%tarvexpath%/x.typ", "/opt/tarvex/x.typ"},
        {"%tarvexpath%lang.lng", "/opt/tarvexlang.lng"},
        {"%tarvexpath%", "/opt/tarvex"},
        {"/srv/lists/e.typ", "/srv/lists/e.typ"},
        {"%TARVEXPATH%Ents.typ", "/opt/tarvexEnts.typ"},
        {"%tarvexpath%/A/%TarvexPath%", "/opt/tarvex/A/%TarvexPath%"},
        {"%tarvexpath", "%tarvexpath"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Settings::ExpandPath(c.value, d), QString(c.expected));
    }
}

using SettingsFile = ProgramDirectoryFixture;

TEST_F(SettingsFile, ReadsTheSettingsFileOfTheProgramsDirectory) {
    // Sections and keys are matched whatever their case, and spaces and quotes around a value are
    // removed. StartDir comes back with its placeholder, unlike LngFileName.
    Write(
        "[language]\nlngfilename=%tarvexpath%/de.lng\n"
        "[FILES]\nCntnrsFileName = \"my boxes.typ\" \nEntsFileName=/data/e.typ\n"
        "[Main]\nStartDir=%tarvexpath%/scan\n",
        Settings::FileName());
    Settings settings;
    EXPECT_EQ(settings.LngFileName(), dir_.path() + "/de.lng");
    EXPECT_EQ(settings.CntrsFileName(), QString("my boxes.typ"));
    EXPECT_EQ(settings.EntsFileName(), QString("/data/e.typ"));
    EXPECT_EQ(settings.StartDir(), QString("%tarvexpath%/scan"));
}

TEST_F(SettingsFile, MissingFileOrKeysLeaveEveryValueEmpty) {
    // The case without a file has to come first, as the later ones leave their file in place.
    for (const char* content : {static_cast<const char*>(nullptr), "[Files]\nEntsFileName=\n",
                                "[Other]\nLngFileName=x\n"}) {
        SCOPED_TRACE(content ? content : "no file");
        if (content != nullptr) {
            Write(content, Settings::FileName());
        }
        Settings settings;
        EXPECT_EQ(settings.LngFileName(), QString());
        EXPECT_EQ(settings.CntrsFileName(), QString());
        EXPECT_EQ(settings.EntsFileName(), QString());
        EXPECT_EQ(settings.StartDir(), QString());
    }
}

TEST_F(SettingsFile, FollowLinksIsANonZeroNumberOrAWordForYes) {
    // 1x is neither a whole number nor a known word, so it means no, as do empty and unknown
    // values; quotes and the spaces inside them are ignored.
    const std::pair<const char*, bool> cases[] = {
        {"1", true},    {"-1", true},  {"2", true},      {"0", false},  {"true", true},
        {"TRUE", true}, {"Yes", true}, {"on", true},     {"no", false}, {"false", false},
        {"off", false}, {"", false},   {"maybe", false}, {"1x", false}, {" \"yes\" ", true},
    };
    for (const auto& [value, follow] : cases) {
        SCOPED_TRACE(value);
        Write(QByteArray("[Main]\nFollowLinks=") + value + "\n", Settings::FileName());
        EXPECT_EQ(Settings().FollowLinks(), follow);
    }
    ASSERT_TRUE(QFile::remove(PathOf(Settings::FileName())));
    EXPECT_FALSE(Settings().FollowLinks());
}

// A FIFO would keep the window from ever appearing, and a device or a huge file would fill the
// memory: what is no regular file of at most 1 MiB is taken as missing.
TEST_F(SettingsFile, AFileThatIsNoRegularFileOrLargerThanOneMebibyteIsTakenAsMissing) {
    const QByteArray entries = "[Language]\nLngFileName=/x/de.lng\n[Main]\nStartDir=/data/\n";
    // Fills up to exactly size bytes with one comment line of semicolons and its newline. The
    // entries come first, so a read cut off at the limit would still find them and fail the case
    // that is too large.
    const auto padded = [&](qint64 size) {
        return entries + QByteArray(size - entries.size() - 1, ';') + '\n';
    };
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        bool read;
    } cases[] = {
        {"a FIFO", [](const QString& path) { ASSERT_TRUE(MakeFifo(path)); }, false},
        {"a directory", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, false},
        {"a link to /dev/zero",
         [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }, false},
        {"one byte more than 1 MiB",
         [&](const QString&) {
             Write(padded(IniDocument::kMaxFileBytes + 1), Settings::FileName());
         },
         false},
        {"1 MiB exactly",
         [&](const QString&) { Write(padded(IniDocument::kMaxFileBytes), Settings::FileName()); },
         true},
    };
    const QString path = PathOf(Settings::FileName());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(path);
        // The start value differs from the empty text of a missing file, so a call that never got
        // to the getters shows.
        QString lngFileName = "not read";
        QString startDir = "not read";
        EXPECT_TRUE(EndsWithoutAWriter(path, [&] {
            Settings settings;
            lngFileName = settings.LngFileName();
            startDir = settings.StartDir();
        }));
        EXPECT_EQ(lngFileName, c.read ? "/x/de.lng" : "");
        EXPECT_EQ(startDir, c.read ? "/data/" : "");
        // One of the two calls fails, depending on whether path is a directory; a link is removed,
        // not its target, and path is free for the next case.
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

}  // namespace
}  // namespace tarvex::test
