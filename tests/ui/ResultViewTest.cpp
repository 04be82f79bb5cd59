/*
 * Checks the view that shows a stored result as a tree, the delegate that draws its fill bars, and
 * the functions that shorten path names. The view tests work through the main window: they load
 * lists, compute a result with dialog answers given in advance, press F4 and turn the tree into
 * lines of text to compare. The delegate tests paint into an image and measure its pixels. The
 * path tests call their functions directly, on overviews or names made by hand.
 */
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "support/QStringPrinter.h"
#include "support/TreeBuilder.h"
#include "ui/EditingFixture.h"
#include "ui/EntryPaths.h"
#include "ui/FillBarDelegate.h"
#include "ui/ResultView.h"

namespace tarvex::test {
namespace {

// One line per row of the view, indented two blanks per level: the name, " | " and the size or
// fill text; a bar's fill in brackets, and "[open]" for an open row.
void AddRows(const QTreeWidgetItem* row, int depth, QStringList& lines) {
    QString line = QString(2 * depth, u' ') + row->text(0) + " | " + row->text(1);
    // Only a row with a bar carries this role. A fill of 0 is still a valid value and prints as
    // [0], so an empty container differs from a row without a bar.
    const QVariant fill = row->data(1, FillBarDelegate::kFillRole);
    if (fill.isValid()) {
        line += QStringLiteral(" [%1]").arg(fill.toDouble());
    }
    if (row->isExpanded()) {
        line += " [open]";
    }
    lines << line;
    // Children follow their parent at once, so the lines read from top to bottom like a fully
    // opened tree, even below a row that is closed.
    for (int i = 0; i < row->childCount(); ++i) {
        AddRows(row->child(i), depth + 1, lines);
    }
}

// The elements are placed one by one: 40 + 60 fill Box A exactly, 30 of 50 gives Box B a fill of
// 0.6, and d.txt with 200 is larger than either box.
const QStringList kMethod1 = {
    "Box A (100) | 100 (100 B) used, 0 (0 B) free [1] [open]",
    "  b.txt | 40 (40 B)",
    "  c.txt | 60 (60 B)",
    "Box B (50) | 30 (30 B) used, 20 (20 B) free [0.6] [open]",
    "  a.txt | 30 (30 B)",
    "Not sorted elements | 200 (200 B) [open]",
    "  d.txt | 200 (200 B)",
};

// Docs stays together here: 30 + 40 take 70 of Box A. The 60 of c.txt then fits neither the 30
// left there nor the 50 of Box B, so it joins d.txt among the unsorted, 260 in sum. Box B shows a
// placeholder row without a size, and the Docs row is closed.
const QStringList kMethod2 = {
    "Box A (100) | 70 (70 B) used, 30 (30 B) free [0.7] [open]",
    "  Docs | 70 (70 B)",
    "    a.txt | 30 (30 B)",
    "    b.txt | 40 (40 B)",
    "Box B (50) | 0 (0 B) used, 50 (50 B) free [0] [open]",
    "  Empty. | ",
    "Not sorted elements | 260 (260 B) [open]",
    "  c.txt | 60 (60 B)",
    "  d.txt | 200 (200 B)",
};

class ResultViewTest : public EditingFixture {
protected:
    // Runs Result on the lists with the sort method, the report going to result.txt.
    void RunResult(Qt::Key method) {
        // The method has to be chosen before the click, and so do the answers below, because the
        // dialogs come up while the click is being handled.
        QTest::keyClick(Find<QWidget>("TV1"), method, Qt::ControlModifier);
        dialogs_.AnswerQuestion(true);
        dialogs_.AnswerSaveFile(std::nullopt);
        ClickResult();
    }
    void PressF4() { QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_F4); }
    // Looks the view up afresh on each call and gives null while there is none, which some tests
    // check for.
    ResultView* View() const { return main_->findChild<ResultView*>(); }
    QStringList Rows() const {
        QStringList lines;
        // The view must exist by now; callers press F4 or compute a result in an open view first.
        const auto* tree = View()->findChild<QTreeWidget*>("resultTree");
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            AddRows(tree->topLevelItem(i), 0, lines);
        }
        return lines;
    }
    void ClickInView(const char* button) {
        QTest::mouseClick(View()->findChild<QPushButton*>(button), Qt::LeftButton);
    }
};

TEST_F(ResultViewTest, F4ShowsTheStoredResultOfTheWorkedExampleBesideTheWindow) {
    const std::pair<Qt::Key, QStringList> cases[] = {{Qt::Key_1, kMethod1}, {Qt::Key_2, kMethod2}};
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    // In the second round the view from the first is still open, so F4 has to bring it up to date.
    for (const auto& [method, rows] : cases) {
        SCOPED_TRACE(static_cast<int>(method));
        RunResult(method);
        PressF4();
        ASSERT_NE(View(), nullptr);
        EXPECT_TRUE(View()->isVisible());
        EXPECT_FALSE(View()->isModal());
        EXPECT_EQ(View()->windowTitle(), "Result");
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(View()->findChild<QLabel*>("reportPath")->text(),
                  "Report: " + Path("result.txt"));
        // The window goes on taking commands while the view is open.
        EXPECT_TRUE(main_->isEnabled());
        // Ctrl+M goes to the main window's tree, and the message it causes shows that the window
        // still handles keys.
        QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_M, Qt::ControlModifier);
        EXPECT_TRUE(dialogs_.Messages().back().text.startsWith("Sort method - "));
    }
    // Two rounds of F4 must share one view; a second one would be counted here.
    EXPECT_EQ(main_->findChildren<ResultView*>().size(), 1);
}

// A scanned photo tree on two discs: the rows name paths below the scanned folder, where the
// folders that tell the placements apart come first, and below a placed folder what lies below
// it. The label above the list names the folder; each row's tooltip is the full name.
TEST_F(ResultViewTest, EntriesAreShownByTheirPathsBelowTheFolderThatHoldsThemAll) {
    const QString top = QStringLiteral("/data/photos/");
    const QString winter = top + QStringLiteral("2019/winter/");
    const QString summer = top + QStringLiteral("2019/summer/");
    clsContainers discs;
    discs.Add("Disc 1", 100);
    discs.Add("Disc 2", 60);
    StartWith(discs, TreeBuilder()
                         .Group(top)
                         .Group(top + QStringLiteral("2019/"), top)
                         .Group(winter, top + QStringLiteral("2019/"))
                         .Element(winter + QStringLiteral("IMG_20190001.jpg"), 50, winter)
                         .Element(winter + QStringLiteral("IMG_20190002.jpg"), 45, winter)
                         .Group(summer, top + QStringLiteral("2019/"))
                         .Element(summer + QStringLiteral("IMG_20190001.jpg"), 55, summer)
                         .Element(top + QStringLiteral("panorama.tif"), 500, top)
                         .Build());
    PressF4();
    // 55 for the summer folder and 45 for one winter picture fill Disc 1. The other winter picture
    // takes 50 of the 60 on Disc 2, which prints as 0.833333, and the 500 of the panorama fits
    // neither disc. As the panorama lies directly in /data/photos/, the common folder can be no
    // deeper than that.
    EXPECT_EQ(Rows(), QStringList({
                          "Disc 1 (100) | 100 (100 B) used, 0 (0 B) free [1] [open]",
                          "  2019/winter/IMG_20190002.jpg | 45 (45 B)",
                          "  2019/summer/ | 55 (55 B)",
                          "    IMG_20190001.jpg | 55 (55 B)",
                          "Disc 2 (60) | 50 (50 B) used, 10 (10 B) free [0.833333] [open]",
                          "  2019/winter/IMG_20190001.jpg | 50 (50 B)",
                          "Not sorted elements | 500 (500 B) [open]",
                          "  panorama.tif | 500 (500 B)",
                      }));
    const auto* label = View()->findChild<QLabel*>("commonFolder");
    // Asks whether the label would show whenever the view does, so a label hidden on its own
    // account is told apart from a hidden view.
    EXPECT_TRUE(label->isVisibleTo(View()));
    EXPECT_EQ(label->text(), "Paths below /data/photos/");
    const auto* tree = View()->findChild<QTreeWidget*>("resultTree");
    // A path too long for its column loses its beginning, which keeps the file name readable.
    EXPECT_EQ(tree->textElideMode(), Qt::ElideLeft);
    const QTreeWidgetItem* disc1 = tree->topLevelItem(0);
    EXPECT_EQ(disc1->child(0)->toolTip(0), winter + QStringLiteral("IMG_20190002.jpg"));
    EXPECT_EQ(disc1->child(1)->toolTip(0), summer);
    EXPECT_EQ(disc1->child(1)->child(0)->toolTip(0), summer + QStringLiteral("IMG_20190001.jpg"));

    // Names that are no paths keep the label away.
    LoadLists(ExampleContainers(), ExampleTree());
    // F4 is not pressed again: the view is still open and takes the new result by itself. The
    // label pointer from above stays in use, so the view must keep the same label object.
    RunResult(Qt::Key_1);
    EXPECT_EQ(Rows(), kMethod1);
    EXPECT_FALSE(label->isVisibleTo(View()));
}

TEST_F(ResultViewTest, TheViewShowsTheStoredResultWhateverTheListsBecomeAfterIt) {
    StartWith(ExampleContainers(), ExampleTree());
    PressF4();
    ASSERT_EQ(Rows(), kMethod1);
    // One element goes and one container comes, without a new Result in between.
    ClickNode("d.txt");
    Click("cmdElDelete");
    Type("T1", "Box C");
    Type("T2", "10");
    Click("cmdAdd");
    // Makes sure the edits did register, as otherwise equal rows would prove nothing.
    ASSERT_TRUE(State().ListsChanged);
    // Opening the view again gives it a chance to read the present lists; it must still show the
    // rows of the old result.
    View()->close();
    PressF4();
    EXPECT_EQ(Rows(), kMethod1);
}

TEST_F(ResultViewTest, ANewResultShowsInTheOpenView) {
    StartWith(ExampleContainers(), ExampleTree());
    PressF4();
    ASSERT_EQ(Rows(), kMethod1);
    // The view stays open and F4 is not pressed, so the new rows can only come from the view being
    // refreshed by Result.
    RunResult(Qt::Key_2);
    EXPECT_TRUE(View()->isVisible());
    EXPECT_EQ(Rows(), kMethod2);
}

TEST_F(ResultViewTest, F4BeforeAnyResultSaysThereIsNone) {
    Start();
    // The lists are there, so the missing result is the one reason for the message.
    LoadLists(ExampleContainers(), ExampleTree());
    PressF4();
    EXPECT_EQ(MessageTexts(), QStringList({"There is no result yet. Result computes one."}));
    // A refused F4 must not leave even a hidden view behind.
    EXPECT_EQ(View(), nullptr);
}

TEST_F(ResultViewTest, WhenTheDesktopCannotOpenTheReportTheMessageNamesItAndOffersTheView) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        Start();
        LoadLists(ExampleContainers(), ExampleTree());
        dialogs_.FailOpening(true);
        // The answers are used in order: this one for the question Result asks even when the
        // report opens, the last one for the offer to show the view.
        dialogs_.AnswerQuestion(true);
        dialogs_.AnswerSaveFile(std::nullopt);
        dialogs_.AnswerQuestion(yes);
        ClickResult();
        EXPECT_EQ(dialogs_.Questions().back(),
                  "The report was written to " + Path("result.txt") +
                      ", but the desktop did not open it. Show the result in the window?");
        // The attempt is recorded although it failed, and it went to the report's own path.
        EXPECT_EQ(dialogs_.Opened().back(), Path("result.txt"));
        EXPECT_EQ(View() != nullptr && View()->isVisible(), yes);
        // The result counts as computed even though the desktop did not open its report.
        EXPECT_FALSE(State().ListsChanged);
        // Removes the window together with its view, so that the next round, which answers no,
        // does not find the view of this one.
        main_.reset();
    }
    // A desktop that opens the report asks nothing more.
    dialogs_.FailOpening(false);
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    // The earlier rounds' questions are still in the list, so the count is taken from here; one
    // more is the question before the report.
    const qsizetype questions = dialogs_.Questions().size();
    dialogs_.AnswerQuestion(true);
    dialogs_.AnswerSaveFile(std::nullopt);
    ClickResult();
    EXPECT_EQ(dialogs_.Questions().size(), questions + 1);
    EXPECT_EQ(View(), nullptr);
}

TEST_F(ResultViewTest, ItsButtonsOpenTheReportAndTheFolderThatHoldsIt) {
    StartWith(ExampleContainers(), ExampleTree());
    PressF4();
    ClickInView("openReport");
    EXPECT_EQ(dialogs_.Opened().back(), Path("result.txt"));
    ClickInView("openFolder");
    EXPECT_EQ(dialogs_.Opened().back(), dir_.path());
    // Openings that work give no message, so the two texts compared below come from the failures
    // alone, in the order of the clicks.
    EXPECT_TRUE(MessageTexts().isEmpty());

    dialogs_.FailOpening(true);
    ClickInView("openReport");
    ClickInView("openFolder");
    EXPECT_EQ(MessageTexts(), QStringList({"The desktop did not open " + Path("result.txt") + ".",
                                           "The desktop did not open " + dir_.path() + "."}));
    ClickInView("close");
    // The closed view can still be found under the window: it is hidden, not deleted.
    EXPECT_FALSE(View()->isVisible());
    EXPECT_TRUE(main_->isVisible());
}

TEST_F(ResultViewTest, EscClosesTheViewAloneAndClosingTheWindowClosesTheViewToo) {
    StartWith(ExampleContainers(), ExampleTree());
    PressF4();
    // The key goes to the tree inside the view, which must let it through for the view to close.
    QTest::keyClick(View()->findChild<QTreeWidget*>("resultTree"), Qt::Key_Escape);
    EXPECT_FALSE(View()->isVisible());
    EXPECT_TRUE(main_->isVisible());
    // The view has to be open again, or closing the main window would have nothing to show.
    PressF4();
    ASSERT_TRUE(View()->isVisible());
    main_->close();
    EXPECT_FALSE(View()->isVisible());
}

// The share of the middle row of a drawn bar that has the colour of its filled part.
double FilledShare(double fill) {
    QStandardItemModel model;
    auto* item = new QStandardItem("text");
    // The bar's length comes from this role; the item's text says nothing about the fill.
    item->setData(fill, FillBarDelegate::kFillRole);
    model.appendRow(item);
    QTreeView view;
    view.setModel(&model);
    const FillBarDelegate delegate;
    QImage image(400, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = image.rect();
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    const QColor filled = view.palette().color(QPalette::Highlight);
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, image.height() / 2);
        // A hue within 20 degrees also takes in shades that a style may blend into the bar. The
        // saturation test keeps out white and grey, whose hue is -1 and would pass as close to a
        // red highlight.
        if (std::abs(c.hue() - filled.hue()) <= 20 && c.saturation() > 60) {
            ++count;
        }
    }
    return static_cast<double>(count) / image.width();
}

TEST(FillBarDelegate, DrawsABarFilledAsFarAsItsItemIsFull) {
    for (const double fill : {0.0, 0.25, 0.6, 1.0}) {
        SCOPED_TRACE(fill);
        // 0.08 of the 400 columns is 32, which leaves room for the bar's frame and for letters
        // that cross the middle row and hide the fill.
        EXPECT_NEAR(FilledShare(fill), fill, 0.08);
    }
}

// Where the text of a bar drawn at its own size hint lies: the columns and rows of its dark
// pixels, on a bar with nothing filled.
struct TextBox {
    // -1 in a field means that no dark pixel was found.
    int left = -1, right = -1, top = -1, bottom = -1;
};

TextBox DrawnText(const QString& text, QSize* hint) {
    QStandardItemModel model;
    auto* item = new QStandardItem(text);
    // An empty bar keeps the highlight colour out of the image, where it could pass for dark text.
    item->setData(0.0, FillBarDelegate::kFillRole);
    model.appendRow(item);
    QTreeView view;
    view.setModel(&model);
    const FillBarDelegate delegate;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    *hint = delegate.sizeHint(option, model.index(0, 0));
    // The image is exactly as large as the hint, so text that needs more room is cut off and
    // measures too narrow.
    QImage image(*hint, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painter comes from the row's other column, whose name a container's row shows bold.
    QFont bold = option.font;
    // Bold letters usually run wider, so a delegate that drew with the painter's font instead of
    // the option's could outgrow its own hint.
    bold.setBold(true);
    painter.setFont(bold);
    option.rect = image.rect();
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    // Inside the frame that the style draws around the bar.
    TextBox box;
    constexpr int kFrame = 3;
    for (int y = kFrame; y < image.height() - kFrame; ++y) {
        for (int x = kFrame; x < image.width() - kFrame; ++x) {
            if (image.pixelColor(x, y).lightness() < 90) {
                // The minimum needs a first value, since -1 would win against each column; the
                // maximum below can start from -1.
                box.left = box.left < 0 ? x : std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = box.top < 0 ? y : std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// A bar as wide as its column is made for it shows its whole text on one line, with room on
// both sides, however long the numbers are: nothing of "free" is cut off or wrapped away.
TEST(FillBarDelegate, ABarAtItsSizeHintShowsItsWholeTextOnOneLine) {
    const QFontMetrics metrics(QApplication::font());
    for (const char* text :
         {"30 (30 B) used, 20 (20 B) free", "4404019200 (4.10 GiB) used, 296353792 (283 MiB) free",
          "50050629632 (46.6 GiB) used, 9007199254740991 (8.00 PiB) free"}) {
        SCOPED_TRACE(text);
        QSize hint;
        const TextBox box = DrawnText(QString::fromLatin1(text), &hint);
        ASSERT_GE(box.left, 0) << "no text drawn";
        // The ink is slightly narrower than the text's advance, because of the blank edges of the
        // outer letters and faint pixels that do not count as dark; 2 pixels allow for that. Text
        // that was shortened would miss by far more.
        EXPECT_GE(box.right - box.left + 1, metrics.horizontalAdvance(text) - 2);
        // Leftmost ink at column 5 or later leaves columns 0 to 4 blank; ink up to width - 6
        // leaves five blank on the right as well.
        EXPECT_GE(box.left, 5);
        EXPECT_LE(box.right, hint.width() - 6);
        // Text wrapped onto a second line would be taller than one line of the font.
        EXPECT_LE(box.bottom - box.top + 1, metrics.height());
    }
}

// Puts the placed names into a single container and the others among the unsorted, so that a case
// can show that both count. Even a name such as "photos/2019/" goes in as an element, which leaves
// its final slash as the sign of a folder. The sizes are alike throughout, as the cases differ in
// names alone.
ResultOverview OverviewOf(const QStringList& placed, const QStringList& unsorted) {
    ResultOverview overview;
    overview.containers.push_back({"Disc", 1, 1, 0, {}});
    for (const QString& name : placed) {
        overview.containers.back().entries.push_back({name, kElementType, 1, -1});
    }
    for (const QString& name : unsorted) {
        overview.unsorted.push_back({name, kElementType, 1, -1});
    }
    return overview;
}

TEST(EntryPaths, TheCommonFolderIsTheLongestThatHoldsEveryEntry) {
    // The common start is cut back to a whole folder: "P/2023 Rome/a" and "P/2023 Iceland/b" share
    // "P/2023 " but give "P/". A folder placed whole does not count as its own holder, so
    // "photos/2019/" beside "photos/2020/a.jpg" gives "photos/". A lone "/" gives the empty
    // string, and so does one name without a slash among the entries.
    const struct {
        const char* what;
        QStringList placed, unsorted;
        const char* folder;
    } cases[] = {
        {"a scanned folder",
         {"photos/2019/winter/a.jpg", "photos/2019/summer/b.jpg"},
         {"photos/2020/c.jpg"},
         "photos/"},
        {"a folder placed whole", {"photos/2019/", "photos/2020/a.jpg"}, {}, "photos/"},
        {"all in one folder deep down", {"/d/p/2019/a.jpg", "/d/p/2019/b.jpg"}, {}, "/d/p/2019/"},
        {"one entry alone", {"/d/p/a.jpg"}, {}, "/d/p/"},
        {"a common start inside a name", {"P/2023 Rome/a", "P/2023 Iceland/b"}, {}, "P/"},
        {"only the root of the file system", {"/home/a", "/srv/b"}, {}, ""},
        {"names that are no paths", {"Docs", "a.txt"}, {"d.txt"}, ""},
        {"one name that is no path", {"photos/a.jpg", "b.jpg"}, {}, ""},
        {"nothing at all", {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EntryPaths::CommonFolder(OverviewOf(c.placed, c.unsorted)), c.folder);
    }
}

TEST(EntryPaths, BelowGivesThePathBelowTheFolderOrTheWholeName) {
    // A name equal to the folder would leave nothing to show, so "photos/" stays whole, as does a
    // name outside the folder. With an empty folder there is nothing to take off.
    const struct {
        const char* name;
        const char* folder;
        const char* shown;
    } cases[] = {
        {"photos/2019/a.jpg", "photos/", "2019/a.jpg"},
        {"photos/2019/", "photos/", "2019/"},
        {"photos/", "photos/", "photos/"},
        {"music/a.mp3", "photos/", "music/a.mp3"},
        {"a.txt", "", "a.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EntryPaths::Below(c.name, c.folder), c.shown);
    }
}

}  // namespace
}  // namespace tarvex::test
