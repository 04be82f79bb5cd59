/*
 * Checks that edits to the two lists survive a save, a load, a closing and the next start. F2
 * writes the record files and moves the pair it replaces to .bak. Unsaved changes go to a recovery
 * pair when the window closes or F3 replaces them, and a later start offers that pair. Lists that
 * do not fit the records take a long form in JSON instead. The tests reduce a file pair and the
 * window's state to the same kind of string list, so that the two can be compared directly.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>

#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/ListsJsonFile.h"
#include "support/NamesAndErrors.h"
#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

// File names within the program's directory; they go through Path() before use. The two forms have
// different names, so a test can tell which one was written.
const QString kCntnrsRecovery = QStringLiteral("TarvexCntnrs.typ.recovery");
const QString kEntsRecovery = QStringLiteral("TarvexEnts.typ.recovery");
const QString kCntnrsLongRecovery = QStringLiteral("TarvexCntnrs.typ.recovery.json");
const QString kEntsLongRecovery = QStringLiteral("TarvexEnts.typ.recovery.json");

// Both lists as a file pair holds them: "name capacity" of each container, then the names of
// the entities; empty when a file is missing.
QStringList PairContents(const QString& cntnrsPath, const QString& entsPath) {
    // An incomplete pair gives an empty list, which differs from a pair with nothing in it: that
    // one still yields "Root". So isEmpty() on the result means that there is no complete pair.
    if (!QFileInfo::exists(cntnrsPath) || !QFileInfo::exists(entsPath)) {
        return {};
    }
    clsContainers cntnrs;
    cntnrs.LoadFromFile(cntnrsPath);
    clsEntities ents;
    // The name of the root is handed in here, which is why even an empty entities file gives a
    // list with one name.
    ents.LoadFromFile("Root", entsPath);
    QStringList contents;
    for (const ContainerPtr& c : cntnrs) {
        // A container becomes, for example, "Box A 100". Entities are compared by name and order,
        // without their sizes or parents.
        contents << c->ContainerName() + u' ' + QString::number(c->ContainerCapacity());
    }
    return contents + Names(ents);
}

class MainNoWorkLost : public EditingFixture {
protected:
    QStringList Recovery() const {
        return PairContents(Path(kCntnrsRecovery), Path(kEntsRecovery));
    }
    QStringList Records() const {
        return PairContents(Path(kDefaultCntnrsFile), Path(kDefaultEntsFile));
    }
    // The long form of the recovery pair, in the form of PairContents.
    QStringList LongRecovery() const {
        if (!QFileInfo::exists(Path(kCntnrsLongRecovery)) ||
            !QFileInfo::exists(Path(kEntsLongRecovery))) {
            return {};
        }
        QStringList contents;
        for (const ContainerPtr& c : ListsJsonFile::LoadContainers(Path(kCntnrsLongRecovery))) {
            contents << c->ContainerName() + u' ' + QString::number(c->ContainerCapacity());
        }
        return contents + Names(ListsJsonFile::LoadEntities(Path(kEntsLongRecovery), "Root"));
    }
    QStringList Backup() const {
        return PairContents(Path(kDefaultCntnrsFile + ".bak"), Path(kDefaultEntsFile + ".bak"));
    }
    // What the window holds, in the form of PairContents.
    QStringList Window() const {
        QStringList contents;
        for (const ContainerPtr& c : State().Cntnrs) {
            contents << c->ContainerName() + u' ' + QString::number(c->ContainerCapacity());
        }
        return contents + Names(State().Ents);
    }
    void AddContainer(const QString& name, const QString& capacity) {
        Type("T1", name);
        Type("T2", capacity);
        Click("cmdAdd");
    }
    void Restart() {
        // Start() alone would construct the new window before the assignment destroys the old one.
        // Resetting first keeps the two from existing side by side, as with a program that ended
        // and was started again.
        main_.reset();
        Start();
    }
    void Press(Qt::Key key) { QTest::keyClick(Find<QWidget>("TV1"), key); }
    // Sets the time of a file back by a day, as if it had been written yesterday.
    void Age(const QString& name) {
        QFile file(Path(name));
        // ReadWrite keeps the contents, whereas WriteOnly would empty the file. The file has to be
        // open for its time to be set.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << name.toStdString();
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                     QFileDevice::FileModificationTime));
    }
    // The example lists, loaded, with a container Box C added and not saved.
    void StartWithUnsavedChanges() {
        StartWith(ExampleContainers(), ExampleTree());
        AddContainer("Box C", "70");
        // The tests that use this depend on the flag: without unsaved changes neither F3 nor a
        // closing would have anything to keep.
        ASSERT_TRUE(State().ListsUnsaved);
    }
};

TEST_F(MainNoWorkLost, F2KeepsThePreviousPairAsTheBackupOneGenerationDeep) {
    StartWith(ExampleContainers(), ExampleTree());
    // The example lists as saved. The steps then give first, second with Box C, and first again,
    // so records and backup can be told apart after each save.
    const QStringList first = Records();
    AddContainer("Box C", "70");
    Press(Qt::Key_F2);
    const QStringList second = Records();
    EXPECT_EQ(Backup(), first);
    EXPECT_FALSE(State().ListsUnsaved);

    // A save that changes nothing keeps the backup.
    Press(Qt::Key_F2);
    EXPECT_EQ(Backup(), first);

    // Removes Box C, the container just added, so the next save writes the first state again and
    // the backup moves on to the second.
    Click("cmdDelete");
    Press(Qt::Key_F2);
    EXPECT_EQ(Backup(), second);
    EXPECT_EQ(Records(), first);
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainNoWorkLost, AnF2ThatEmptiesTheFilesKeepsTheGoodPairAsTheBackup) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"F2 as the first key after the start", [] {}},
        {"F2 after a refused load",
         [this] {
             WriteFile("other.typ", "cut short");
             // Points the entities at a file that cannot be read, so that the load is refused. The
             // ini file is emptied afterwards, and the next start goes back to the default names.
             WriteFile("Tarvex.ini", "[Files]\nEntsFileName=other.typ\n");
             Restart();
             Press(Qt::Key_F3);
             ASSERT_EQ(dialogs_.Messages().size(), 1u);
             WriteFile("Tarvex.ini", "");
             Restart();
         }},
    };
    for (const auto& [name, before] : cases) {
        SCOPED_TRACE(name);
        // The files are written directly and not loaded, so the window knows nothing of them and
        // its own lists are empty.
        ExampleContainers().SaveToFile(Path(kDefaultCntnrsFile));
        ExampleTree().SaveToFile(Path(kDefaultEntsFile));
        const QStringList good = Records();
        Start();
        before();
        Press(Qt::Key_F2);
        // No containers and just the root: F2 did write the empty lists, and the good pair
        // survives in the backup alone.
        EXPECT_EQ(Records(), QStringList({"Root"}));
        EXPECT_EQ(Backup(), good);
    }
}

TEST_F(MainNoWorkLost, ClosingWithChangesNoSaveWroteKeepsThemInTheRecoveryPair) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a container added", [this] { AddContainer("Box C", "70"); }},
        {"a container edited",
         [this] {
             Type("T1", "Box Z");
             Click("cmdEdit");
         }},
        {"an element added", [this] { AddEntity("e.txt", "5", 0, "Docs"); }},
        {"an element deleted",
         [this] {
             ClickNode("d.txt");
             Click("cmdElDelete");
         }},
        {"an element renamed",
         [this] {
             ClickNode("d.txt");
             Type("T3", "z.txt");
             Click("cmdElEdit");
         }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        // A pair left from the case before would make the next start ask its question, and it
        // could pass for the one this case has to write.
        QFile::remove(Path(kCntnrsRecovery));
        QFile::remove(Path(kEntsRecovery));
        StartWith(ExampleContainers(), ExampleTree());
        const QStringList saved = Records();
        change();
        const QStringList edited = Window();
        // Confirms that the change shows in this form of comparison. Otherwise the checks below
        // could pass without a changed list.
        ASSERT_NE(edited, saved);
        main_->close();
        EXPECT_EQ(Recovery(), edited);
        // Closing keeps the work beside the record files and must not write into them; saving
        // stays with F2.
        EXPECT_EQ(Records(), saved);
    }
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainNoWorkLost, ClosingWithoutUnsavedChangesWritesNothing) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    WriteFile("D/a.txt", "12345");
    // With a start directory set, the start offers to scan it. The Yes queued in the loop accepts
    // that offer.
    WriteFile("Tarvex.ini", QString("[Main]\nStartDir=%1/D/\n").arg(dir_.path()).toUtf8());
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the tree of the start-up scan", [] {}},
        {"changes saved with F2",
         [this] {
             AddContainer("Box C", "70");
             Press(Qt::Key_F2);
         }},
        {"changes replaced by F3 after F2",
         [this] {
             AddContainer("Box C", "70");
             Press(Qt::Key_F2);
             AddContainer("Box D", "70");
             Press(Qt::Key_F2);
             Press(Qt::Key_F3);
         }},
        {"the sort method changed",
         [this] { QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_2, Qt::ControlModifier); }},
    };
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        dialogs_.AnswerQuestion(true);
        Start();
        // The root, the scanned folder D and its a.txt make three. This shows that the scan ran
        // before the action.
        ASSERT_EQ(State().Ents.Count(), 3);
        action();
        // In these cases there is nothing to keep: a scanned tree does not count as unsaved, a
        // save clears the flag, and the sort method is not part of the lists' contents.
        main_->close();
        EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsRecovery)));
        EXPECT_FALSE(QFileInfo::exists(Path(kEntsRecovery)));
    }
}

TEST_F(MainNoWorkLost, EscStillClosesAtOnceAndAsksNothing) {
    StartWithUnsavedChanges();
    const QStringList edited = Window();
    // Questions are counted from here, so those asked during the start do not matter.
    const qsizetype questions = dialogs_.Questions().size();
    QTest::keyClick(Find<QLineEdit>("T3"), Qt::Key_Escape);
    EXPECT_FALSE(main_->isVisible());
    EXPECT_EQ(dialogs_.Questions().size(), questions);
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(Recovery(), edited);
}

TEST_F(MainNoWorkLost, F3AsksAndOnYesKeepsUnsavedChangesInTheRecoveryPairBeforeItReplacesThem) {
    StartWithUnsavedChanges();
    const QStringList edited = Window();
    const qsizetype questions = dialogs_.Questions().size();
    // The answer is queued first because the question comes up while the key is being handled.
    dialogs_.AnswerQuestion(true);
    Press(Qt::Key_F3);
    ASSERT_EQ(dialogs_.Questions().size(), questions + 1);
    EXPECT_EQ(dialogs_.Questions().back(),
              "The lists hold changes that were not saved with F2. Load " +
                  Path(kDefaultCntnrsFile) + " and " + Path(kDefaultEntsFile) +
                  " in their place? Ctrl+Z brings these lists back afterwards; No keeps them as "
                  "they are.");
    // The pair has to be written before the load, since the window's lists are replaced by the
    // contents of the record files, as the next check shows.
    EXPECT_EQ(Recovery(), edited);
    EXPECT_EQ(Window(), Records());
    EXPECT_FALSE(State().ListsUnsaved);
    EXPECT_TRUE(dialogs_.Messages().empty());
    // The replaced lists stay in the recovery pair when the window closes without changes.
    main_->close();
    EXPECT_EQ(Recovery(), edited);
}

// F3 pressed by mistake, for F2 beside it, with nothing saved yet: No keeps the lists, and no
// file appears, neither an empty record file nor a recovery pair.
TEST_F(MainNoWorkLost, NoToF3sQuestionKeepsTheListsAndCreatesNoFile) {
    const std::pair<const char*, bool> cases[] = {{"nothing saved yet", false},
                                                  {"record files saved before", true}};
    for (const auto& [name, saved] : cases) {
        SCOPED_TRACE(name);
        // Clears away the files of the case before, so that the first case really starts without
        // record files and the second without a leftover recovery pair.
        for (const QString& file : QDir(dir_.path()).entryList(QDir::Files)) {
            QFile::remove(Path(file));
        }
        Start();
        if (saved) {
            // Saves the lists of the fresh start, so record files exist before the changes are
            // made.
            Press(Qt::Key_F2);
        }
        AddContainer("Box C", "70");
        AddEntity("e.txt", "5", 0, "Root");
        // The list of file names before F3. Comparing it afterwards catches a new file of whatever
        // name, not just the ones expected here.
        const QStringList files = QDir(dir_.path()).entryList(QDir::Files);
        const WindowSnapshot before = Take();
        dialogs_.AnswerQuestion(false);
        Press(Qt::Key_F3);
        EXPECT_EQ(Take(), before);
        EXPECT_TRUE(State().ListsUnsaved);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), files);
        EXPECT_TRUE(dialogs_.Messages().empty());
    }
}

// Without unsaved changes F3 asks nothing; the files it creates for missing ones are empty, and
// an F2 that replaces them keeps the backup pair as it was.
TEST_F(MainNoWorkLost, TheBackupPairIsNeverReplacedByTheEmptyFilesThatF3Creates) {
    // Written straight to the backup names, without record files beside them, so the load below
    // finds both files missing.
    ExampleContainers().SaveToFile(Path(kDefaultCntnrsFile + ".bak"));
    ExampleTree().SaveToFile(Path(kDefaultEntsFile + ".bak"));
    const QStringList good = Backup();
    Start();
    const qsizetype questions = dialogs_.Questions().size();
    Press(Qt::Key_F3);
    EXPECT_EQ(dialogs_.Questions().size(), questions);
    EXPECT_EQ(ReadFile(kDefaultCntnrsFile), QByteArray());
    EXPECT_EQ(ReadFile(kDefaultEntsFile), QByteArray());
    AddContainer("Box C", "70");
    // A save normally moves the files it replaces to .bak. Here those have no bytes, and moving
    // them would destroy the one good copy.
    Press(Qt::Key_F2);
    EXPECT_EQ(Backup(), good);
    EXPECT_EQ(Records(), QStringList({"Box C 70", "Root"}));
}

TEST_F(MainNoWorkLost, AnF3ThatCannotKeepTheChangesLoadsNothing) {
    StartWithUnsavedChanges();
    // A directory that has the name of the recovery file makes writing that file fail. The
    // entities' name is the one taken, so the containers' half could still be written.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(kEntsRecovery));
    const WindowSnapshot before = Take();
    dialogs_.AnswerQuestion(true);
    Press(Qt::Key_F3);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    const QString text = dialogs_.Messages()[0].text;
    EXPECT_TRUE(
        text.startsWith("The lists hold changes that were not saved with F2, and they "
                        "cannot be kept: The file " +
                        Path(kEntsRecovery)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Nothing was loaded; the lists are left as they were."));
    // Yes was given, yet the load does not go ahead: it depends on the changes having been kept
    // first.
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(State().ListsUnsaved);
    // The half that could be written must not stay behind either, as it is of no use without the
    // other.
    EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsRecovery)));
}

TEST_F(MainNoWorkLost, AFailedF3KeepsTheListsAndWritesNoRecoveryPair) {
    StartWithUnsavedChanges();
    // The containers file is still good, but one damaged file is enough to refuse the load as a
    // whole.
    WriteFile(kDefaultEntsFile, "cut short");
    Press(Qt::Key_F3);
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(State().ListsUnsaved);
    // As nothing was replaced, there is nothing to keep: the changes are still in the window and
    // still count as unsaved.
    EXPECT_TRUE(Recovery().isEmpty());
}

// Yes closes without the lists; No goes back to the window, lists and all.
TEST_F(MainNoWorkLost, AClosingThatCannotKeepTheChangesAsksAndNoGoesBackToTheWindow) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Starts each pass with no recorded boxes, so the check for no messages at its end covers
        // that pass alone.
        dialogs_ = ScriptedDialogs();
        StartWithUnsavedChanges();
        // The result is not checked, because in the second pass the directory is still there from
        // the first and mkdir() returns false.
        QDir(dir_.path()).mkdir(kEntsRecovery);
        const WindowSnapshot before = Take();
        dialogs_.AnswerQuestion(yes);
        const qsizetype questions = dialogs_.Questions().size();
        QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_Escape);
        ASSERT_EQ(dialogs_.Questions().size(), questions + 1);
        const QString question = dialogs_.Questions().back();
        EXPECT_TRUE(
            question.startsWith("The lists hold changes that were not saved with F2, and "
                                "they cannot be kept: The file " +
                                Path(kEntsRecovery)))
            << question.toStdString();
        EXPECT_TRUE(
            question.endsWith("Close the window without them? No goes back to the window."));
        // No cancels the closing, and the window stays visible. Yes closes it although the changes
        // could not be written.
        EXPECT_EQ(main_->isVisible(), !yes);
        if (!yes) {
            EXPECT_EQ(Take(), before);
            EXPECT_TRUE(State().ListsUnsaved);
        }
        EXPECT_TRUE(dialogs_.Messages().empty());
    }
}

TEST_F(MainNoWorkLost, AtTheNextStartYesLoadsTheRecoveryPairBeforeTheScanIsOffered) {
    StartWithUnsavedChanges();
    const QStringList edited = Window();
    main_->close();
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    // Set after the closing, so that the coming start has both a recovery pair and a directory it
    // could scan.
    WriteFile("Tarvex.ini", QString("[Main]\nStartDir=%1/D/\n").arg(dir_.path()).toUtf8());
    dialogs_.AnswerQuestion(true);
    const qsizetype questions = dialogs_.Questions().size();
    Restart();

    // Exactly one more question: once the recovery pair is loaded, the scan is not offered, as it
    // would replace the lists just brought back.
    ASSERT_EQ(dialogs_.Questions().size(), questions + 1);
    const QString offer = dialogs_.Questions().back();
    EXPECT_TRUE(offer.startsWith("Lists with changes that were not saved with F2 were kept in " +
                                 Path(kCntnrsRecovery) + " and " + Path(kEntsRecovery) + " ("))
        << offer.toStdString();
    EXPECT_TRUE(offer.endsWith("). Load them? No deletes them."));
    EXPECT_EQ(Window(), edited);
    // The window's controls are checked besides its state, because the loaded lists also have to
    // reach both drop-down lists and the tree.
    EXPECT_EQ(Items("C1"), QStringList({"Box A (100)", "Box B (50)", "Box C (70)"}));
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs"}));
    ASSERT_NE(Node("a.txt"), nullptr);
    EXPECT_TRUE(State().ListsChanged);
    // The record files still hold the lists from before, so the work is still unsaved.
    EXPECT_TRUE(State().ListsUnsaved);
    // The loaded lists can be saved like others, and the record files then hold the changes that
    // were made before the closing.
    Press(Qt::Key_F2);
    EXPECT_EQ(Records(), edited);
}

TEST_F(MainNoWorkLost, NoDeletesTheRecoveryPairAndTheStartGoesOn) {
    StartWithUnsavedChanges();
    main_->close();
    ASSERT_FALSE(Recovery().isEmpty());
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    WriteFile("Tarvex.ini", QString("[Main]\nStartDir=%1/D/\n").arg(dir_.path()).toUtf8());
    // Answers are used in the order they are queued: No for the recovery pair, then Yes for the
    // scan.
    dialogs_.AnswerQuestion(false);
    dialogs_.AnswerQuestion(true);
    Restart();
    EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsRecovery)));
    EXPECT_FALSE(QFileInfo::exists(Path(kEntsRecovery)));
    EXPECT_TRUE(dialogs_.Questions().back().startsWith("The process of tree building"));
    // D is empty this time, so the scan gives the root and the folder. The lists from before are
    // not mixed in.
    EXPECT_EQ(State().Ents.Count(), 2);
    EXPECT_FALSE(State().ListsUnsaved);
}

TEST_F(MainNoWorkLost, ARecoveryPairOlderThanTheRecordFilesOrIncompleteIsNotOffered) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"older than the record files",
         [this] {
             // The record files were written moments ago in this case, so a pair set back by a day
             // is older than they are.
             Age(kCntnrsRecovery);
             Age(kEntsRecovery);
         }},
        {"without its containers file", [this] { QFile::remove(Path(kCntnrsRecovery)); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        StartWithUnsavedChanges();
        main_->close();
        spoil();
        const qsizetype questions = dialogs_.Questions().size();
        Restart();
        EXPECT_EQ(dialogs_.Questions().size(), questions);
        EXPECT_EQ(Window(), QStringList({"Root"}));
        // A pair that is not offered is not deleted either; the entities' file remains in both
        // cases.
        EXPECT_TRUE(QFileInfo::exists(Path(kEntsRecovery)));
    }
}

// A photo folder with an ordinary name: with its parent's name an entry takes more than the
// 112 bytes of a record (165), and so does a container name of 119 bytes.
struct LongNames {
    const char* what;
    QString container;
    QString group;  // empty: none
    QString element;
    const char* refusal;  // the start of F2's message
};

std::vector<LongNames> LongNameCases() {
    // The folder name takes 71 bytes and the file name 23, so the element's full name has 94, and
    // 94 + 71 for the parent gives 165. The folder itself under "Root" takes 71 + 4 = 75 and would
    // fit into the 112, so it is the element that is refused.
    const QString folder =
        QStringLiteral("/home/me/Pictures/2023/2023-06-15 Family trip to the lake with grandma/");
    return {
        {"a name and its parent's name of 165 bytes", "Box C", folder,
         folder + QStringLiteral("IMG_20230615_142233.jpg"),
         "The entry \"/home/me/Pictures/2023/2023-06-15 Family trip to the lake with "
         "grandma/IMG_20230615_142233.jpg\" cannot be saved: its name and its parent's name "
         "take 165 bytes together, and a record holds at most 112. Nothing was written."},
        {"a container name of 119 bytes", QString(119, u'D'), QString(), "e.txt",
         "The container \"DDD"},
    };
}

// F2 says which entry and why, and keeps the lists at once in the long form; closing keeps the
// later changes there too, and the next start offers them like the other recovery pair.
TEST_F(MainNoWorkLost, ListsTheRecordsCannotHoldAreKeptInTheLongFormAndOfferedAtTheNextStart) {
    for (const LongNames& c : LongNameCases()) {
        SCOPED_TRACE(c.what);
        for (const QString& file : QDir(dir_.path()).entryList(QDir::Files)) {
            QFile::remove(Path(file));
        }
        // Fresh dialogs for each case, since the message below is read by index 0 and the counts
        // start from zero.
        dialogs_ = ScriptedDialogs();
        Start();
        AddContainer(c.container, "700");
        if (!c.group.isEmpty()) {
            AddEntity(c.group, "", 1, "Root");
        }
        AddEntity(c.element, "5", 0, c.group.isEmpty() ? QStringLiteral("Root") : c.group);
        ASSERT_TRUE(dialogs_.Messages().empty());
        // The save is refused as a whole, with one message that names the entry and tells where
        // the lists were kept.
        Press(Qt::Key_F2);
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        const QString message = dialogs_.Messages()[0].text;
        EXPECT_TRUE(message.startsWith(c.refusal)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(
            "Nothing is lost: the lists stay in the window, and they were kept in " +
            Path(kCntnrsLongRecovery) + " and " + Path(kEntsLongRecovery) +
            ", in a form without the limits of the record files. The next start offers to load "
            "them."))
            << message.toStdString();
        EXPECT_EQ(LongRecovery(), Window());
        EXPECT_TRUE(State().ListsUnsaved);
        // A refused save leaves no record file, not even one with the entries that would have
        // fitted.
        EXPECT_FALSE(QFileInfo::exists(Path(kDefaultEntsFile)));

        // Changes the lists after the long form was written, so the closing has to write it again
        // instead of relying on the copy made by F2.
        AddEntity("later.txt", "1", 0, "Root");
        const QStringList edited = Window();
        main_->close();
        // The count is still that of the refused F2: closing keeps the lists without another box.
        EXPECT_EQ(dialogs_.Messages().size(), 1u);
        EXPECT_EQ(LongRecovery(), edited);
        // The long names do not fit into the recovery pair of records, so that pair must not
        // appear beside the long form.
        EXPECT_FALSE(QFileInfo::exists(Path(kEntsRecovery)));

        dialogs_.AnswerQuestion(true);
        Restart();
        ASSERT_FALSE(dialogs_.Questions().isEmpty());
        EXPECT_TRUE(dialogs_.Questions().back().startsWith(
            "Lists with changes that were not saved with F2 were kept in " +
            Path(kCntnrsLongRecovery) + " and " + Path(kEntsLongRecovery) + " ("));
        EXPECT_EQ(Window(), edited);
        EXPECT_TRUE(State().ListsUnsaved);
    }
}

// Names that fit again: closing writes the records pair and removes the long form, so that
// the next start offers the newer lists.
TEST_F(MainNoWorkLost, ARecoveryPairOfRecordsReplacesTheLongForm) {
    // The case with the folder: both of its long names are entities, which can be deleted again
    // further down.
    const LongNames c = LongNameCases().front();
    Start();
    AddEntity(c.group, "", 1, "Root");
    AddEntity(c.element, "5", 0, c.group);
    main_->close();
    // Closing alone chooses the long form; F2 was not pressed here.
    ASSERT_FALSE(LongRecovery().isEmpty());
    dialogs_.AnswerQuestion(true);
    Restart();
    // Labels this long are wider than the view, so the nodes are selected as the arrow keys do.
    Tree()->setCurrentItem(Node(c.element));
    // The element goes first, so that the group has no children left when its turn comes.
    Click("cmdElDelete");
    Tree()->setCurrentItem(Node(c.group));
    Click("cmdElDelete");
    // With just the root left, no name exceeds the limit of a record, and the closing can go back
    // to the recovery pair of records.
    ASSERT_EQ(State().Ents.Count(), 1);
    AddContainer("Box C", "70");
    const QStringList edited = Window();
    main_->close();
    EXPECT_EQ(Recovery(), edited);
    EXPECT_FALSE(QFileInfo::exists(Path(kEntsLongRecovery)));
    EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsLongRecovery)));
}

}  // namespace
}  // namespace tarvex::test
