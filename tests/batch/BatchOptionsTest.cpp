/*
 * Hands argument lists to BatchCommandLine::Parse and compares what comes back, either the fields
 * of a BatchOptions or the number and arguments of a thrown TarvexError. Accepted command lines
 * are checked field by field, often once as separate words and once with equals signs, while
 * refused ones go as tables through ExpectRefused. Each test parses afresh, so the tests share no
 * state but the two lists of units and presets that some messages quote. Expected paths are built
 * from the current directory of the test process, and tests about number formats fix the locale.
 * The help text is checked against option names written out by hand.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/BatchCommandLine.h"
#include "batch/BatchHelp.h"
#include "batch/BatchOptions.h"

namespace tarvex {
namespace {

// Command lines the reading refuses, with the message and its arguments.
struct Refusal {
    // The words after the program name, as Parse takes them; an empty string is a word of its own.
    QStringList arguments;
    // One of the str:: constants, so a case fixes which message is raised and not its wording in a
    // language.
    int number;
    // Compared as a whole list, so the count, the order and the exact text of the message's
    // arguments all matter.
    QStringList args;
};

// Parses each case in the C locale, so that a comma or a point in a capacity reads the same
// whatever locale the machine has. A mismatch is recorded without leaving the loop, so one wrong
// case does not hide those after it; the trace names the command line at fault. An exception of
// another type is not caught here and ends the test that called.
void ExpectRefused(const std::vector<Refusal>& cases) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        try {
            BatchCommandLine::Parse(c.arguments, QLocale::c());
            // Reached when Parse returns, which means that a command line meant to be refused was
            // taken.
            ADD_FAILURE() << "accepted";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), c.number);
            EXPECT_EQ(e.Args(), c.args);
        }
    }
}

TEST(BatchOptions, NoArgumentsRunWithTheDefaults) {
    // The empty list also shows that no option is mandatory. No locale is passed, so Parse falls
    // back on its default argument.
    const BatchOptions o = BatchCommandLine::Parse({});
    EXPECT_EQ(o.action, BatchOptions::Action::Run);
    EXPECT_TRUE(o.containersFile.isEmpty());
    EXPECT_TRUE(o.entitiesFile.isEmpty());
    EXPECT_TRUE(o.languageFile.isEmpty());
    // An empty name stands for standard output, the same value that "--output -" gives below.
    EXPECT_TRUE(o.outputFile.isEmpty());
    EXPECT_EQ(o.sortMethod, SortMethod::LeastFree);
    EXPECT_EQ(o.format, BatchOptions::Format::Text);
    EXPECT_TRUE(o.scanDirectory.isEmpty());
    EXPECT_TRUE(o.containers.empty());
    EXPECT_FALSE(o.save);
    EXPECT_TRUE(o.listsDirectory.isEmpty());
    EXPECT_FALSE(o.nullSeparated);
}

TEST(BatchOptions, ReadsEveryOptionInBothSpellings) {
    // The second list holds the same options in reverse order, so equal results also show that the
    // order does not matter. The paths are absolute, which keeps the current directory out of the
    // comparison.
    const QStringList spellings[] = {
        {"--containers", "/l/c.typ", "--entities", "/l/e.typ", "--language", "/l/x.lng", "--method",
         "2", "--format", "html", "--output", "/r/out.htm"},
        {"--output=/r/out.htm", "--format=html", "--method=2", "--language=/l/x.lng",
         "--entities=/l/e.typ", "--containers=/l/c.typ"},
    };
    for (const QStringList& arguments : spellings) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchOptions o = BatchCommandLine::Parse(arguments);
        EXPECT_EQ(o.action, BatchOptions::Action::Run);
        EXPECT_EQ(o.containersFile, "/l/c.typ");
        EXPECT_EQ(o.entitiesFile, "/l/e.typ");
        EXPECT_EQ(o.languageFile, "/l/x.lng");
        EXPECT_EQ(o.sortMethod, SortMethod::StopAtSmallest);
        EXPECT_EQ(o.format, BatchOptions::Format::Html);
        EXPECT_EQ(o.outputFile, "/r/out.htm");
    }
}

TEST(BatchOptions, ReadsTheOptionsOfAScanInBothSpellings) {
    // In "--container=A=dvd" the first equals sign ends the option's name and the value is
    // "A=dvd", which is then split again into the name A and the capacity dvd. Options without a
    // value look the same in both lists. --container may be repeated, and its uses here stand
    // apart with other options between them.
    const QStringList spellings[] = {
        {"--scan", "photos", "--container", "A=dvd", "--save", "--lists", "/l", "--null",
         "--format", "json", "--container", "B=1k", "--follow-links"},
        {"--scan=photos", "--container=A=dvd", "--save", "--lists=/l", "--null", "--format=json",
         "--container=B=1k", "--follow-links"},
    };
    for (const QStringList& arguments : spellings) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchOptions o = BatchCommandLine::Parse(arguments);
        EXPECT_EQ(o.scanDirectory, "photos");
        // Stops the test on a wrong count, since the next lines index both elements; they are
        // expected in the order given.
        ASSERT_EQ(o.containers.size(), 2u);
        EXPECT_EQ(o.containers[0].name, "A");
        EXPECT_EQ(o.containers[0].capacity, 4700372992.0);
        EXPECT_EQ(o.containers[1].name, "B");
        EXPECT_EQ(o.containers[1].capacity, 1000.0);
        EXPECT_TRUE(o.save);
        EXPECT_EQ(o.listsDirectory, "/l");
        EXPECT_TRUE(o.nullSeparated);
        EXPECT_EQ(o.format, BatchOptions::Format::Json);
        EXPECT_TRUE(o.followLinks);
    }
    // The same scan without the option, to show that links are not followed unless asked.
    EXPECT_FALSE(BatchCommandLine::Parse({"--scan", "photos"}).followLinks);
}

// Standard output itself, not whatever file it is redirected to: the report is written to it.
TEST(BatchOptions, DashAndDevStdoutMeanStandardOutput) {
    // "./-" is how a file really called "-" can be named: it becomes that name in the current
    // directory, with the "./" cleaned away. /dev/stderr gets no special meaning and stays a path
    // like any other.
    const struct {
        QStringList arguments;
        QString outputFile;
    } cases[] = {
        {{"--output", "/dev/stdout"}, ""},
        {{"--output=/dev/stdout"}, ""},
        {{"--output", "-"}, ""},
        {{"--output=-"}, ""},
        {{"--output", "./-"}, QDir::current().absoluteFilePath("-")},
        {{"--output=/dev/stderr"}, "/dev/stderr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(BatchCommandLine::Parse(c.arguments).outputFile, c.outputFile);
    }
}

TEST(BatchOptions, AContainerIsANameUpToTheLastEqualsSignAndACapacity) {
    // Splitting at the last equals sign lets a name hold one: "Disc=B=2Gi" gives the name "Disc=B"
    // and 2 * 1024^3 = 2147483648 bytes. Units with an i count in powers of 1024, the others in
    // powers of 1000, so "1.5k" is 1500 and "1Ki" is 1024. Blanks around the number and the unit
    // are dropped, an exponent is read before the unit (1E3M is 1000 * 1000000), and a preset word
    // may serve as a name too. Zero is a valid capacity, also as "-0".
    const struct {
        const char* value;
        const char* name;
        double capacity;
    } cases[] = {
        {"Disc=B=2Gi", "Disc=B", 2147483648.0},
        {"Disc 1=cd", "Disc 1", 737280000.0},
        {"d=dvd-dl", "d", 8543666176.0},
        {"b=bd", "b", 25025314816.0},
        {"b=bd-dl", "b", 50050629632.0},
        {"dvd=dvd", "dvd", 4700372992.0},
        {"x=1.5k", "x", 1500.0},
        {"x= 2 Mi ", "x", 2097152.0},
        {"x=3G", "x", 3e9},
        {"x=0.5T", "x", 5e11},
        {"x=1Ki", "x", 1024.0},
        {"x=4Ti", "x", 4398046511104.0},
        {"x=1,000", "x", 1000.0},
        {"x=1E3M", "x", 1e9},
        {"x=-0", "x", 0.0},
        {"7=0", "7", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const BatchOptions o = BatchCommandLine::Parse({"--container", c.value}, QLocale::c());
        ASSERT_EQ(o.containers.size(), 1u);
        EXPECT_EQ(o.containers[0].name, c.name);
        // Exact comparison of doubles is sound here because every expected capacity is a whole
        // number below 2^53.
        EXPECT_EQ(o.containers[0].capacity, c.capacity);
    }
}

TEST(BatchOptions, CapacitiesAreReadByTheNumberRulesOfTheLocale) {
    // In German the comma is the decimal separator and the point groups thousands. "1,5G" is
    // therefore 1.5e9, and "4.700M" is 4700 * 1000000 = 4.7e9, where the C locale would read 4.7 *
    // 1000000.
    const BatchOptions o =
        BatchCommandLine::Parse({"--container", "A=1,5G", "--container", "B=4.700M"},
                                QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(o.containers.size(), 2u);
    EXPECT_EQ(o.containers[0].capacity, 1.5e9);
    EXPECT_EQ(o.containers[1].capacity, 4.7e9);
}

TEST(BatchOptions, RelativeFilesAreTakenFromTheCurrentDirectory) {
    // --save has to be there: a scan together with --entities is refused without it.
    const BatchOptions o = BatchCommandLine::Parse(
        {"--containers", "c.typ", "--entities", "sub/e.typ", "--language", "../x.lng", "--output",
         "out.txt", "--lists", "lists", "--scan", "../photos", "--save"});
    const QDir current = QDir::current();
    EXPECT_EQ(o.containersFile, current.absoluteFilePath("c.typ"));
    EXPECT_EQ(o.entitiesFile, current.absoluteFilePath("sub/e.typ"));
    // absoluteFilePath leaves ".." in the path, so the expected value needs cleanPath to match the
    // cleaned path that Parse returns.
    EXPECT_EQ(o.languageFile, QDir::cleanPath(current.absoluteFilePath("../x.lng")));
    EXPECT_EQ(o.outputFile, current.absoluteFilePath("out.txt"));
    EXPECT_EQ(o.listsDirectory, current.absoluteFilePath("lists"));
    // The scanned directory, unlike the files, is kept as typed and not made absolute.
    EXPECT_EQ(o.scanDirectory, "../photos");
}

// What follows the option that ends the reading is not looked at: "--bogus" and "extra" would each
// be refused on their own. What comes before it is still read, so "--bogus --help" is an error, as
// a case further down shows.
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
        EXPECT_EQ(BatchCommandLine::Parse(c.arguments).action, c.action);
    }
    // Compared whole, with the line break at its end, so a change of the version number has to be
    // made here as well.
    EXPECT_EQ(BatchOptions::VersionText(), "tarvex-batch 1.0.47\n");
}

// The units as the message for an unknown unit lists them. The text is compared as one argument,
// so a new unit must be added here at the same place as in the message.
const QString kUnits = "k, M, G, T, Ki, Mi, Gi, Ti";
// The same for the message about an unknown preset.
const QString kPresets = "cd, dvd, dvd-dl, bd, bd-dl";

// Next to --scan and --container, the two file options are accepted because --save is given;
// without it each pair is refused with BatchNeedsSave, as the last cases of the next test show.
TEST(BatchOptions, FileOptionsNextToTheListsOnTheCommandLineNameWhatSaveWrites) {
    const BatchOptions o =
        BatchCommandLine::Parse({"--scan", "d", "--entities", "/l/e.typ", "--container", "A=cd",
                                 "--containers", "/l/c.typ", "--save"});
    EXPECT_EQ(o.entitiesFile, "/l/e.typ");
    EXPECT_EQ(o.containersFile, "/l/c.typ");
    EXPECT_TRUE(o.save);
}

// Words are read from left to right and the first fault is reported, which is why "--bogus --help"
// does not reach the help. An empty value counts as a missing one. A long option that takes no
// value is unknown when it gets one, and the message then holds the name up to the equals sign:
// "--save=yes" is reported as "--save".
TEST(BatchOptions, WrongUsageNamesTheFault) {
    // How a capacity fails depends on its shape. Letters after a number are taken as a unit, so
    // "5Q" is an unknown unit; letters alone are taken as a preset, so even "Gi" is an unknown
    // preset. Both are case sensitive: "5K" and "DVD" fail. "1e308T" is a bad capacity because
    // multiplying by 1e12 exceeds the range of a double, and "-1e-300" still counts as negative,
    // however small. BatchNeedsSave names the command line option before the file option,
    // whichever was typed first.
    ExpectRefused({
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
        {{"--format", "HTML"}, str::BatchBadValue, {"--format", "HTML", "text|html|json"}},
        {{"--method", "1", "--method=2"}, str::BatchRepeatedOption, {"--method"}},
        {{"--scan", "a", "--scan", "b"}, str::BatchRepeatedOption, {"--scan"}},
        {{"--save", "--save"}, str::BatchRepeatedOption, {"--save"}},
        {{"--save=yes"}, str::BatchUnknownOption, {"--save"}},
        {{"--null=1", "--lists", "l"}, str::BatchUnknownOption, {"--null"}},
        {{"--format", "xml"}, str::BatchBadValue, {"--format", "xml", "text|html|json"}},
        {{"--container"}, str::BatchMissingValue, {"--container"}},
        {{"--container", "dvd"}, str::BatchBadContainer, {"--container", "dvd"}},
        {{"--container", "=dvd"}, str::BatchBadContainer, {"--container", "=dvd"}},
        {{"--container=A="}, str::BatchBadContainer, {"--container", "A="}},
        {{"--container", "A=5Q"}, str::BatchUnknownUnit, {"5Q", "Q", kUnits}},
        {{"--container", "A=5K"}, str::BatchUnknownUnit, {"5K", "K", kUnits}},
        {{"--container", "A=5GB"}, str::BatchUnknownUnit, {"5GB", "GB", kUnits}},
        {{"--container", "A=floppy"}, str::BatchUnknownPreset, {"floppy", kPresets}},
        {{"--container", "A=DVD"}, str::BatchUnknownPreset, {"DVD", kPresets}},
        {{"--container", "A=Gi"}, str::BatchUnknownPreset, {"Gi", kPresets}},
        {{"--container", "A=1.2.3"}, str::BatchBadCapacity, {"1.2.3"}},
        {{"--container", "A=1e308T"}, str::BatchBadCapacity, {"1e308T"}},
        {{"--container", "A=-"}, str::BatchBadCapacity, {"-"}},
        // In the C locale a comma groups thousands; it is no decimal separator.
        {{"--container", "X=1,5"}, str::BatchBadCapacity, {"1,5"}},
        {{"--container", "X=1,5k"}, str::BatchBadCapacity, {"1,5k"}},
        {{"--container", "X=-100"}, str::BatchNegativeCapacity, {"-100"}},
        {{"--container", "X=-1.5Gi"}, str::BatchNegativeCapacity, {"-1.5Gi"}},
        {{"--container", "X=-1e-300"}, str::BatchNegativeCapacity, {"-1e-300"}},
        {{"--null"}, str::BatchNeedsOneOf, {"--null", "--lists, --from-list"}},
        {{"--follow-links"}, str::BatchNeedsOption, {"--follow-links", "--scan"}},
        {{"--follow-links=yes", "--scan", "d"}, str::BatchUnknownOption, {"--follow-links"}},
        {{"--scan", "d", "--entities", "e.typ"},
         str::BatchNeedsSave,
         {"--scan", "--entities", "--save"}},
        {{"--containers", "c.typ", "--container", "A=cd"},
         str::BatchNeedsSave,
         {"--container", "--containers", "--save"}},
    });
}

TEST(BatchOptions, HelpShowsEveryOptionWithAnExample) {
    const QString help = BatchHelp::Text();
    // The usage has to open the help word for word.
    EXPECT_TRUE(help.startsWith(BatchHelp::Usage()));
    for (const char* option :
         {"--containers", "--entities", "--language", "--method", "--format", "--output",
          "--container", "--scan", "--follow-links", "--save", "--lists", "--null"}) {
        SCOPED_TRACE(option);
        // The blank after the name keeps "--container" from being found in "--containers".
        EXPECT_TRUE(help.contains(QStringLiteral("  %1 ").arg(option)));
        EXPECT_TRUE(help.contains(QStringLiteral("Example: %1 ").arg(option)));
    }
    // These two end the reading and have no example, so they stand outside the loop.
    EXPECT_TRUE(help.contains("--help"));
    EXPECT_TRUE(help.contains("--version"));
}

TEST(BatchOptions, ReadsTheMediaSizingListAndLinkOptionsInBothSpellings) {
    // The second list writes --quiet where the first has its short form -q. Both repeat --exclude,
    // whose patterns must come back in the order given and with the slash at the end of ".cache/"
    // intact.
    const QStringList spellings[] = {
        {"--media",          "CD=cd", "--reserve",    "2Mi",     "--from-list",    "-",
         "--exclude",        "*.tmp", "--exclude",    ".cache/", "--block-size",   "2Ki",
         "--entry-overhead", "200",   "--lists",      "/l",      "--lists-format", "graft",
         "--link-farm",      "/f",    "--hard-links", "-q",      "--output",       "-"},
        {"--media=CD=cd", "--reserve=2Mi", "--from-list=-", "--exclude=*.tmp", "--exclude=.cache/",
         "--block-size=2Ki", "--entry-overhead=200", "--lists=/l", "--lists-format=graft",
         "--link-farm=/f", "--hard-links", "--quiet", "--output=-"},
    };
    for (const QStringList& arguments : spellings) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchOptions o = BatchCommandLine::Parse(arguments, QLocale::c());
        // Must hold before the medium is dereferenced; without --media the optional is empty.
        ASSERT_TRUE(o.media.has_value());
        EXPECT_EQ(o.media->name, "CD");
        EXPECT_EQ(o.media->capacity, 737280000.0);
        EXPECT_EQ(o.reserve, 2097152.0);
        // The dash is kept as it is and not turned into a path, whereas a relative file name
        // becomes absolute, as checked after the loop.
        EXPECT_EQ(o.fromList, "-");
        EXPECT_EQ(o.excludes, QStringList({"*.tmp", ".cache/"}));
        // A block size may carry a unit: 2Ki is 2 * 1024.
        EXPECT_EQ(o.blockSize, 2048.0);
        EXPECT_EQ(o.entryOverhead, 200.0);
        EXPECT_EQ(o.listsFormat, BatchOptions::ListsFormat::Graft);
        EXPECT_EQ(o.linkFarm, "/f");
        EXPECT_TRUE(o.hardLinks);
        EXPECT_TRUE(o.quiet);
        EXPECT_TRUE(o.outputFile.isEmpty());
    }
    EXPECT_EQ(BatchCommandLine::Parse({"--from-list", "files.txt"}).fromList,
              QDir::current().absoluteFilePath("files.txt"));
    EXPECT_EQ(BatchCommandLine::Parse({"-V"}).action, BatchOptions::Action::Version);
}

// The second argument of BatchBadWholeNumber is the smallest value allowed, 1 for a block size and
// 0 for an overhead. "--media cd" fails as a container without a name, although cd is a preset.
// --null is excluded by the graft format rather than by --lists-format as such, so the message
// names the option with its value. A short option is reported whole, "-q=1", unlike a long one,
// which is cut at the equals sign.
TEST(BatchOptions, WrongUsageOfTheMediaSizingAndListOptionsNamesTheFault) {
    ExpectRefused({
        {{"--media", "cd"}, str::BatchBadContainer, {"--media", "cd"}},
        {{"--media", "CD=cd", "--media", "DVD=dvd"}, str::BatchRepeatedOption, {"--media"}},
        {{"--media", "CD=-1"}, str::BatchNegativeCapacity, {"-1"}},
        {{"--scan", "d", "--block-size", "0"},
         str::BatchBadWholeNumber,
         {"--block-size", "1", "0"}},
        {{"--scan", "d", "--block-size", "1.5"},
         str::BatchBadWholeNumber,
         {"--block-size", "1", "1.5"}},
        {{"--scan", "d", "--entry-overhead", "0.5"},
         str::BatchBadWholeNumber,
         {"--entry-overhead", "0", "0.5"}},
        {{"--reserve", "-1k"}, str::BatchNegativeCapacity, {"-1k"}},
        {{"--block-size", "2048"}, str::BatchNeedsOneOf, {"--block-size", "--scan, --from-list"}},
        {{"--exclude", "*.o"}, str::BatchNeedsOneOf, {"--exclude", "--scan, --from-list"}},
        {{"--scan", "d", "--from-list", "l"},
         str::BatchOptionsExclusive,
         {"--scan", "--from-list"}},
        {{"--lists-format", "graft"}, str::BatchNeedsOption, {"--lists-format", "--lists"}},
        {{"--lists", "l", "--lists-format", "iso"},
         str::BatchBadValue,
         {"--lists-format", "iso", "plain|graft"}},
        {{"--lists", "l", "--lists-format", "graft", "--null"},
         str::BatchOptionsExclusive,
         {"--null", "--lists-format graft"}},
        {{"--hard-links"}, str::BatchNeedsOption, {"--hard-links", "--link-farm"}},
        {{"--from-list", "l", "--entities", "e.typ"},
         str::BatchNeedsSave,
         {"--from-list", "--entities", "--save"}},
        {{"--media", "CD=cd", "--containers", "c.typ"},
         str::BatchNeedsSave,
         {"--media", "--containers", "--save"}},
        {{"-q=1"}, str::BatchUnknownOption, {"-q=1"}},
    });
}

TEST(BatchOptions, HelpShowsTheMediaSizingListAndLinkOptionsWithAnExample) {
    const QString help = BatchHelp::Text();
    for (const char* option :
         {"--media", "--reserve", "--from-list", "--exclude", "--block-size", "--entry-overhead",
          "--lists-format", "--link-farm", "--hard-links", "--quiet"}) {
        SCOPED_TRACE(option);
        // The name may follow two blanks or a comma, the latter for an option whose short form
        // comes first, as -q does for --quiet.
        EXPECT_TRUE(help.contains(QStringLiteral("  %1").arg(option)) ||
                    help.contains(QStringLiteral(", %1").arg(option)));
        EXPECT_TRUE(help.contains(QStringLiteral("Example: %1 ").arg(option)));
        EXPECT_TRUE(BatchHelp::Usage().contains(option));
    }
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST(BatchOptions, ReadsTheOptionsOfTrustAndOfDiscImagesInBothSpellings) {
    const QStringList spellings[] = {
        {"--scan", "d", "--skip-hidden", "--lists", "l", "--force-lists", "--wait", "60",
         "--name-overhead", "4", "--folder-overhead", "4608"},
        {"--scan=d", "--skip-hidden", "--lists=l", "--force-lists", "--wait=60",
         "--name-overhead=4", "--folder-overhead=4608"},
    };
    for (const QStringList& arguments : spellings) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const BatchOptions o = BatchCommandLine::Parse(arguments, QLocale::c());
        EXPECT_TRUE(o.skipHidden);
        EXPECT_TRUE(o.forceLists);
        // Whole seconds, as the refusals of "1.5" and "-1" in the next test show.
        EXPECT_EQ(o.lockWait, 60);
        // Overheads are asked through methods because a preset may imply them; no container is
        // given here, so the typed values must come back.
        EXPECT_EQ(o.NameOverhead(), 4.0);
        EXPECT_EQ(o.FolderOverhead(), 4608.0);
    }
    // An empty command line shows the defaults, among them a wait of 10 seconds where --wait is
    // not given.
    const BatchOptions defaults = BatchCommandLine::Parse({}, QLocale::c());
    EXPECT_FALSE(defaults.skipHidden);
    EXPECT_FALSE(defaults.forceLists);
    EXPECT_EQ(defaults.lockWait, 10);
}

// --skip-hidden needs --scan itself, and --from-list does not stand in for it. For a backward
// range the message holds the whole pattern and then the range alone, "x/[b-a]/" and "b-a".
// Capacities and the reserve share an upper limit: 9007199254740992 is 2^53, from where a double
// can no longer tell all whole numbers apart, and 10000T is 1e16, which lies above it.
TEST(BatchOptions, WrongUsageOfTheOptionsOfTrustAndOfDiscImagesNamesTheFault) {
    ExpectRefused({
        {{"--force-lists"}, str::BatchNeedsOption, {"--force-lists", "--lists"}},
        {{"--skip-hidden", "--from-list", "l"}, str::BatchNeedsOption, {"--skip-hidden", "--scan"}},
        {{"--wait", "-1"}, str::BatchBadSeconds, {"--wait", "-1"}},
        {{"--wait", "ten"}, str::BatchBadSeconds, {"--wait", "ten"}},
        {{"--wait", "1.5"}, str::BatchBadSeconds, {"--wait", "1.5"}},
        {{"--name-overhead", "4"},
         str::BatchNeedsOneOf,
         {"--name-overhead", "--scan, --from-list"}},
        {{"--scan", "d", "--folder-overhead", "0.5"},
         str::BatchBadWholeNumber,
         {"--folder-overhead", "0", "0.5"}},
        {{"--scan", "d", "--exclude", "[z-a]"}, str::BatchPatternBackwardRange, {"[z-a]", "z-a"}},
        {{"--scan", "d", "--exclude", "x/[b-a]/"},
         str::BatchPatternBackwardRange,
         {"x/[b-a]/", "b-a"}},
        {{"--container", "A=9007199254740992"}, str::BatchCapacityTooLarge, {"9007199254740992"}},
        {{"--reserve", "10000T"}, str::BatchCapacityTooLarge, {"10000T"}},
    });
}

// A preset implies the sizes of a disc image for a tree built from a scan or a list, each unless
// given; a plain number implies nothing, and a record file's tree, whose sizes were typed in,
// takes the capacities alone.
TEST(BatchOptions, APresetImpliesTheSizesOfADiscImageUnlessTheyAreGiven) {
    // The word, not the size, makes a preset: 737280000 is exactly what cd stands for, yet as a
    // number it leaves blocks of 1 byte and no overhead. Each value is replaced on its own, so
    // "given values" keeps the implied 4 and 4608 beside the typed block size, entry overhead and
    // reserve of 2M = 2000000. A typed 0 counts as given and is not replaced by the preset's
    // value, as the last case shows.
    const struct {
        const char* what;
        QStringList arguments;
        // Expected results in bytes, in the order in which the loop compares them.
        double block, entry, name, folder, reserve;
    } cases[] = {
        {"a preset, scanned", {"--scan", "d", "--media", "CD=cd"}, 2048, 200, 4, 4608, 1048576},
        {"a preset, listed",
         {"--from-list", "l", "--container", "A=bd"},
         2048,
         200,
         4,
         4608,
         1048576},
        {"a plain number", {"--scan", "d", "--media", "CD=737280000"}, 1, 0, 0, 0, 0},
        {"a record file's tree", {"--media", "CD=cd"}, 1, 0, 0, 0, 0},
        {"given values",
         {"--scan", "d", "--media", "CD=cd", "--block-size", "1", "--entry-overhead", "1024",
          "--reserve", "2M"},
         1,
         1024,
         4,
         4608,
         2000000},
        {"no overheads at all",
         {"--scan", "d", "--media", "CD=dvd", "--entry-overhead", "0", "--name-overhead", "0",
          "--folder-overhead", "0", "--reserve", "0"},
         2048,
         0,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BatchOptions o = BatchCommandLine::Parse(c.arguments, QLocale::c());
        EXPECT_EQ(o.BlockSize(), c.block);
        EXPECT_EQ(o.EntryOverhead(), c.entry);
        EXPECT_EQ(o.NameOverhead(), c.name);
        EXPECT_EQ(o.FolderOverhead(), c.folder);
        // Each case gives either a medium or one container. A new case with neither would call
        // front() on an empty list.
        const BatchOptions::Container& medium = o.media ? *o.media : o.containers.front();
        EXPECT_EQ(o.ReserveOf(medium), c.reserve);
    }
    // Only the containers of a preset keep the reserve it implies.
    const BatchOptions mixed = BatchCommandLine::Parse(
        {"--scan", "d", "--container", "Disc=dvd", "--container", "Stick=16G"}, QLocale::c());
    // The reserve is asked per container: the dvd gets 1048576, while 16G is a plain number and
    // gets none.
    EXPECT_EQ(mixed.ReserveOf(mixed.containers[0]), 1048576.0);
    EXPECT_EQ(mixed.ReserveOf(mixed.containers[1]), 0.0);
    // The block size holds for the whole run, so one preset among the containers is enough to set
    // it.
    EXPECT_EQ(mixed.BlockSize(), 2048.0);
}

}  // namespace
}  // namespace tarvex
