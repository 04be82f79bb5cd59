/*
 * Checks how the main window saves its two lists with F2 and loads them with F3. The containers
 * and the entities live in separate files of 128-byte records that belong together, so a save or
 * load either works for both or leaves both as they were. Tests put settings and broken or special
 * files in place, press the key, and compare file bytes, list contents and the messages collected
 * by dialogs_. Settings are written before Start(), since they decide which files the window uses.
 * The last test stops a save between its renames and expects the next Start() to undo it.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "model/RecordFilePair.h"
#include "support/BlockingCall.h"
#include "support/StoppedWriter.h"
#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

using MainSaveLoad = MainFixture;

// One entity record as the record files hold it: 128 bytes, texts with a 2-byte length, the
// size left at 0.
QByteArray EntityRecord(const QByteArray& name, int16_t type, bool hasChildren,
                        const QByteArray& parent) {
    // Starting from zeros leaves the size and the unused tail at 0. The fixed parts take 16 bytes,
    // so name and parent may have 112 bytes together; longer texts would make the array grow past
    // one record.
    QByteArray record(128, '\0');
    qsizetype at = 0;
    // Writes at the current position and moves it on by 2. The byte order is fixed to
    // little-endian whatever the host uses.
    const auto put16 = [&](int v) {
        qToLittleEndian(static_cast<int16_t>(v), record.data() + at);
        at += 2;
    };
    put16(static_cast<int>(name.size()));
    record.replace(at, name.size(), name);
    // Skips the name and the 8 bytes of the size. For "Root" the position goes from 2 to 14, so
    // type, child flag and parent length follow at 14, 16 and 18, and the parent's text starts at
    // 20.
    at += name.size() + 8;
    put16(type);
    // True is stored as -1, that is with all 16 bits set, not as 1.
    put16(hasChildren ? -1 : 0);
    put16(static_cast<int>(parent.size()));
    record.replace(at, parent.size(), parent);
    return record;
}

TEST_F(MainSaveLoad, F2WithDefaultNamesWritesBothFilesInTheProgramsDirectory) {
    Start();
    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"F2 in a text box", [this] { QTest::keyClick(Find<QLineEdit>("T1"), Qt::Key_F2); }},
        {"Shift+F2 in the tree",
         [this] { QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F2, Qt::ShiftModifier); }},
        {"the Save button",
         [this] { QTest::mouseClick(Find<QPushButton>("cmdSave"), Qt::LeftButton); }},
    };
    for (const auto& [name, press] : triggers) {
        SCOPED_TRACE(name);
        // Both files are removed first, so that each trigger has to write them itself and cannot
        // pass on the files of the one before.
        QFile::remove(Path(kDefaultCntnrsFile));
        QFile::remove(Path(kDefaultEntsFile));
        press();
        EXPECT_TRUE(QFile::exists(Path(kDefaultCntnrsFile)));
        // The file has no header: a list without containers is a file of 0 bytes.
        EXPECT_EQ(QFileInfo(Path(kDefaultCntnrsFile)).size(), 0);
        // A fresh window holds just the root, whose parent is stored as the text "0".
        EXPECT_EQ(ReadFile(kDefaultEntsFile), EntityRecord("Root", kRootType, false, "0"));
    }
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainSaveLoad, F3LoadsBothListsAndRefillsTheLists) {
    Start();
    clsContainers cntnrs = ExampleContainers();
    cntnrs.Add("Disc 3", 12.5);
    cntnrs.SaveToFile(Path(kDefaultCntnrsFile));
    // Stored group sizes are recomputed after loading.
    TreeBuilder()
        .Group("Music")
        .Group("Docs", QString(), 5)
        .Element("a.txt", 30, "Docs")
        .Group("Old", "Docs", 99)
        .Element("b.txt", 40, "Old")
        .Element("c.txt", 60)
        .Build()
        .SaveToFile(Path(kDefaultEntsFile));
    QTest::keyClick(Find<QWidget>("T3"), Qt::Key_F3);

    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(Items("C1"), QStringList({"Box A (100)", "Box B (50)", "Disc 3 (12.5)"}));
    // Loading selects the last entry of each list: index 2 of three containers here, index 3 of
    // four groups below.
    EXPECT_EQ(Find<QComboBox>("C1")->currentIndex(), 2);
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Music", "Docs", "Old"}));
    EXPECT_EQ(Find<QComboBox>("C3")->currentIndex(), 3);
    ASSERT_EQ(State().Cntnrs.Count(), 3);
    // The root, three groups and three elements.
    ASSERT_EQ(State().Ents.Count(), 7);
    EXPECT_EQ(State().Ents.Item("Music")->EntitySize(), 0);
    EXPECT_EQ(State().Ents.Item("Old")->EntitySize(), 40);
    EXPECT_EQ(State().Ents.Item("Docs")->EntitySize(), 70);
    // A record names its parent by text; loading has to turn that into a link to the entity
    // itself.
    EXPECT_EQ(State().Ents.Item("b.txt")->ParEnt()->EntityName(), "Old");
    EXPECT_TRUE(State().ListsChanged);
    const auto* tree = Find<QTreeWidget>("TV1");
    ASSERT_GE(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(MainSaveLoad, AnEmptyContainersFileLeavesTheContainerListWithoutSelection) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    ASSERT_EQ(Find<QComboBox>("C1")->currentIndex(), 1);
    // The second load replaces a filled list, so entries or a selection left over from the first
    // would be noticed.
    LoadLists(clsContainers(), ExampleTree());
    EXPECT_EQ(Find<QComboBox>("C1")->count(), 0);
    // -1 is how a QComboBox says that nothing is selected, and it also fits the rule of selecting
    // the last entry of zero.
    EXPECT_EQ(Find<QComboBox>("C1")->currentIndex(), -1);
    EXPECT_TRUE(State().Cntnrs.IsEmpty());
}

TEST_F(MainSaveLoad, F2ThenF3GivesBackTheSameFilesAndLists) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    const QByteArray cntnrs = ReadFile(kDefaultCntnrsFile);
    const QByteArray ents = ReadFile(kDefaultEntsFile);
    // Two containers make 256 bytes; the root, one group and four elements make 768.
    ASSERT_EQ(cntnrs.size(), 2 * 128);
    ASSERT_EQ(ents.size(), 6 * 128);
    // With the files gone, the comparison below can succeed only if F2 writes them again.
    ASSERT_TRUE(QFile::remove(Path(kDefaultCntnrsFile)));
    ASSERT_TRUE(QFile::remove(Path(kDefaultEntsFile)));

    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F2);
    EXPECT_EQ(ReadFile(kDefaultCntnrsFile), cntnrs);
    // The group's size is saved as recomputed after loading, 70 in place of 0.
    EXPECT_EQ(ReadFile(kDefaultEntsFile).size(), ents.size());

    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F3);
    // Still 6 and not 12: loading replaces the lists in memory and does not append to them.
    EXPECT_EQ(State().Ents.Count(), 6);
    EXPECT_EQ(State().Ents.Item("Docs")->EntitySize(), 70);
    EXPECT_EQ(State().Cntnrs.Item(2)->ContainerName(), "Box B");
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainSaveLoad, FileNamesComeFromTheSettings) {
    // The directory is made beforehand because saving does not create missing ones; the failed
    // saves below depend on that.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("lists"));
    // One name uses %tarvexpath% and the other is bare, and both have to end up under the
    // program's directory.
    WriteFile("Tarvex.ini",
              "[Files]\nCntnrsFileName=%tarvexpath%/lists/c.typ\nEntsFileName=e.typ\n");
    Start();
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F2);
    EXPECT_TRUE(QFile::exists(Path("lists/c.typ")));
    EXPECT_TRUE(QFile::exists(Path("e.typ")));
    EXPECT_FALSE(QFile::exists(Path(kDefaultCntnrsFile)));
    EXPECT_FALSE(QFile::exists(Path(kDefaultEntsFile)));
    EXPECT_TRUE(dialogs_.Messages().empty());
}

struct BrokenFile {
    const char* name;
    const char* fileName;  // the file that cannot be read
    const char* record;    // where it breaks
    // Gets the bytes of the intact file and returns the broken ones. A plain function pointer is
    // enough because the lambdas below capture nothing.
    QByteArray (*contents)(const QByteArray& good);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BrokenFile; without it a failing case would be printed as raw bytes.
void PrintTo(const BrokenFile& c, std::ostream* out) {
    *out << c.name;
}

class MainFailedLoad : public EditingFixture, public ::testing::WithParamInterface<BrokenFile> {};

TEST_P(MainFailedLoad, NamesFileAndRecordInOneMessageAndChangesNothing) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    // Taken before the file is broken, so it shows the window with the good lists.
    const WindowSnapshot before = Take();
    const QString broken = QString::fromLatin1(GetParam().fileName);
    WriteFile(broken, GetParam().contents(ReadFile(broken)));

    QTest::keyClick(Find<QWidget>("C1"), Qt::Key_F3);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    const QString text = dialogs_.Messages()[0].text;
    EXPECT_TRUE(text.contains(broken)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromLatin1(GetParam().record))) << text.toStdString();
    EXPECT_TRUE(text.endsWith("Nothing was loaded; the lists are left as they were."));
    // The file may break after records that were read well, so this fails if a load puts anything
    // into the window before both files are read completely.
    EXPECT_EQ(Take(), before);
}

// The cut file has 128 + 50 = 178 bytes: the first record is whole and the second ends after 50
// bytes. The names of the cases become part of the test names, where GoogleTest allows no spaces.
INSTANTIATE_TEST_SUITE_P(
    BrokenFiles, MainFailedLoad,
    ::testing::Values(BrokenFile{"RecordCutShort", "TarvexCntnrs.typ", ", record 2:",
                                 [](const QByteArray& good) { return good.left(128 + 50); }},
                      BrokenFile{"NameNotUtf8", "TarvexEnts.typ", ", record 2:",
                                 [](const QByteArray&) {
                                     // The byte 0xFF cannot occur in UTF-8. The root before it is
                                     // valid, so the error belongs to record 2.
                                     return EntityRecord("Root", kRootType, true, "0") +
                                            EntityRecord("a\xff", kElementType, false, "Root");
                                 }},
                      BrokenFile{"NamePresentTwice", "TarvexEnts.typ", ", record 3:",
                                 [](const QByteArray&) {
                                     // x and X count as the same name, since case is ignored. The
                                     // second use is the one reported, hence record 3.
                                     return EntityRecord("Root", kRootType, true, "0") +
                                            EntityRecord("x", kElementType, false, "Root") +
                                            EntityRecord("X", kElementType, false, "Root");
                                 }}),
    [](const ::testing::TestParamInfo<BrokenFile>& p) { return std::string(p.param.name); });

// One way to make half of a save fail. Settings point one file into a directory that does not
// exist, and the other file is writable.
struct FailedSave {
    const char* name;
    const char* settings;
    const char* missing;  // the file that cannot be written
    const char* kept;     // the other file, which keeps its old contents
};

void PrintTo(const FailedSave& c, std::ostream* out) {
    *out << c.name;
}

class MainFailedSave : public MainFixture, public ::testing::WithParamInterface<FailedSave> {};

TEST_P(MainFailedSave, ShowsOneMessageAndLeavesBothOldFiles) {
    WriteFile("Tarvex.ini", GetParam().settings);
    // The old contents are not valid records, so any save that reached this file would change
    // them.
    WriteFile(GetParam().kept, "old contents");
    Start();
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F2);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    const QString text = dialogs_.Messages()[0].text;
    EXPECT_TRUE(text.contains(Path(GetParam().missing))) << text.toStdString();
    EXPECT_EQ(ReadFile(GetParam().kept), "old contents");
    EXPECT_FALSE(QFile::exists(Path(GetParam().missing)));
}

// Either file of the pair can be the one that fails; the other must keep its old contents in both
// cases.
INSTANTIATE_TEST_SUITE_P(
    UnwritableFiles, MainFailedSave,
    ::testing::Values(
        FailedSave{"Containers",
                   "[Files]\nCntnrsFileName=%tarvexpath%/none/c.typ\nEntsFileName=e.typ\n",
                   "none/c.typ", "e.typ"},
        FailedSave{"Entities",
                   "[Files]\nCntnrsFileName=c.typ\nEntsFileName=%tarvexpath%/none/e.typ\n",
                   "none/e.typ", "c.typ"}),
    [](const ::testing::TestParamInfo<FailedSave>& p) { return std::string(p.param.name); });

// Here the containers file did not exist before the save, so taking the save back means removing
// it, not restoring old contents.
TEST_F(MainSaveLoad, AFailedSaveOfTheEntitiesRemovesAContainersFileItCreated) {
    WriteFile("Tarvex.ini", "[Files]\nEntsFileName=%tarvexpath%/none/e.typ\n");
    Start();
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F2);
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_FALSE(QFile::exists(Path(kDefaultCntnrsFile)));
}

// The entity file is a FIFO: F2 writes the records into it for whoever reads them, and F3
// refuses to read from it rather than wait for a writer.
TEST_F(MainSaveLoad, AFifoAsARecordFileIsWrittenIntoAndNeverReadFrom) {
    ASSERT_TRUE(MakeFifo(Path("e.fifo")));
    WriteFile("Tarvex.ini", "[Files]\nEntsFileName=%tarvexpath%/e.fifo\n");
    Start();
    // A reader that is there before the save, so that the window finds one.
    const int reader = open(QFile::encodeName(Path("e.fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F2);
    // Larger than the one record of 128 bytes expected, so surplus data would be read too and fail
    // the comparison.
    QByteArray received(1024, '\0');
    received.truncate(std::max<ssize_t>(read(reader, received.data(), received.size()), 0));
    // From here on the FIFO has no open end held by the test, so a load that tried to read it
    // would have no writer to wait for but a new one.
    close(reader);
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(received, EntityRecord("Root", kRootType, false, "0"));
    EXPECT_TRUE(QFileInfo(Path("e.fifo")).exists() && !QFileInfo(Path("e.fifo")).isFile());
    EXPECT_TRUE(QFile::exists(Path(kDefaultCntnrsFile)));

    // Set up before the key press, as a load that blocked would not return to the test by itself.
    const FifoWatchdog watchdog(Path("e.fifo"));
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F3);
    EXPECT_FALSE(watchdog.Fired());
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(
        "The file " + Path("e.fifo") + " is not a regular file, so it was not read."))
        << dialogs_.Messages()[0].text.toStdString();
}

// The program ended among the renames of an F2 (kill -9, a power cut): the next start takes the
// save back before anything else, says so when a file had already changed, and removes the
// save's temporary files; F3 then loads the pair as it was before that save.
TEST_F(MainSaveLoad, ASaveCutShortIsTakenBackAtTheNextStart) {
    // Differs from the example tree, and the interrupted save pairs it with an empty container
    // list, so either file shows whether it has been replaced.
    const clsEntities other = TreeBuilder().Element("new.txt", 1).Build();
    for (int stop = 1; stop <= 2; ++stop) {
        SCOPED_TRACE(stop);
        // Ends the window of the previous pass, so that the save and the recovery happen as
        // between two program runs.
        main_.reset();
        ExampleContainers().SaveToFile(Path(kDefaultCntnrsFile));
        ExampleTree().SaveToFile(Path(kDefaultEntsFile));
        const QByteArray cntnrs = ReadFile(kDefaultCntnrsFile);
        const QByteArray ents = ReadFile(kDefaultEntsFile);
        // Hidden entries are listed too; otherwise temporary files with hidden names could stay
        // behind unnoticed.
        const QStringList before =
            QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        {
            StoppedWriter save(stop, [&] {
                RecordFilePair(Path(kDefaultCntnrsFile), Path(kDefaultEntsFile))
                    .Save(clsContainers(), other);
                return true;
            });
            ASSERT_TRUE(save.Stopped());
            save.Kill();
        }
        // At stop 1 neither file has changed yet; at stop 2 the containers file already holds the
        // new, empty list. This makes sure the two passes test different states.
        EXPECT_EQ(ReadFile(kDefaultCntnrsFile) == cntnrs, stop == 1);
        // Messages are kept across both passes, so this count is also the index of the next one.
        const size_t shown = dialogs_.Messages().size();
        Start();
        EXPECT_EQ(
            QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            before);
        EXPECT_EQ(ReadFile(kDefaultCntnrsFile), cntnrs);
        EXPECT_EQ(ReadFile(kDefaultEntsFile), ents);
        // Nothing had changed at stop 1, so cleaning up is done silently; only the second stop has
        // something to tell the user.
        if (stop == 1) {
            EXPECT_EQ(dialogs_.Messages().size(), shown);
        } else {
            ASSERT_EQ(dialogs_.Messages().size(), shown + 1);
            EXPECT_EQ(dialogs_.Messages()[shown].text,
                      "A save into " + dir_.path() +
                          " was cut short when the program ended part way; it has been taken "
                          "back, and the record files there hold what they held before it.");
        }
        QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F3);
        EXPECT_EQ(State().Cntnrs.Count(), ExampleContainers().Count());
        EXPECT_EQ(State().Ents.Count(), ExampleTree().Count());
    }
}

}  // namespace
}  // namespace tarvex::test
