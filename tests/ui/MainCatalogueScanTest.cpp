#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "ui/EditingFixture.h"
#include "ui/RunProgressDialog.h"
#include "ui/ScanProgress.h"

namespace tarvex::test {
namespace {

constexpr int kElement = 0;
constexpr int kGroup = 1;

// The question before the scan, with the directory it names below it.
QString ScanQuestion(const QString& directory) {
    return "The process of tree building from the starting catalogue can take a few minutes. Do "
           "you want to continue?\n\nStarting catalogue: " +
           directory;
}

// One Add as the scan makes it; names relative to the program's directory.
struct ScanAdd {
    const char* name;
    int type;
    const char* size;
    const char* parent;  // empty: the root
};

// The start directory's tree on disk, made by each test in the program's directory, and a
// settings file naming it.
class MainCatalogueScan : public EditingFixture {
protected:
    void TearDown() override {
        ScanProgress::SetDelayOverride(std::nullopt);
        EditingFixture::TearDown();
    }

    // A path below the program's directory, absolute.
    QString Abs(const QString& relative) const { return dir_.path() + u'/' + relative; }

    void MakeFile(const QString& relative, int bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(Abs(relative)).path()));
        WriteFile(relative, QByteArray(bytes, 'x'));
    }
    void MakeDir(const QString& relative) { ASSERT_TRUE(QDir().mkpath(Abs(relative))); }
    void MakeLink(const QString& target, const QString& relative) {
        ASSERT_EQ(symlink(target.toUtf8().constData(), Abs(relative).toUtf8().constData()), 0);
    }
    void MakeFifo(const QString& relative) {
        ASSERT_EQ(mkfifo(Abs(relative).toUtf8().constData(), 0600), 0);
    }

    void SetStartDir(const QString& value) {
        WriteFile("Tarvex.ini", "[Main]\nStartDir=" + value.toUtf8() + "\n");
    }

    // The example tree: D holds a.txt (10 bytes) and the directories S, with b.txt
    // (5 bytes), and T, empty.
    void MakeExampleTree() {
        MakeFile("D/a.txt", 10);
        MakeFile("D/S/b.txt", 5);
        MakeDir("D/T");
    }

    // The entities in collection order, names relative to the program's directory.
    QStringList Ents() const {
        QStringList rows;
        for (const EntityPtr& e : State().Ents) {
            rows << Describe(e->EntityName()).replace(Abs(QString()), QString());
        }
        return rows;
    }

    QStringList ParentItems() const { return Items("C3").replaceInStrings(Abs(QString()), ""); }

    // What the element fields hold: name, size, type, whether the size is open, parent item.
    QString Fields() const {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(Text("T3").replace(Abs(QString()), QString()), Text("T4"))
            .arg(Index("C2"))
            .arg(Find<QLineEdit>("T4")->isEnabled() ? "open" : "shut")
            .arg(Index("C3"));
    }

    // The window right after a start-up without scan.
    void ExpectRootAlone() {
        EXPECT_EQ(Ents(), QStringList({"Root 0 clear 0 -"}));
        EXPECT_EQ(ParentItems(), QStringList({"Root"}));
        EXPECT_EQ(Fields(), "||0|open|0");
        EXPECT_EQ(Take().tree, QStringList({"Root"}));
        EXPECT_TRUE(State().ListsChanged);
    }
};

// The Adds of the example tree, in the order in which the scan must make them.
const ScanAdd kExampleAdds[] = {
    {"D/", kGroup, "0", ""},     {"D/a.txt", kElement, "10", "D/"},    {"D/S/", kGroup, "0", "D/"},
    {"D/T/", kGroup, "0", "D/"}, {"D/S/b.txt", kElement, "5", "D/S/"},
};

class MainCatalogueScanWritten : public MainCatalogueScan,
                                 public ::testing::WithParamInterface<const char*> {};

// The window after the scan is the window after the same Adds made one by one, each with its
// size recomputation, by filling the fields and running Add with Interactive cleared.
TEST_P(MainCatalogueScanWritten, GivesWhatTheAddsOfTheExampleTreeGiveInTheirOrder) {
    MakeExampleTree();
    SetStartDir(Abs(QString::fromLatin1(GetParam())));

    dialogs_.AnswerQuestion(false);
    Start();
    const size_t last = std::size(kExampleAdds) - 1;
    for (size_t i = 0; i <= last; ++i) {
        const ScanAdd& add = kExampleAdds[i];
        const QString parent = *add.parent ? Abs(QString::fromLatin1(add.parent)) : "Root";
        FillElementFields(Abs(QString::fromLatin1(add.name)), add.size, add.type, parent);
        // The last Add runs with Interactive set, so that it fills the tree as the start-up does.
        if (i == last) {
            Click("cmdElAdd");
        } else {
            main_->SetInteractive(false);
            ASSERT_TRUE(main_->AddElementFromFields(true));
            main_->SetInteractive(true);
        }
    }
    const WindowSnapshot byHand = Take();
    const QString fieldsByHand = Fields();
    main_.reset();

    dialogs_.AnswerQuestion(true);
    Start();
    EXPECT_EQ(dialogs_.Questions(),
              QStringList({ScanQuestion(Abs("D/")), ScanQuestion(Abs("D/"))}));
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(Take(), byHand);
    EXPECT_EQ(Fields(), fieldsByHand);
    EXPECT_EQ(Ents(), QStringList({
                          "Root 0 set 0 -",
                          "D/ 2 set 15 Root",
                          "D/a.txt 1 clear 10 D/",
                          "D/S/ 2 set 5 D/",
                          "D/T/ 2 clear 0 D/",
                          "D/S/b.txt 1 clear 5 D/S/",
                      }));
    // The last Add put b.txt under S, so S stays the chosen parent.
    EXPECT_EQ(ParentItems(), QStringList({"Root", "D/", "D/S/", "D/T/"}));
    EXPECT_EQ(Fields(), "D/S/b.txt|5|0|open|2");
    for (const char* field : {"T3", "T4"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(Find<QLineEdit>(field)->displayText(), Text(field));
    }
    EXPECT_TRUE(State().Interactive);
}

// A start directory written without the trailing "/" gets one.
INSTANTIATE_TEST_SUITE_P(StartDir, MainCatalogueScanWritten, ::testing::Values("D/", "D"),
                         [](const ::testing::TestParamInfo<const char*>& written) {
                             return QString::fromLatin1(written.param).endsWith('/')
                                        ? std::string("WithSlash")
                                        : std::string("WithoutSlash");
                         });

// The example tree with hidden entries, links of three kinds, a FIFO and a name that differs
// from another only in letter case.
class MainCatalogueScanOddEntries : public MainCatalogueScan {
protected:
    void SetUp() override {
        MainCatalogueScan::SetUp();
        MakeExampleTree();
        MakeFile("D/.hidden", 3);
        MakeFile("D/.git/config", 100);
        MakeFile("D/S/Deep/c", 7);
        MakeFile("D/Notes.txt", 4);
        MakeFile("D/notes.txt", 8);
        MakeLink(Abs("D/a.txt"), "D/link-to-a");
        MakeLink(Abs("D/S"), "D/link-to-S");
        MakeLink(Abs("D/missing"), "D/broken");
        MakeFifo("D/fifo");
    }

    void Scan(const QByteArray& moreSettings) {
        WriteFile("Tarvex.ini", "[Main]\nStartDir=" + Abs("D/").toUtf8() + "\n" + moreSettings);
        dialogs_.AnswerQuestion(true);
        Start();
    }

    // The name that differs from Notes.txt only in letter case is the one message.
    QStringList CaseMessage() const {
        return {
            "Entries left out of the tree, because they cannot be read or their names "
            "differ from others only in letter case: 1. The first of them: \"" +
            Abs("D/notes.txt") + "\""};
    }
};

// As rsync -a, tar and genisoimage -r store them: each link is an entry sized by its own length.
TEST_F(MainCatalogueScanOddEntries, KeepsHiddenFilesAndLinksAsTheyAreAndPassesOverTheRest) {
    Scan({});
    const auto length = [this](const char* target) { return Abs(target).toUtf8().size(); };
    const qsizetype links = length("D/missing") + length("D/S") + length("D/a.txt");
    EXPECT_EQ(Ents(), QStringList({
                          "Root 0 set 0 -",
                          QStringLiteral("D/ 2 set %1 Root").arg(39 - 10 + links),
                          "D/.hidden 1 clear 3 D/",
                          "D/Notes.txt 1 clear 4 D/",
                          "D/a.txt 1 clear 10 D/",
                          QStringLiteral("D/broken 1 clear %1 D/").arg(length("D/missing")),
                          QStringLiteral("D/link-to-S 1 clear %1 D/").arg(length("D/S")),
                          QStringLiteral("D/link-to-a 1 clear %1 D/").arg(length("D/a.txt")),
                          "D/S/ 2 set 12 D/",
                          "D/T/ 2 clear 0 D/",
                          "D/S/b.txt 1 clear 5 D/S/",
                          "D/S/Deep/ 2 set 7 D/S/",
                          "D/S/Deep/c 1 clear 7 D/S/Deep/",
                      }));
    EXPECT_EQ(ParentItems(), QStringList({"Root", "D/", "D/S/", "D/T/", "D/S/Deep/"}));
    EXPECT_EQ(Fields(), "D/S/Deep/c|7|0|open|4");
    EXPECT_EQ(MessageTexts(), CaseMessage());
}

// FollowLinks in the settings: a link to a file is sized by its target, other links are passed
// over, for copies made with rsync -L or tar -h.
TEST_F(MainCatalogueScanOddEntries, FollowLinksSizesALinkToAFileByItsTarget) {
    Scan("FollowLinks=1\n");
    EXPECT_EQ(Ents(), QStringList({
                          "Root 0 set 0 -",
                          "D/ 2 set 39 Root",
                          "D/.hidden 1 clear 3 D/",
                          "D/Notes.txt 1 clear 4 D/",
                          "D/a.txt 1 clear 10 D/",
                          "D/link-to-a 1 clear 10 D/",
                          "D/S/ 2 set 12 D/",
                          "D/T/ 2 clear 0 D/",
                          "D/S/b.txt 1 clear 5 D/S/",
                          "D/S/Deep/ 2 set 7 D/S/",
                          "D/S/Deep/c 1 clear 7 D/S/Deep/",
                      }));
    EXPECT_EQ(ParentItems(), QStringList({"Root", "D/", "D/S/", "D/T/", "D/S/Deep/"}));
    EXPECT_EQ(Fields(), "D/S/Deep/c|7|0|open|4");
    EXPECT_EQ(MessageTexts(), CaseMessage());
}

TEST_F(MainCatalogueScan, NamesOnlyTheFirstFewOfManyLeftOutEntries) {
    for (int i = 0; i < 7; ++i) {
        MakeFile(QStringLiteral("D/F%1").arg(i), 1);
        MakeFile(QStringLiteral("D/f%1").arg(i), 1);
    }
    SetStartDir(Abs("D"));
    dialogs_.AnswerQuestion(true);
    Start();
    EXPECT_EQ(State().Ents.Count(), 9);
    ASSERT_EQ(MessageTexts().size(), 1);
    QStringList firstFive;
    for (int i = 0; i < 5; ++i) {
        firstFive << '"' + Abs(QStringLiteral("D/f%1").arg(i)) + '"';
    }
    EXPECT_TRUE(
        MessageTexts()[0].endsWith(": 7. The first of them: " + firstFive.join(", ") + ", ..."))
        << MessageTexts()[0].toStdString();
}

TEST_F(MainCatalogueScan, AStartDirectoryThatIsNoDirectoryIsNamedAndNothingIsAsked) {
    MakeFile("plain", 1);
    for (const char* written : {"missing/", "missing", "plain", "plain/"}) {
        SCOPED_TRACE(written);
        main_.reset();
        const size_t before = MessageTexts().size();
        SetStartDir(Abs(written));
        Start();
        EXPECT_TRUE(dialogs_.Questions().isEmpty());
        ASSERT_EQ(MessageTexts().size(), before + 1);
        EXPECT_EQ(MessageTexts().back(), "The starting catalogue \"" + Abs(written) +
                                             "\" does not exist or is not a directory. No tree "
                                             "was built from it.");
        ExpectRootAlone();
    }
}

TEST_F(MainCatalogueScan, AnEmptyStartDirAsksNothing) {
    MakeExampleTree();
    SetStartDir("");
    Start();
    EXPECT_TRUE(dialogs_.Questions().isEmpty());
    EXPECT_TRUE(MessageTexts().isEmpty());
    ExpectRootAlone();
}

TEST_F(MainCatalogueScan, NoToTheQuestionScansNothing) {
    MakeExampleTree();
    SetStartDir(Abs("D/"));
    dialogs_.AnswerQuestion(false);
    Start();
    EXPECT_EQ(dialogs_.Questions(), QStringList({ScanQuestion(Abs("D/"))}));
    EXPECT_TRUE(MessageTexts().isEmpty());
    ExpectRootAlone();
}

TEST_F(MainCatalogueScan, TheQuestionNamesTheWholePathOfTheDirectoryItWouldScan) {
    MakeDir("D/S");
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const std::pair<QString, QString> cases[] = {
        {"D", Abs("D/")},
        {"./D/S/../", Abs("D/")},
        {Abs("D/S"), Abs("D/S/")},
        {"/", "/"},
    };
    for (const auto& [written, shown] : cases) {
        SCOPED_TRACE(written.toStdString());
        SetStartDir(written);
        dialogs_.AnswerQuestion(false);
        Start();
        EXPECT_EQ(dialogs_.Questions().back(), ScanQuestion(shown));
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(MessageTexts().isEmpty());
}

TEST_F(MainCatalogueScan, AnEmptyStartDirectoryGivesOneGroup) {
    MakeDir("D");
    SetStartDir(Abs("D/"));
    dialogs_.AnswerQuestion(true);
    Start();
    EXPECT_EQ(Ents(), QStringList({"Root 0 set 0 -", "D/ 2 clear 0 Root"}));
    EXPECT_EQ(ParentItems(), QStringList({"Root", "D/"}));
    EXPECT_EQ(Fields(), "D/|0|1|shut|1");
}

TEST_F(MainCatalogueScan, DirectoriesOfOneNameInTwoPlacesAreTwoGroups) {
    MakeFile("D/A/X/f", 1);
    MakeFile("D/B/X/g", 2);
    SetStartDir(Abs("D/"));
    dialogs_.AnswerQuestion(true);
    Start();
    EXPECT_EQ(Ents(), QStringList({
                          "Root 0 set 0 -",
                          "D/ 2 set 3 Root",
                          "D/A/ 2 set 1 D/",
                          "D/B/ 2 set 2 D/",
                          "D/A/X/ 2 set 1 D/A/",
                          "D/B/X/ 2 set 2 D/B/",
                          "D/A/X/f 1 clear 1 D/A/X/",
                          "D/B/X/g 1 clear 2 D/B/X/",
                      }));
    EXPECT_EQ(ParentItems(), QStringList({"Root", "D/", "D/A/", "D/B/", "D/A/X/", "D/B/X/"}));
    EXPECT_TRUE(MessageTexts().isEmpty());
}

// Clicks Cancel in the scan's progress box once the box is shown and `ready` holds. The scan
// handles events only while the box is shown, so that is when the timer fires.
class CancelClicker {
public:
    CancelClicker(const std::unique_ptr<Main>& window, std::function<bool()> ready)
        : window_(window), ready_(std::move(ready)) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Look(); });
        timer_.start();
    }

    const QString& SeenText() const { return seen_; }

private:
    void Look() {
        auto* box = window_ ? window_->findChild<RunProgressDialog*>() : nullptr;
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        seen_ = box->Text();
        if (ready_()) {
            timer_.stop();
            QTest::mouseClick(box->findChild<QPushButton*>("progressCancel"), Qt::LeftButton);
        }
    }

    const std::unique_ptr<Main>& window_;
    std::function<bool()> ready_;
    QTimer timer_;
    QString seen_;
};

struct CancelCase {
    const char* name;
    int files;
    bool whileAdding;  // wait until the first entries are in the tree
};

TEST_F(MainCatalogueScan, CancelLeavesTheRootAloneAndTheProgramGoesOn) {
    const CancelCase cases[] = {
        {"while listing", 600, false},
        {"while adding", 300, true},
    };
    ScanProgress::SetDelayOverride(std::chrono::milliseconds(0));
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        main_.reset();
        QDir(Abs("D")).removeRecursively();
        for (int i = 0; i < c.files; ++i) {
            MakeFile(QStringLiteral("D/S/f%1").arg(i), 1);
        }
        SetStartDir(Abs("D/"));
        dialogs_.AnswerQuestion(true);
        const bool whileAdding = c.whileAdding;
        CancelClicker clicker(
            main_, [this, whileAdding] { return !whileAdding || State().Ents.Count() > 1; });
        Start();
        EXPECT_TRUE(QRegularExpression("^Building the tree: [1-9][0-9]* entries found$")
                        .match(clicker.SeenText())
                        .hasMatch())
            << clicker.SeenText().toStdString();
        EXPECT_EQ(main_->findChild<RunProgressDialog*>(), nullptr);
        EXPECT_TRUE(MessageTexts().isEmpty());
        ExpectRootAlone();
        AddEntity("after", "1", kElement, "Root");
        EXPECT_EQ(Describe("after"), "after 1 clear 1 Root");
    }
}

}  // namespace
}  // namespace tarvex::test
