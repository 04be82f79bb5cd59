/*
 * Drives a progress dialog as a user would, with mouse, key and window close, and reads the result
 * back through its getters, its signal and its child widgets. The children are looked up by object
 * name, so renaming progressCancel or progressHint in the dialog makes findChild return null here.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <functional>

#include "ui/RunProgressDialog.h"

namespace tarvex {
namespace {

TEST(RunProgressDialog, CancelEscAndClosingAllAskToStop) {
    const std::pair<const char*, std::function<void(RunProgressDialog&)>> ways[] = {
        {"Cancel",
         [](RunProgressDialog& d) {
             QTest::mouseClick(d.findChild<QPushButton*>("progressCancel"), Qt::LeftButton);
         }},
        {"Esc", [](RunProgressDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close", [](RunProgressDialog& d) { d.close(); }},
    };
    for (const auto& [name, stop] : ways) {
        SCOPED_TRACE(name);
        // A fresh dialog for each way, since the previous one has been hidden by its stop.
        RunProgressDialog dialog(nullptr, "Abbrechen");
        EXPECT_EQ(dialog.findChild<QPushButton*>("progressCancel")->text(), "Abbrechen");
        // The spy counts only signals sent after it is built, so it has to exist before stop runs.
        QSignalSpy cancelled(&dialog, &RunProgressDialog::cancelled);
        dialog.show();
        stop(dialog);
        // Exactly one: a way that both cancels and closes must not report twice.
        EXPECT_EQ(cancelled.count(), 1);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(RunProgressDialog, KeepsTheShareBetweenNoneAndAll) {
    RunProgressDialog dialog(nullptr, "Cancel");
    // Values outside 0 to 1 go to the nearer end, so 7.0 reads back as 1.0; NaN, which has no
    // nearer end, counts as 0.0.
    const std::pair<double, double> cases[] = {
        {0.25, 0.25}, {-1.0, 0.0}, {7.0, 1.0}, {std::nan(""), 0.0}, {1.0, 1.0}};
    for (const auto& [given, shown] : cases) {
        SCOPED_TRACE(given);
        dialog.SetFraction(given);
        EXPECT_DOUBLE_EQ(dialog.Fraction(), shown);
    }
    dialog.SetText("Filling Box (container 1 of 2)");
    EXPECT_EQ(dialog.Text(), "Filling Box (container 1 of 2)");
}

// The hint line is there only while it has a text.
TEST(RunProgressDialog, ShowsAHintOnlyWhileThereIsOne) {
    RunProgressDialog dialog(nullptr, "Cancel");
    // A child is visible only while its window is, so without this the later check for a visible
    // hint would fail.
    dialog.show();
    EXPECT_EQ(dialog.Hint(), QString());
    EXPECT_FALSE(dialog.findChild<QLabel*>("progressHint")->isVisible());
    dialog.SetHint("Sort method 2 is usually much faster on such input.");
    EXPECT_EQ(dialog.Hint(), "Sort method 2 is usually much faster on such input.");
    EXPECT_TRUE(dialog.findChild<QLabel*>("progressHint")->isVisible());
    dialog.SetHint(QString());
    EXPECT_EQ(dialog.Hint(), QString());
    EXPECT_FALSE(dialog.findChild<QLabel*>("progressHint")->isVisible());
}

}  // namespace
}  // namespace tarvex
