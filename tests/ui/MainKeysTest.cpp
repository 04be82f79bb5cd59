/*
 * Sends keys to single controls and checks how the window as a whole reacts: the sort method, the
 * message boxes and whether it stays open. Boxes are not shown but recorded by dialogs_, so a test
 * counts them before and after a key. The tests cover which modifiers are accepted, at which
 * moment a key counts, and that keys sent to another window have no effect on this one.
 */
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QSysInfo>
#include <QTest>

#include "BuildInfo.h"
#include "ui/MainFixture.h"

namespace tarvex::test {
namespace {

using MainKeys = MainFixture;

constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kAlt = Qt::AltModifier;
constexpr auto kKeypad = Qt::KeypadModifier;

// One key and the state after it. The steps form a sequence, so the expected values build on the
// rows before: Ctrl+2 a second time still shows its message, and listsChanged stays true from the
// first change. Shift and Alt beside Ctrl make no difference, while a digit from the keypad does
// nothing.
struct KeyStep {
    const char* target;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    SortMethod sortMethod;  // after the key
    bool listsChanged;      // after the key
    const char* message;    // the box it shows, or null for none
};

// Starts from a computed result, so that ListsChanged is clear.
const KeyStep kSortMethodSteps[] = {
    {"TV1", Qt::Key_1, kCtrl, SortMethod::LeastFree, false, "Sort method - 1"},
    {"T1", Qt::Key_M, kCtrl, SortMethod::LeastFree, false, "Sort method - 1"},
    {"T1", Qt::Key_2, kCtrl | kKeypad, SortMethod::LeastFree, false, nullptr},
    {"T3", Qt::Key_2, Qt::NoModifier, SortMethod::LeastFree, false, nullptr},
    {"T3", Qt::Key_M, Qt::NoModifier, SortMethod::LeastFree, false, nullptr},
    {"C1", Qt::Key_2, kCtrl | kShift, SortMethod::StopAtSmallest, true, "Sort method - 2"},
    {"TV1", Qt::Key_2, kCtrl, SortMethod::StopAtSmallest, true, "Sort method - 2"},
    {"cmdResult", Qt::Key_1, kCtrl | kShift | kAlt, SortMethod::LeastFree, true, "Sort method - 1"},
    {"T4", Qt::Key_1, kCtrl | kKeypad, SortMethod::LeastFree, true, nullptr},
};

TEST_F(MainKeys, SortMethodKeysSetListsChangedOnlyWhenTheMethodChanges) {
    Start();
    LoadLists(ExampleContainers(), ExampleTree());
    // Both answers are queued before the click, because ClickResult() comes back only after the
    // command has ended. The question gets Yes, and the choice of a file is cancelled.
    dialogs_.AnswerQuestion(true);
    dialogs_.AnswerSaveFile(std::nullopt);
    ClickResult();
    // The table starts from a clear flag. If the run left it set, the first rows could not show
    // that choosing the current method again leaves it alone.
    ASSERT_FALSE(State().ListsChanged);
    for (const KeyStep& step : kSortMethodSteps) {
        SCOPED_TRACE(std::string(step.target) + " " +
                     QKeySequence(step.key | step.modifiers).toString().toStdString());
        const size_t before = dialogs_.Messages().size();
        QTest::keyClick(Find<QWidget>(step.target), step.key, step.modifiers);
        EXPECT_EQ(State().SortMethod, step.sortMethod);
        EXPECT_EQ(State().ListsChanged, step.listsChanged);
        if (step.message == nullptr) {
            EXPECT_EQ(dialogs_.Messages().size(), before);
            continue;
        }
        // Stops here if no box came, since back() needs an entry.
        ASSERT_EQ(dialogs_.Messages().size(), before + 1);
        EXPECT_EQ(dialogs_.Messages().back().text, QString::fromLatin1(step.message));
        EXPECT_EQ(dialogs_.Messages().back().title, QString());
    }
}

// The ini file names the language file, which replaces the label alone; the number behind it still
// comes from the current method. Both files are written before Start(), which reads them.
TEST_F(MainKeys, SortMethodMessageTakesItsLabelFromTheLanguageFile) {
    WriteFile("Tarvex.ini", "[Language]\nLngFileName=lang.lng\n");
    WriteFile("lang.lng", "[Strings]\nS45=Sortierung\n");
    Start();
    QTest::keyClick(Find<QWidget>("TV1"), Qt::Key_M, kCtrl);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text, "Sortierung - 1");
}

TEST_F(MainKeys, F1ShowsTheAboutBoxWithAnyModifier) {
    Start();
    // The text is compared exactly, so the order of the two characters matters: line feed first,
    // then carriage return. A paragraph is this pair twice.
    const QString lines = QStringLiteral("\n\r");
    const QString paragraph = lines + lines;
    const QString expected =
        QStringLiteral("Program \"Tarvex\"") + paragraph + QStringLiteral("Version: 1.0.47") +
        paragraph + QStringLiteral("Status: Release") + paragraph +
        QStringLiteral("Program language: C++ and Qt ") + QString::fromLatin1(qVersion()) +
        paragraph + QStringLiteral("OS: ") + QSysInfo::prettyProductName() + paragraph +
        QStringLiteral("Author: ") + QString::fromUtf8(build::kAuthor) + lines +
        QStringLiteral("E-Mail: ") + QString::fromUtf8(build::kContact) + lines +
        QStringLiteral("URL: ") + QString::fromUtf8(build::kUrl);
    // The first pass is without a modifier, the second with Shift and Ctrl, hence two boxes with
    // the same text.
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), kShift | kCtrl}) {
        QTest::keyClick(Find<QWidget>("T2"), Qt::Key_F1, modifiers);
    }
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    for (const auto& shown : dialogs_.Messages()) {
        EXPECT_EQ(shown.title, "About");
        EXPECT_EQ(shown.text, expected);
    }
}

TEST_F(MainKeys, AKeyCountsWhenReleasedAndNotWhileItRepeats) {
    Start();
    QWidget* field = Find<QWidget>("T1");
    QTest::keyPress(field, Qt::Key_F1);
    EXPECT_TRUE(dialogs_.Messages().empty());
    // The last argument marks the release as one that the keyboard repeats. A held key sends such
    // releases over and over, and without the distinction a single F1 would open a box for each.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(field, &repeated);
    EXPECT_TRUE(dialogs_.Messages().empty());
    QTest::keyRelease(field, Qt::Key_F1);
    EXPECT_EQ(dialogs_.Messages().size(), 1u);
}

// Both keys would have a visible effect in the main window: F1 would add a message, and Esc would
// close it.
TEST_F(MainKeys, KeysOfAnotherWindowAreNotTheWindowsKeys) {
    Start();
    QLineEdit other;
    other.show();
    QTest::keyClick(&other, Qt::Key_F1);
    QTest::keyClick(&other, Qt::Key_Escape);
    EXPECT_TRUE(dialogs_.Messages().empty());
    EXPECT_TRUE(main_->isVisible());
}

TEST_F(MainKeys, EscClosesTheWindowWhileATextBoxHasTheFocus) {
    Start();
    auto* field = Find<QLineEdit>("T3");
    field->setFocus();
    QTest::keyClicks(field, "abc");
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(main_->isVisible());
    // Closing hides the window, but main_ still owns it, so the field can be read. Its text shows
    // that Esc did not discard what was typed.
    EXPECT_EQ(field->text(), "abc");
    EXPECT_TRUE(dialogs_.Messages().empty());
}

}  // namespace
}  // namespace tarvex::test
