/*
 * Gives a window test its own program directory and the steps it shares with others: writing
 * files, starting the window, loading lists and running the distribution. The directory is set
 * before a window exists and released after the window is gone. Files that the start-up reads have
 * to be written before Start(), and the helpers that look up controls need a started window.
 */
#include "ui/MainFixture.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "settings/ProgramDirectory.h"
#include "support/TreeBuilder.h"

namespace tarvex::test {

namespace {

// Generous: a deadline for runs on a loaded machine or under the sanitizers, not a speed test.
constexpr int kRunDeadlineMs = 120000;

}  // namespace

void MainFixture::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    ProgramDirectory::SetOverride(dir_.path());
}

void MainFixture::TearDown() {
    // The window goes first, while the override still stands, so that nothing it does on its way
    // out reaches the real program directory.
    main_.reset();
    ProgramDirectory::SetOverride(QString());
}

void MainFixture::WriteFile(const QString& name, const QByteArray& contents) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    ASSERT_EQ(file.write(contents), contents.size());
}

QByteArray MainFixture::ReadFile(const QString& name) const {
    QFile file(Path(name));
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QStringList MainFixture::Items(const char* list) const {
    const auto* box = Find<QComboBox>(list);
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    return items;
}

void MainFixture::Start() {
    main_ = std::make_unique<Main>(dialogs_);
    main_->Load();
    main_->show();
}

void MainFixture::LoadLists(const clsContainers& cntnrs, const clsEntities& ents) {
    cntnrs.SaveToFile(Path(kDefaultCntnrsFile));
    ents.SaveToFile(Path(kDefaultEntsFile));
    QTest::mouseClick(Find<QPushButton>("cmdLoad"), Qt::LeftButton);
}

void MainFixture::ClickResult() {
    QTest::mouseClick(Find<QPushButton>("cmdResult"), Qt::LeftButton);
    // Events are processed while waiting, so the run can finish. After 120000 ms, two minutes, the
    // test fails instead of hanging.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main_->IsRunning(); }, kRunDeadlineMs));
}

clsContainers MainFixture::ExampleContainers() {
    clsContainers cntnrs;
    cntnrs.Add(QStringLiteral("Box A"), 100);
    cntnrs.Add(QStringLiteral("Box B"), 50);
    return cntnrs;
}

// The sizes add up to 330 against 150 in the example containers, and d.txt with 200 is larger than
// either of them.
clsEntities MainFixture::ExampleTree() {
    return TreeBuilder()
        .Group(QStringLiteral("Docs"))
        .Element(QStringLiteral("a.txt"), 30, QStringLiteral("Docs"))
        .Element(QStringLiteral("b.txt"), 40, QStringLiteral("Docs"))
        .Element(QStringLiteral("c.txt"), 60)
        .Element(QStringLiteral("d.txt"), 200)
        .Build();
}

}  // namespace tarvex::test
