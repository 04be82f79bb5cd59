#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "support/NamesAndErrors.h"
#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"

namespace tarvex::test {
namespace {

const QString kCntnrsRecovery = QStringLiteral("TarvexCntnrs.typ.recovery");
const QString kEntsRecovery = QStringLiteral("TarvexEnts.typ.recovery");

// Both lists as a file pair holds them: "name capacity" of each container, then the names of
// the entities; empty when a file is missing.
QStringList PairContents(const QString& cntnrsPath, const QString& entsPath) {
    if (!QFileInfo::exists(cntnrsPath) || !QFileInfo::exists(entsPath)) {
        return {};
    }
    clsContainers cntnrs;
    cntnrs.LoadFromFile(cntnrsPath);
    clsEntities ents;
    ents.LoadFromFile("Root", entsPath);
    QStringList contents;
    for (const ContainerPtr& c : cntnrs) {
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
        main_.reset();
        Start();
    }
    void Press(Qt::Key key) { QTest::keyClick(Find<QWidget>("TV1"), key); }
    // Sets the time of a file back by a day, as if it had been written yesterday.
    void Age(const QString& name) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << name.toStdString();
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                     QFileDevice::FileModificationTime));
    }
    // The example lists, loaded, with a container Box C added and not saved.
    void StartWithUnsavedChanges() {
        StartWith(ExampleContainers(), ExampleTree());
        AddContainer("Box C", "70");
        ASSERT_TRUE(State().ListsUnsaved);
    }
};

TEST_F(MainNoWorkLost, F2KeepsThePreviousPairAsTheBackupOneGenerationDeep) {
    StartWith(ExampleContainers(), ExampleTree());
    const QStringList first = Records();
    AddContainer("Box C", "70");
    Press(Qt::Key_F2);
    const QStringList second = Records();
    EXPECT_EQ(Backup(), first);
    EXPECT_FALSE(State().ListsUnsaved);

    // A save that changes nothing keeps the backup.
    Press(Qt::Key_F2);
    EXPECT_EQ(Backup(), first);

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
        ExampleContainers().SaveToFile(Path(kDefaultCntnrsFile));
        ExampleTree().SaveToFile(Path(kDefaultEntsFile));
        const QStringList good = Records();
        Start();
        before();
        Press(Qt::Key_F2);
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
        QFile::remove(Path(kCntnrsRecovery));
        QFile::remove(Path(kEntsRecovery));
        StartWith(ExampleContainers(), ExampleTree());
        const QStringList saved = Records();
        change();
        const QStringList edited = Window();
        ASSERT_NE(edited, saved);
        main_->close();
        EXPECT_EQ(Recovery(), edited);
        EXPECT_EQ(Records(), saved);
    }
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MainNoWorkLost, ClosingWithoutUnsavedChangesWritesNothing) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    WriteFile("D/a.txt", "12345");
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
        ASSERT_EQ(State().Ents.Count(), 3);
        action();
        main_->close();
        EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsRecovery)));
        EXPECT_FALSE(QFileInfo::exists(Path(kEntsRecovery)));
    }
}

TEST_F(MainNoWorkLost, EscStillClosesAtOnceAndAsksNothing) {
    StartWithUnsavedChanges();
    const QStringList edited = Window();
    const qsizetype questions = dialogs_.Questions().size();
    QTest::keyClick(Find<QLineEdit>("T3"), Qt::Key_Escape);
    EXPECT_FALSE(main_->isVisible());
    EXPECT_EQ(dialogs_.Questions().size(), questions);
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_EQ(Recovery(), edited);
}

TEST_F(MainNoWorkLost, F3KeepsUnsavedChangesInTheRecoveryPairBeforeItReplacesThem) {
    StartWithUnsavedChanges();
    const QStringList edited = Window();
    Press(Qt::Key_F3);
    EXPECT_EQ(Recovery(), edited);
    EXPECT_EQ(Window(), Records());
    EXPECT_FALSE(State().ListsUnsaved);
    EXPECT_TRUE(dialogs_.Messages().empty());
    // The replaced lists stay in the recovery pair when the window closes without changes.
    main_->close();
    EXPECT_EQ(Recovery(), edited);
}

TEST_F(MainNoWorkLost, AnF3ThatCannotKeepTheChangesLoadsNothing) {
    StartWithUnsavedChanges();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(kEntsRecovery));
    const WindowSnapshot before = Take();
    Press(Qt::Key_F3);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    const QString text = dialogs_.Messages()[0].text;
    EXPECT_TRUE(
        text.startsWith("The lists hold changes that were not saved with F2, and they "
                        "cannot be kept: The file " +
                        Path(kEntsRecovery)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("Nothing was loaded; the lists are left as they were."));
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(State().ListsUnsaved);
    EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsRecovery)));
}

TEST_F(MainNoWorkLost, AFailedF3KeepsTheListsAndWritesNoRecoveryPair) {
    StartWithUnsavedChanges();
    WriteFile(kDefaultEntsFile, "cut short");
    Press(Qt::Key_F3);
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(State().ListsUnsaved);
    EXPECT_TRUE(Recovery().isEmpty());
}

TEST_F(MainNoWorkLost, AClosingThatCannotKeepTheChangesSaysSoAndCloses) {
    StartWithUnsavedChanges();
    ASSERT_TRUE(QDir(dir_.path()).mkdir(kEntsRecovery));
    main_->close();
    EXPECT_FALSE(main_->isVisible());
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.endsWith("The window closes without them."));
}

TEST_F(MainNoWorkLost, AtTheNextStartYesLoadsTheRecoveryPairBeforeTheScanIsOffered) {
    StartWithUnsavedChanges();
    const QStringList edited = Window();
    main_->close();
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    WriteFile("Tarvex.ini", QString("[Main]\nStartDir=%1/D/\n").arg(dir_.path()).toUtf8());
    dialogs_.AnswerQuestion(true);
    const qsizetype questions = dialogs_.Questions().size();
    Restart();

    ASSERT_EQ(dialogs_.Questions().size(), questions + 1);
    const QString offer = dialogs_.Questions().back();
    EXPECT_TRUE(offer.startsWith("Lists with changes that were not saved with F2 were kept in " +
                                 Path(kCntnrsRecovery) + " and " + Path(kEntsRecovery) + " ("))
        << offer.toStdString();
    EXPECT_TRUE(offer.endsWith("). Load them? No deletes them."));
    EXPECT_EQ(Window(), edited);
    EXPECT_EQ(Items("C1"), QStringList({"Box A (100)", "Box B (50)", "Box C (70)"}));
    EXPECT_EQ(Items("C3"), QStringList({"Root", "Docs"}));
    ASSERT_NE(Node("a.txt"), nullptr);
    EXPECT_TRUE(State().ListsChanged);
    // The record files still hold the lists from before, so the work is still unsaved.
    EXPECT_TRUE(State().ListsUnsaved);
    Press(Qt::Key_F2);
    EXPECT_EQ(Records(), edited);
}

TEST_F(MainNoWorkLost, NoDeletesTheRecoveryPairAndTheStartGoesOn) {
    StartWithUnsavedChanges();
    main_->close();
    ASSERT_FALSE(Recovery().isEmpty());
    ASSERT_TRUE(QDir(dir_.path()).mkdir("D"));
    WriteFile("Tarvex.ini", QString("[Main]\nStartDir=%1/D/\n").arg(dir_.path()).toUtf8());
    dialogs_.AnswerQuestion(false);
    dialogs_.AnswerQuestion(true);
    Restart();
    EXPECT_FALSE(QFileInfo::exists(Path(kCntnrsRecovery)));
    EXPECT_FALSE(QFileInfo::exists(Path(kEntsRecovery)));
    EXPECT_TRUE(dialogs_.Questions().back().startsWith("The process of tree building"));
    EXPECT_EQ(State().Ents.Count(), 2);
    EXPECT_FALSE(State().ListsUnsaved);
}

TEST_F(MainNoWorkLost, ARecoveryPairOlderThanTheRecordFilesOrIncompleteIsNotOffered) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"older than the record files",
         [this] {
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
        EXPECT_TRUE(QFileInfo::exists(Path(kEntsRecovery)));
    }
}

}  // namespace
}  // namespace tarvex::test
