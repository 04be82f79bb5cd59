#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "base/StringNumbers.h"
#include "model/ContainerRecordFile.h"
#include "model/EntityRecordFile.h"
#include "model/RecordFilePair.h"
#include "support/BlockingCall.h"
#include "support/QStringPrinter.h"
#include "support/RecordFileTest.h"
#include "support/StoppedWriter.h"
#include "support/TreeBuilder.h"

namespace tarvex::test {
namespace {

clsContainers Boxes(const QStringList& names) {
    clsContainers cntnrs;
    for (const QString& name : names) {
        cntnrs.Add(name, 100);
    }
    return cntnrs;
}

clsEntities Tree(const QString& element) {
    return TreeBuilder().Element(element, 1).Build();
}

class RecordFilePairTest : public RecordFileTest {
protected:
    RecordFilePair Pair() const { return {PathOf("c.typ"), PathOf("e.typ")}; }
    static QByteArray Bytes(const clsContainers& c) { return ContainerRecordFile::Encode(c); }
    static QByteArray Bytes(const clsEntities& e) { return EntityRecordFile::Encode(e); }
    // Reads a file of the directory, or "(none)" when it does not exist.
    QByteArray Held(const QString& name) const {
        return QFileInfo::exists(PathOf(name)) ? ReadFile(PathOf(name)) : QByteArray("(none)");
    }
};

TEST_F(RecordFilePairTest, NamesItsBackupAndRecoveryPairsBesideEachFile) {
    const RecordFilePair pair(PathOf("c.typ"), "/srv/lists/e.typ");
    EXPECT_EQ(pair.Backup().CntnrsPath(), PathOf("c.typ.bak"));
    EXPECT_EQ(pair.Backup().EntsPath(), "/srv/lists/e.typ.bak");
    EXPECT_EQ(pair.Recovery().CntnrsPath(), PathOf("c.typ.recovery"));
    EXPECT_EQ(pair.Recovery().EntsPath(), "/srv/lists/e.typ.recovery");
    EXPECT_EQ(pair.LongRecovery().CntnrsPath(), PathOf("c.typ.recovery.json"));
    EXPECT_EQ(pair.LongRecovery().EntsPath(), "/srv/lists/e.typ.recovery.json");
}

TEST_F(RecordFilePairTest, ASaveThatChangesThePairKeepsWhatItHeldAsTheBackup) {
    struct Case {
        const char* name;
        bool cntnrsBefore, entsBefore;  // the record files exist before the save
        QStringList boxes;              // the lists saved; the files held Old and old.txt
        QString element;
        const char* cntnrsBak;  // what the backups hold afterwards
        const char* entsBak;
    };
    const QByteArray oldC = Bytes(Boxes({"Old"}));
    const QByteArray oldE = Bytes(Tree("old.txt"));
    const Case cases[] = {
        {"both files change", true, true, {"New"}, "new.txt", "old c", "old e"},
        {"only the entities change", true, true, {"Old"}, "new.txt", "old c", "old e"},
        {"nothing changes", true, true, {"Old"}, "old.txt", "older c", "older e"},
        {"no files before", false, false, {"New"}, "new.txt", "older c", "older e"},
        {"no containers file before", false, true, {"New"}, "new.txt", "older c", "old e"},
        {"the old pair held no container and the root alone",
         true,
         true,
         {"New"},
         "new.txt",
         "older c",
         "older e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"c.typ", "e.typ"}) {
            QFile::remove(PathOf(name));
        }
        // The last case finds the files that a load of missing files creates, or that an F2
        // of empty lists writes.
        const bool empty = c.name == std::string_view(
                                         "the old pair held no container and the "
                                         "root alone");
        if (c.cntnrsBefore) {
            WriteFile("c.typ", empty ? QByteArray() : oldC);
        }
        if (c.entsBefore) {
            WriteFile("e.typ", empty ? Bytes(TreeBuilder().Build()) : oldE);
        }
        WriteFile("c.typ.bak", "older c");
        WriteFile("e.typ.bak", "older e");

        Pair().Save(Boxes(c.boxes), Tree(c.element));
        EXPECT_EQ(Held("c.typ"), Bytes(Boxes(c.boxes)));
        EXPECT_EQ(Held("e.typ"), Bytes(Tree(c.element)));
        const auto expected = [&](const char* text) -> QByteArray {
            const QByteArray t(text);
            return t == "old c" ? oldC : t == "old e" ? oldE : t;
        };
        EXPECT_EQ(Held("c.typ.bak"), expected(c.cntnrsBak));
        EXPECT_EQ(Held("e.typ.bak"), expected(c.entsBak));
    }
}

TEST_F(RecordFilePairTest, ASaveThatFailsLeavesTheFilesAndTheBackupsAsTheyWere) {
    struct Case {
        const char* name;
        QString entsPath;
        const char* failing;  // the file named in the error
        int number;
    };
    const Case cases[] = {
        {"the entities' backup is a directory", PathOf("e.typ"), "e.typ.bak", str::SaveFailed},
        {"the entities file cannot be written", PathOf("none/e.typ"), "none/e.typ",
         str::SaveFailed},
    };
    ASSERT_TRUE(QDir(dir_.path()).mkdir("e.typ.bak"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("c.typ", "old c");
        WriteFile("e.typ", "old e");
        WriteFile("c.typ.bak", "older c");
        const std::optional<TarvexError> error = ErrorOf(
            [&] { RecordFilePair(PathOf("c.typ"), c.entsPath).Save(Boxes({"New"}), Tree("n")); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->StringNumber(), c.number);
        EXPECT_EQ(error->Args().value(0), PathOf(c.failing));
        EXPECT_EQ(Held("c.typ"), "old c");
        EXPECT_EQ(Held("e.typ"), "old e");
        EXPECT_EQ(Held("c.typ.bak"), "older c");
    }
}

TEST_F(RecordFilePairTest, AnEntryThatARecordCannotHoldStopsTheSaveBeforeAnythingIsWritten) {
    WriteFile("c.typ", "old c");
    const std::optional<TarvexError> error =
        ErrorOf([&] { Pair().Save(Boxes({QString(200, u'x')}), Tree("n")); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->StringNumber(), str::ContainerNameTooLong);
    EXPECT_EQ(Entries(), QStringList({"c.typ"}));
    EXPECT_EQ(Held("c.typ"), "old c");
}

TEST_F(RecordFilePairTest, TheBackupIsNeverReplacedByEmptyLists) {
    const QByteArray emptyE = Bytes(TreeBuilder().Build());
    const std::pair<QByteArray, QByteArray> empties[] = {
        {QByteArray(), QByteArray()},
        {QByteArray(), emptyE},
        {Bytes(Boxes({})), emptyE},
    };
    for (const auto& [c, e] : empties) {
        SCOPED_TRACE(e.size());
        WriteFile("c.typ", c);
        WriteFile("e.typ", e);
        WriteFile("c.typ.bak", "good c");
        WriteFile("e.typ.bak", "good e");
        Pair().Save(Boxes({"New"}), Tree("new.txt"));
        EXPECT_EQ(Held("c.typ.bak"), "good c");
        EXPECT_EQ(Held("e.typ.bak"), "good e");
    }
    // An entity beside the root is something to keep, without containers too.
    WriteFile("c.typ", QByteArray());
    WriteFile("e.typ", Bytes(Tree("old.txt")));
    Pair().Save(Boxes({"New"}), Tree("new.txt"));
    EXPECT_EQ(Held("c.typ.bak"), QByteArray());
    EXPECT_EQ(Held("e.typ.bak"), Bytes(Tree("old.txt")));
}

// A name and its parent's name beyond 112 bytes, as a photo folder with an ordinary name has
// them: the recovery pair takes the long form, and replaces a records pair written before.
TEST_F(RecordFilePairTest, KeepAsRecoveryTakesTheFormThatHoldsTheLists) {
    const QString folder = QStringLiteral("2023-06-15 Family trip to the lake with grandma/");
    clsEntities longNames =
        TreeBuilder()
            .Group(folder)
            .Element(folder + QStringLiteral("IMG_20230615_142233.jpg"), 1, folder)
            .Build();
    ASSERT_FALSE(RecordFilePair::RecordsCanHold(Boxes({"A"}), longNames));
    ASSERT_TRUE(RecordFilePair::RecordsCanHold(Boxes({"A"}), Tree("short")));

    const RecordFilePair first = Pair().KeepAsRecovery(Boxes({"A"}), Tree("short"));
    EXPECT_EQ(first.CntnrsPath(), PathOf("c.typ.recovery"));
    EXPECT_EQ(first.GetForm(), RecordFilePair::Form::Records);
    EXPECT_EQ(Held("e.typ.recovery"), Bytes(Tree("short")));

    const RecordFilePair second = Pair().KeepAsRecovery(Boxes({"A"}), longNames);
    EXPECT_EQ(second.CntnrsPath(), PathOf("c.typ.recovery.json"));
    EXPECT_EQ(second.EntsPath(), PathOf("e.typ.recovery.json"));
    EXPECT_EQ(second.GetForm(), RecordFilePair::Form::Long);
    EXPECT_EQ(Entries(), QStringList({"c.typ.recovery.json", "e.typ.recovery.json"}));
    ASSERT_TRUE(Pair().FindRecovery().has_value());
    EXPECT_EQ(Pair().FindRecovery()->EntsPath(), second.EntsPath());

    clsContainers cntnrs;
    clsEntities ents;
    second.Read("Root", cntnrs, ents);
    EXPECT_EQ(Bytes(cntnrs), Bytes(Boxes({"A"})));
    ASSERT_EQ(ents.Count(), 3);
    EXPECT_EQ(ents.Item(3)->EntityName(), longNames.Item(3)->EntityName());
    EXPECT_EQ(ents.Item(3)->ParEnt(), ents.Item(2));

    // Back to names that fit: the long form goes.
    Pair().KeepAsRecovery(Boxes({"A"}), Tree("short"));
    EXPECT_EQ(Entries(), QStringList({"c.typ.recovery", "e.typ.recovery"}));
}

TEST_F(RecordFilePairTest, FindRecoveryOffersTheNewerFormThatIsNotOlderThanTheRecordFiles) {
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    const auto place = [&](const QString& name, int seconds) {
        WriteFile(name, "x");
        QFile file(PathOf(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(seconds), QFileDevice::FileModificationTime));
    };
    struct Case {
        const char* name;
        int records, recovery, longRecovery;  // seconds after a fixed moment; -1: missing
        const char* found;                    // the entities file offered, or ""
    };
    const Case cases[] = {
        {"the records form alone", 10, 20, -1, "e.typ.recovery"},
        {"the long form alone", 10, -1, 20, "e.typ.recovery.json"},
        {"both, the long form newer", 10, 20, 30, "e.typ.recovery.json"},
        {"both, the records form newer", 10, 30, 20, "e.typ.recovery"},
        {"the newer one older than the record files", 25, 20, 30, "e.typ.recovery.json"},
        {"both older than the record files", 40, 20, 30, ""},
        {"none", 10, -1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : Entries()) {
            QFile::remove(PathOf(name));
        }
        place("c.typ", c.records);
        place("e.typ", c.records);
        for (const auto& [suffix, seconds] :
             {std::pair{".recovery", c.recovery}, std::pair{".recovery.json", c.longRecovery}}) {
            if (seconds >= 0) {
                place(QStringLiteral("c.typ") + suffix, seconds);
                place(QStringLiteral("e.typ") + suffix, seconds);
            }
        }
        const std::optional<RecordFilePair> found = Pair().FindRecovery();
        EXPECT_EQ(found ? found->EntsPath() : QString(), *c.found ? PathOf(c.found) : QString());
    }
}

// A load that may still be called off leaves no file behind; CreateMissing then makes the
// missing ones empty, as loading has always done.
TEST_F(RecordFilePairTest, ReadLeavesMissingFilesMissingUntilCreateMissing) {
    WriteFile("c.typ", Bytes(Boxes({"A"})));
    clsContainers cntnrs;
    clsEntities ents;
    Pair().Read("Root", cntnrs, ents);
    EXPECT_EQ(cntnrs.Count(), 1);
    EXPECT_EQ(ents.Count(), 1);
    EXPECT_EQ(Entries(), QStringList({"c.typ"}));
    Pair().CreateMissing();
    EXPECT_EQ(Held("c.typ"), Bytes(Boxes({"A"})));
    EXPECT_EQ(Held("e.typ"), QByteArray());

    const RecordFilePair unreachable(PathOf("c.typ"), PathOf("none/e.typ"));
    const std::optional<TarvexError> error = ErrorOf([&] { unreachable.CreateMissing(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->StringNumber(), str::LoadOpenFailed);
    EXPECT_EQ(error->Args().value(0), PathOf("none/e.typ"));
}

TEST_F(RecordFilePairTest, WriteReplacesBothFilesWithoutBackups) {
    WriteFile("c.typ", "old c");
    Pair().Write(Boxes({"New"}), Tree("n"));
    EXPECT_EQ(Held("c.typ"), Bytes(Boxes({"New"})));
    EXPECT_EQ(Held("e.typ"), Bytes(Tree("n")));
    EXPECT_EQ(Held("c.typ.bak"), "(none)");
    EXPECT_TRUE(Pair().Exists());
    Pair().Remove();
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(RecordFilePairTest, APairIsNotOlderThanAnotherWhenNoneOfItsFilesCameBeforeTheirs) {
    struct Case {
        const char* name;
        int recoveryC, recoveryE;  // seconds after a fixed moment; -1: the file is missing
        int recordC, recordE;
        bool exists, notOlder;
    };
    const Case cases[] = {
        {"written after both record files", 20, 21, 10, 11, true, true},
        {"written in the same instant", 10, 10, 10, 10, true, true},
        {"one of it before one record file", 20, 21, 10, 25, true, false},
        {"no record files", 20, 21, -1, -1, true, true},
        {"one record file", 20, 21, -1, 15, true, true},
        {"its containers file is missing", -1, 21, 10, 11, false, false},
    };
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    const RecordFilePair records = Pair();
    const RecordFilePair recovery = records.Recovery();
    const auto place = [&](const QString& path, int seconds) {
        QFile::remove(path);
        if (seconds < 0) {
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.setFileTime(base.addSecs(seconds), QFileDevice::FileModificationTime));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(recovery.CntnrsPath(), c.recoveryC);
        place(recovery.EntsPath(), c.recoveryE);
        place(records.CntnrsPath(), c.recordC);
        place(records.EntsPath(), c.recordE);
        EXPECT_EQ(recovery.Exists(), c.exists);
        EXPECT_EQ(recovery.IsNotOlderThan(records), c.notOlder);
    }
}

// Every record file is written as every output is: a link in its place is replaced, never
// written through, so that what it leads to keeps its contents; a link of the user's to a device
// is written into. A link's old contents are no backup of the pair: they stay where they are.
TEST_F(RecordFilePairTest, ALinkInARecordFilesPlaceIsReplacedAndNeverWrittenThrough) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("elsewhere"));
    const struct {
        const char* what;
        QString target;
        bool stays;  // the link is still there, written into
    } cases[] = {
        {"a link to a file of the user's", PathOf("elsewhere/e.typ"), false},
        {"a link that leads nowhere", PathOf("elsewhere/missing.typ"), false},
        {"a link to /dev/null", "/dev/null", true},
    };
    const QByteArray oldC = Bytes(Boxes({"Old"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : Entries()) {
            QFile::remove(PathOf(name));
        }
        WriteFile("c.typ", oldC);
        WriteFile("elsewhere/e.typ", "the user's own");
        ASSERT_TRUE(QFile::link(c.target, PathOf("e.typ")));
        Pair().Save(Boxes({"New"}), Tree("new.txt"));
        EXPECT_EQ(QFileInfo(PathOf("e.typ")).isSymLink(), c.stays);
        if (!c.stays) {
            EXPECT_EQ(Held("e.typ"), Bytes(Tree("new.txt")));
        }
        EXPECT_EQ(Held("elsewhere/e.typ"), "the user's own");
        EXPECT_EQ(Held("c.typ"), Bytes(Boxes({"New"})));
        EXPECT_EQ(Held("c.typ.bak"), oldC);
        EXPECT_EQ(Held("e.typ.bak"), "(none)");
    }
}

// A window must not wait for a reader that may never come: a FIFO that nobody reads fails the
// save at once, naming it, and the other file is left as it was.
TEST_F(RecordFilePairTest, AFifoThatNobodyReadsFailsTheSaveAtOnceAndChangesNothing) {
    WriteFile("c.typ", "old c");
    ASSERT_TRUE(MakeFifo(PathOf("e.typ")));
    std::future<std::optional<TarvexError>> save = std::async(std::launch::async, [this] {
        return ErrorOf([this] { Pair().Save(Boxes({"New"}), Tree("new.txt")); });
    });
    if (save.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Free it, so that the test fails rather than hangs.
        const int reader = open(QFile::encodeName(PathOf("e.typ")).constData(), O_RDONLY);
        save.wait();
        close(reader);
        FAIL() << "the save waited for a reader";
    }
    const std::optional<TarvexError> error = save.get();
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->StringNumber(), str::SaveFailed);
    EXPECT_EQ(error->Args().value(0), PathOf("e.typ"));
    EXPECT_EQ(Held("c.typ"), "old c");
    EXPECT_EQ(Entries(), QStringList({"c.typ"}));  // the FIFO is no entry of QDir's
    EXPECT_TRUE(QFileInfo::exists(PathOf("e.typ")) && !QFileInfo(PathOf("e.typ")).isFile());
}

// kill -9 between the renames of a save (the pair, then both backups) leaves old and new files
// side by side; Recover, as the window's start calls it, takes every rename back and removes the
// save's staging, and tells only when a file had changed.
TEST_F(RecordFilePairTest, ASaveCutShortIsTakenBackByRecover) {
    const QByteArray oldC = Bytes(Boxes({"Old"}));
    const QByteArray oldE = Bytes(Tree("old.txt"));
    for (int stop = 1; stop <= 4; ++stop) {
        SCOPED_TRACE(stop);
        WriteFile("c.typ", oldC);
        WriteFile("e.typ", oldE);
        WriteFile("c.typ.bak", "older c");
        WriteFile("e.typ.bak", "older e");
        const QStringList before = Entries();
        {
            StoppedWriter save(stop, [this] {
                Pair().Save(Boxes({"New"}), Tree("new.txt"));
                return true;
            });
            ASSERT_TRUE(save.Stopped());
            save.Kill();
        }
        EXPECT_NE(Entries(), before);  // the staging folder is there
        EXPECT_EQ(Held("c.typ") == oldC, stop == 1);
        const RecordFilePair::Recovered recovered = Pair().Recover();
        EXPECT_EQ(recovered.directories, stop > 1 ? QStringList({dir_.path()}) : QStringList());
        EXPECT_TRUE(recovered.kept.isEmpty());
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(Held("c.typ"), oldC);
        EXPECT_EQ(Held("e.typ"), oldE);
        EXPECT_EQ(Held("c.typ.bak"), "older c");
        EXPECT_EQ(Held("e.typ.bak"), "older e");
        // Nothing is left to put right.
        EXPECT_TRUE(Pair().Recover().directories.isEmpty());
    }
}

// The empty files that loading creates come both or neither, and a file that came meanwhile is
// never replaced.
TEST_F(RecordFilePairTest, CreateMissingMakesBothFilesOrNeither) {
    const RecordFilePair unreachable(PathOf("c.typ"), PathOf("none/e.typ"));
    const std::optional<TarvexError> error = ErrorOf([&] { unreachable.CreateMissing(); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->StringNumber(), str::LoadOpenFailed);
    EXPECT_EQ(error->Args().value(0), PathOf("none/e.typ"));
    EXPECT_TRUE(Entries().isEmpty());

    WriteFile("e.typ", "someone else's");
    Pair().CreateMissing();
    EXPECT_EQ(Held("c.typ"), QByteArray());
    EXPECT_EQ(Held("e.typ"), "someone else's");

    // A link that leads nowhere is not replaced by an empty file.
    ASSERT_TRUE(QFile::link(PathOf("nowhere"), PathOf("d.typ")));
    const std::optional<TarvexError> link =
        ErrorOf([&] { RecordFilePair(PathOf("c2.typ"), PathOf("d.typ")).CreateMissing(); });
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->StringNumber(), str::LoadOpenFailed);
    EXPECT_EQ(link->Args().value(0), PathOf("d.typ"));
    EXPECT_TRUE(QFileInfo(PathOf("d.typ")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(PathOf("c2.typ")));
}

}  // namespace
}  // namespace tarvex::test
