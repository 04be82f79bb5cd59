/*
 * Checks the main window as it stands right after its start: captions, lists, root entity and
 * state, then layout, size and focus order, and last the pictures of ImageList. Two tables carry
 * most of the work. kCaptions is read through Caption() by both caption tests, once for the
 * defaults and once for a language file, and kLayout is compared with the live controls through
 * IsKind() and their geometry. Files that a test needs are written into the fixture's directory
 * before Start(), because the settings take effect while the window starts.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include "support/BlockingCall.h"
#include "ui/ImageList.h"
#include "ui/MainFixture.h"

namespace tarvex::test {
namespace {

using MainStartup = MainFixture;

// Reads the title of a group box or the text of a push button, so that one table can cover both.
// For another kind of control the test is marked as failed but goes on with the next row. The
// control must not be null, since its name is read for the message.
QString Caption(QWidget* control) {
    if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        return frame->title();
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        return button->text();
    }
    ADD_FAILURE() << control->objectName().toStdString() << " has no caption";
    return {};
}

// The blanks at both ends of a group box title belong to the caption and are compared too.
struct CaptionCase {
    const char* control;
    const char* byDefault;
    const char* fromLanguageFile;  // null: the language file leaves it at the default
};

// The language file of CaptionsComeFromTheLanguageFile translates a few of them.
const CaptionCase kCaptions[] = {
    {"frmCntnrs", " Containers ", " Behaelter "},
    {"frmName", " Name ", nullptr},
    {"frmCapacity", " Capacity ", " Kapazitaet "},
    {"frmCntnrsList", " List of containers ", nullptr},
    {"cmdAdd", "Add", "Neu"},
    {"cmdEdit", "Edit", nullptr},
    {"cmdDelete", "Delete", nullptr},
    {"frmElmnts", " Elements ", nullptr},
    {"frmElName", " Name ", nullptr},
    {"frmElSize", " Size ", nullptr},
    {"frmElType", " Type ", nullptr},
    {"frmElParent", " Parent ", nullptr},
    {"cmdElAdd", "Add", nullptr},
    {"cmdElEdit", "Edit", nullptr},
    {"cmdElDelete", "Delete", "Weg"},
    {"frmAdmin", " Administration ", nullptr},
    {"cmdSave", "Save [F2]", "Sichern [F2]"},
    {"cmdLoad", "Load [F3]", nullptr},
    {"cmdResult", "Result", "Ergebnis"},
};

TEST_F(MainStartup, CaptionsTypesAndRootComeFromTheDefaultsWithoutSettings) {
    Start();
    EXPECT_EQ(main_->windowTitle(), "Tarvex");
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(Caption(Find<QWidget>(c.control)), QString::fromLatin1(c.byDefault));
    }
    // The position in this list is the type number used throughout the tests, 0 for an element and
    // 1 for a group. With 0 chosen at the start, the size field T4 has to be open.
    EXPECT_EQ(Items("C2"), QStringList({"Element", "Group"}));
    EXPECT_EQ(Find<QComboBox>("C2")->currentIndex(), 0);
    EXPECT_TRUE(Find<QLineEdit>("T4")->isEnabled());
    EXPECT_EQ(Items("C3"), QStringList({"Root"}));
    EXPECT_EQ(Find<QComboBox>("C3")->currentIndex(), 0);
    EXPECT_EQ(Find<QComboBox>("C1")->count(), 0);

    auto* tree = Find<QTreeWidget>("TV1");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Root");
    EXPECT_EQ(tree->topLevelItem(0)->data(0, Main::kNodeKeyRole).toString(), "Root");
    EXPECT_FALSE(tree->topLevelItem(0)->icon(0).isNull());
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));

    ASSERT_EQ(State().Ents.Count(), 1);
    // Item() counts from 1, so this is the first and, by the count above, the only entity.
    const clsEntity& root = *State().Ents.Item(1);
    EXPECT_EQ(root.EntityName(), "Root");
    EXPECT_EQ(root.EntityType(), kRootType);
    EXPECT_FALSE(root.HasChildren());
    EXPECT_EQ(root.ParEnt(), nullptr);
    EXPECT_TRUE(State().Ents.ContainsKey("Root"));
    EXPECT_TRUE(State().Cntnrs.IsEmpty());
    EXPECT_TRUE(State().Result.Unsorted.IsEmpty());
    EXPECT_EQ(State().SortMethod, SortMethod::LeastFree);
    // The lists count as changed from the start, before anything has been entered.
    EXPECT_TRUE(State().ListsChanged);
    EXPECT_TRUE(State().Interactive);
    EXPECT_TRUE(State().LngFileName.isEmpty());
    EXPECT_TRUE(State().CntrsFileName.isEmpty());
    EXPECT_TRUE(State().EntsFileName.isEmpty());
}

TEST_F(MainStartup, CaptionsComeFromTheLanguageFile) {
    // The path variable is spelled in two ways to check that its letter case does not matter; both
    // have to become the fixture's directory. The empty EntsFileName must stay empty and not turn
    // into a path.
    WriteFile("Tarvex.ini",
              "[Language]\nLngFileName=%TarvexPath%/lang/German.lng\n"
              "[Files]\nCntnrsFileName=%tarvexpath%/c.typ\nEntsFileName=\n");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("lang"));
    // The quotes keep the blanks at the ends of S1 and S3. S17 holds the word alone and the key is
    // added to it, so Sichern becomes "Sichern [F2]". S18 is empty and S2 is absent, and in both
    // cases the default caption stays, for S18 "Load [F3]".
    WriteFile("lang/German.lng",
              "[Strings]\nS1=\" Behaelter \"\nS3=\" Kapazitaet \"\nS5=Neu\nS15=Weg\nS17=Sichern\n"
              "S18=\nS19=Ergebnis\nS20=Datei\nS21=Ordner\nS22=Wurzel\n");
    Start();
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(Caption(Find<QWidget>(c.control)),
                  QString::fromLatin1(c.fromLanguageFile ? c.fromLanguageFile : c.byDefault));
    }
    EXPECT_EQ(Items("C2"), QStringList({"Datei", "Ordner"}));
    EXPECT_EQ(Items("C3"), QStringList({"Wurzel"}));
    EXPECT_EQ(Find<QTreeWidget>("TV1")->topLevelItem(0)->text(0), "Wurzel");
    // The translated word becomes the name of the root entity itself, not just the label of its
    // node.
    EXPECT_EQ(State().Ents.Item(1)->EntityName(), "Wurzel");
    EXPECT_EQ(State().LngFileName, Path("lang/German.lng"));
    EXPECT_EQ(State().CntrsFileName, Path("c.typ"));
    EXPECT_TRUE(State().EntsFileName.isEmpty());
}

// A settings or language file that is a FIFO would keep the window from ever appearing: it is
// taken as missing, and the window starts with the defaults.
TEST_F(MainStartup, ASettingsOrLanguageFileThatIsAFifoIsTakenAsMissing) {
    for (const char* fifo : {"Tarvex.ini", "German.lng"}) {
        SCOPED_TRACE(fifo);
        // The pass before has left a FIFO behind. It has to go before WriteFile() uses the same
        // name, since opening a FIFO for writing waits for a reader.
        QFile::remove(Path("Tarvex.ini"));
        QFile::remove(Path("German.lng"));
        // The language file is reached through the settings, so the second pass needs a regular
        // Tarvex.ini that names it.
        if (QString(fifo) == "German.lng") {
            WriteFile("Tarvex.ini", "[Language]\nLngFileName=German.lng\n");
        }
        ASSERT_TRUE(MakeFifo(Path(fifo)));
        {
            // The watchdog has to be in place before the window starts, and the inner scope ends
            // it before the remaining checks. If it has not fired, the start got past the FIFO by
            // itself.
            const FifoWatchdog watchdog(Path(fifo));
            main_.reset();
            Start();
            EXPECT_FALSE(watchdog.Fired());
        }
        EXPECT_TRUE(main_->isVisible());
        EXPECT_EQ(Caption(Find<QWidget>("cmdSave")), "Save [F2]");
        EXPECT_EQ(State().Ents.Item(1)->EntityName(), "Root");
    }
}

enum class Kind { Tree, Frame, TextBox, List, Button };

// Left and top count from the parent control, as QWidget::geometry() does: T1 at 60, 240 is a
// place inside frmName, not in the window. The values are multiples of 15, so turning them into
// pixels leaves no remainder.
struct Place {
    const char* control;
    Kind kind;
    const char* parent;
    int left, top, width, height;  // twips
};

// TV1 as it is before the resize rule gives it the height of the window.
const Place kLayout[] = {
    {"TV1", Kind::Tree, "Main", 0, 0, 2715, 6435},
    {"frmCntnrs", Kind::Frame, "Main", 2760, 0, 4815, 2835},
    {"frmName", Kind::Frame, "frmCntnrs", 60, 180, 4695, 675},
    {"T1", Kind::TextBox, "frmName", 60, 240, 4515, 315},
    {"frmCapacity", Kind::Frame, "frmCntnrs", 60, 900, 4695, 675},
    {"T2", Kind::TextBox, "frmCapacity", 60, 240, 4515, 315},
    {"frmCntnrsList", Kind::Frame, "frmCntnrs", 60, 1620, 4695, 675},
    {"C1", Kind::List, "frmCntnrsList", 60, 240, 4515, 315},
    {"cmdAdd", Kind::Button, "frmCntnrs", 120, 2400, 1455, 315},
    {"cmdEdit", Kind::Button, "frmCntnrs", 1680, 2400, 1455, 315},
    {"cmdDelete", Kind::Button, "frmCntnrs", 3240, 2400, 1455, 315},
    {"frmElmnts", Kind::Frame, "Main", 2760, 2880, 4815, 3555},
    {"frmElName", Kind::Frame, "frmElmnts", 60, 180, 4695, 675},
    {"T3", Kind::TextBox, "frmElName", 60, 240, 4515, 315},
    {"frmElSize", Kind::Frame, "frmElmnts", 60, 900, 4695, 675},
    {"T4", Kind::TextBox, "frmElSize", 60, 240, 4515, 315},
    {"frmElType", Kind::Frame, "frmElmnts", 60, 1620, 4695, 675},
    {"C2", Kind::List, "frmElType", 60, 240, 4515, 315},
    {"frmElParent", Kind::Frame, "frmElmnts", 60, 2340, 4695, 675},
    {"C3", Kind::List, "frmElParent", 60, 240, 4515, 315},
    {"cmdElAdd", Kind::Button, "frmElmnts", 120, 3120, 1455, 315},
    {"cmdElEdit", Kind::Button, "frmElmnts", 1680, 3120, 1455, 315},
    {"cmdElDelete", Kind::Button, "frmElmnts", 3240, 3120, 1455, 315},
    {"frmAdmin", Kind::Frame, "Main", 2760, 6480, 4815, 675},
    {"cmdSave", Kind::Button, "frmAdmin", 120, 240, 1455, 315},
    {"cmdLoad", Kind::Button, "frmAdmin", 1680, 240, 1455, 315},
    {"cmdResult", Kind::Button, "frmAdmin", 3240, 240, 1455, 315},
};

// qobject_cast gives null for a null pointer as well as for another class, so a null control is of
// no kind. A List must also not be editable, because an editable combo box accepts text that is
// not among its entries. The last return is reached only by a value outside the enumeration.
bool IsKind(const QWidget* control, Kind kind) {
    switch (kind) {
        case Kind::Tree:
            return qobject_cast<const QTreeWidget*>(control) != nullptr;
        case Kind::Frame:
            return qobject_cast<const QGroupBox*>(control) != nullptr;
        case Kind::TextBox:
            return qobject_cast<const QLineEdit*>(control) != nullptr;
        case Kind::List: {
            const auto* list = qobject_cast<const QComboBox*>(control);
            return list != nullptr && !list->isEditable();
        }
        case Kind::Button:
            return qobject_cast<const QPushButton*>(control) != nullptr;
    }
    return false;
}

TEST_F(MainStartup, EveryControlHasItsKindParentAndPlaceInTwips) {
    // The window is built and loaded directly instead of through Start(), so that the geometry is
    // read before the resize rule changes TV1. At 15 twips to the pixel its 2715 by 6435 become
    // 181 by 429.
    main_ = std::make_unique<Main>(dialogs_);
    main_->Load();
    for (const Place& p : kLayout) {
        SCOPED_TRACE(p.control);
        QWidget* control = Find<QWidget>(p.control);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(IsKind(control, p.kind));
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(p.parent));
        EXPECT_EQ(control->geometry(), QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15));
    }
}

TEST_F(MainStartup, ClientAreaIs7620By7170TwipsCentredOnTheScreen) {
    Start();
    // This makes 508 by 478 pixels; size() does not count the window frame.
    EXPECT_EQ(main_->size(), QSize(7620 / 15, 7170 / 15));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center() is a whole pixel, so an even width or height can put it off by one.
    EXPECT_LE((main_->geometry().center() - screen.center()).manhattanLength(), 1);
}

TEST_F(MainStartup, FocusMovesThroughTheControlsInTableOrder) {
    Start();
    // These are the rows of kLayout without the frames, in the same order.
    const QStringList expected = {"TV1",     "T1",        "T2",        "C1",          "cmdAdd",
                                  "cmdEdit", "cmdDelete", "T3",        "T4",          "C2",
                                  "C3",      "cmdElAdd",  "cmdElEdit", "cmdElDelete", "cmdSave",
                                  "cmdLoad", "cmdResult"};
    QStringList order;
    QWidget* w = Find<QWidget>("TV1");
    // The focus chain is a ring that also runs through widgets not named above, such as the
    // frames, and those are passed over. The condition comes last because the walk begins on TV1
    // and would otherwise end before its first step.
    do {
        if (expected.contains(w->objectName()) && !order.contains(w->objectName())) {
            order << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != Find<QWidget>("TV1"));
    EXPECT_EQ(order, expected);
}

TEST(ImageList, HoldsThreeSixteenPixelPicturesUnderTheirKeys) {
    const ImageList images;
    for (const QString& key : {ImageList::kRoot, ImageList::kGroup, ImageList::kElement}) {
        SCOPED_TRACE(key.toStdString());
        const QIcon icon = images.Image(key);
        ASSERT_FALSE(icon.isNull());
        // QIcon::pixmap() may return less than the size asked for but does not scale up, so a full
        // 16 by 16 shows that the picture is not smaller than that.
        EXPECT_EQ(icon.pixmap(16, 16).size(), QSize(16, 16));
    }
    EXPECT_TRUE(images.Image("Folder").isNull());
}

}  // namespace
}  // namespace tarvex::test
