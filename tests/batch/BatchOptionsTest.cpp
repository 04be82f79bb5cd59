#include <gtest/gtest.h>

#include <QDir>

#include "batch/BatchOptions.h"
#include "model/TarvexError.h"
#include "settings/StringNumbers.h"

namespace tarvex {
namespace {

TEST(BatchOptions, NoArgumentsRunWithTheDefaults) {
    const BatchOptions o = BatchOptions::Parse({});
    EXPECT_EQ(o.action, BatchOptions::Action::Run);
    EXPECT_TRUE(o.containersFile.isEmpty());
    EXPECT_TRUE(o.entitiesFile.isEmpty());
    EXPECT_TRUE(o.languageFile.isEmpty());
    EXPECT_TRUE(o.outputFile.isEmpty());
    EXPECT_EQ(o.sortMethod, 1);
    EXPECT_EQ(o.format, ReportFormat::Text);
}

TEST(BatchOptions, ReadsEveryOptionInBothSpellings) {
    const QStringList spellings[] = {
        {"--containers", "/l/c.typ", "--entities", "/l/e.typ", "--language", "/l/x.lng", "--method",
         "2", "--format", "html", "--output", "/r/out.htm"},
        {"--output=/r/out.htm", "--format=html", "--method=2", "--language=/l/x.lng",
         "--entities=/l/e.typ", "--containers=/l/c.typ"},
    };
    for (const QStringList& arguments : spellings) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchOptions o = BatchOptions::Parse(arguments);
        EXPECT_EQ(o.action, BatchOptions::Action::Run);
        EXPECT_EQ(o.containersFile, "/l/c.typ");
        EXPECT_EQ(o.entitiesFile, "/l/e.typ");
        EXPECT_EQ(o.languageFile, "/l/x.lng");
        EXPECT_EQ(o.sortMethod, 2);
        EXPECT_EQ(o.format, ReportFormat::Html);
        EXPECT_EQ(o.outputFile, "/r/out.htm");
    }
}

TEST(BatchOptions, RelativeFilesAreTakenFromTheCurrentDirectory) {
    const BatchOptions o = BatchOptions::Parse({"--containers", "c.typ", "--entities", "sub/e.typ",
                                                "--language", "../x.lng", "--output", "out.txt"});
    const QDir current = QDir::current();
    EXPECT_EQ(o.containersFile, current.absoluteFilePath("c.typ"));
    EXPECT_EQ(o.entitiesFile, current.absoluteFilePath("sub/e.typ"));
    EXPECT_EQ(o.languageFile, QDir::cleanPath(current.absoluteFilePath("../x.lng")));
    EXPECT_EQ(o.outputFile, current.absoluteFilePath("out.txt"));
}

TEST(BatchOptions, HelpAndVersionEndTheReading) {
    struct Case {
        QStringList arguments;
        BatchOptions::Action action;
    };
    const Case cases[] = {
        {{"--help"}, BatchOptions::Action::Help},
        {{"-h", "--bogus"}, BatchOptions::Action::Help},
        {{"--method", "2", "--version", "extra"}, BatchOptions::Action::Version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(BatchOptions::Parse(c.arguments).action, c.action);
    }
    EXPECT_EQ(BatchOptions::VersionText(), "tarvex-batch 1.0.47\n");
}

TEST(BatchOptions, WrongUsageNamesTheFault) {
    struct Case {
        QStringList arguments;
        int number;
        QStringList args;
    };
    const Case cases[] = {
        {{"--bogus"}, str::BatchUnknownOption, {"--bogus"}},
        {{"-m", "2"}, str::BatchUnknownOption, {"-m"}},
        {{"--bogus", "--help"}, str::BatchUnknownOption, {"--bogus"}},
        {{"--help=yes"}, str::BatchUnknownOption, {"--help"}},
        {{"result.txt"}, str::BatchUnexpectedArgument, {"result.txt"}},
        {{"--output"}, str::BatchMissingValue, {"--output"}},
        {{"--output="}, str::BatchMissingValue, {"--output"}},
        {{"--containers", ""}, str::BatchMissingValue, {"--containers"}},
        {{"--method", "3"}, str::BatchBadValue, {"--method", "3", "1|2"}},
        {{"--method=01"}, str::BatchBadValue, {"--method", "01", "1|2"}},
        {{"--format", "HTML"}, str::BatchBadValue, {"--format", "HTML", "text|html"}},
        {{"--method", "1", "--method=2"}, str::BatchRepeatedOption, {"--method"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        try {
            BatchOptions::Parse(c.arguments);
            ADD_FAILURE() << "accepted";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), c.number);
            EXPECT_EQ(e.Args(), c.args);
        }
    }
}

TEST(BatchOptions, HelpShowsEveryOptionWithAnExample) {
    const QString help = BatchOptions::HelpText();
    EXPECT_TRUE(help.startsWith(BatchOptions::Usage()));
    for (const char* option :
         {"--containers", "--entities", "--language", "--method", "--format", "--output"}) {
        SCOPED_TRACE(option);
        EXPECT_TRUE(help.contains(QStringLiteral("  %1 ").arg(option)));
        EXPECT_TRUE(help.contains(QStringLiteral("Example: %1 ").arg(option)));
    }
    EXPECT_TRUE(help.contains("--help"));
    EXPECT_TRUE(help.contains("--version"));
}

}  // namespace
}  // namespace tarvex
