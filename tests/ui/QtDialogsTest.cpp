/*
 * Checks the real save dialog by answering it from a timer while it is open. Each case schedules
 * the answer first and then calls SaveFile, which blocks until the dialog closes; the timer's code
 * notes what the dialog shows, then confirms or cancels. The test compares those notes and the
 * returned choice with the case.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/QtDialogs.h"

namespace tarvex {
namespace {

// What the save dialog showed while it was open.
struct Seen {
    QString title, filter, suffix;
    // Starts as true, so the test's check for false fails if the dialog was not looked at.
    bool confirmsOverwrite = true;
};

// Answers the save dialog that opens next: types the name and confirms, or cancels for an empty
// name.
void AnswerTheSaveDialog(const QString& name, Seen& seen) {
    // The timer fires in the dialog's own event loop, after the caller has gone on into SaveFile.
    // It writes to seen by reference, so the caller's object must live until then.
    QTimer::singleShot(0, [name, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = {dialog->windowTitle(), dialog->selectedNameFilter(), dialog->defaultSuffix(),
                !dialog->testOption(QFileDialog::DontConfirmOverwrite)};
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(name);
        // QFileDialog keeps its accept() protected; it is reached as the dialog's.
        static_cast<QDialog*>(dialog)->accept();
    });
}

TEST(QtDialogs, TheSaveDialogStartsOnTheRequestedFilterAndTakesItsSuffix) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int filter;
        const char* typed;  // empty: Cancel
        const char* file;   // chosen, in the directory
        int chosenFilter;
        const char* shownFilter;
        const char* suffix;
    };
    // "report" gets the suffix of the filter in use, .txt or .htm, while "out.txt" keeps its own
    // suffix under the HTML filter. Cancel gives no choice.
    const Case cases[] = {
        {1, "report", "report.txt", 1, "Text (*.txt)", "txt"},
        {2, "report", "report.htm", 2, "HTML (*.htm *.html)", "htm"},
        {2, "out.txt", "out.txt", 2, "HTML (*.htm *.html)", "htm"},
        {1, "", nullptr, 0, "Text (*.txt)", "txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " under filter " + std::to_string(c.filter));
        // The request names "txt" even when filter 2 is asked for, and the dialog must still show
        // "htm" there.
        const SaveFileRequest request{"Output file name",
                                      {"Text (*.txt)", "HTML (*.htm *.html)"},
                                      "txt",
                                      dir.filePath("result"),
                                      c.filter};
        Seen seen;
        AnswerTheSaveDialog(QString::fromLatin1(c.typed), seen);
        const std::optional<SaveFileChoice> choice = QtDialogs().SaveFile(request);
        EXPECT_EQ(seen.title, "Output file name");
        EXPECT_EQ(seen.filter, QString::fromLatin1(c.shownFilter));
        EXPECT_EQ(seen.suffix, QString::fromLatin1(c.suffix));
        EXPECT_FALSE(seen.confirmsOverwrite);
        if (c.file == nullptr) {
            EXPECT_FALSE(choice.has_value());
            continue;
        }
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->path, dir.filePath(QString::fromLatin1(c.file)));
        EXPECT_EQ(choice->filter, c.chosenFilter);
    }
}

}  // namespace
}  // namespace tarvex
