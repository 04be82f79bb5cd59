#include <gtest/gtest.h>

#include "ProgramDirectoryFixture.h"
#include "settings/Settings.h"

namespace tarvex::test {
namespace {

TEST(SettingsExpandPath, PutsTheProgramDirectoryInPlaceOfThePlaceholder) {
    const QString d = "/opt/tarvex";
    struct Case {
        const char* value;
        const char* expected;
    };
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

}  // namespace
}  // namespace tarvex::test
