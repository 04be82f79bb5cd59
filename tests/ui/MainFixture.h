#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "ui/Main.h"
#include "ui/ScriptedDialogs.h"

namespace tarvex::test {

// A main window of its own for each test: the program's directory is a fresh temporary
// directory, where the test puts Tarvex.ini, a language file or record files before Start().
class MainFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const { return dir_.filePath(name); }
    void WriteFile(const QString& name, const QByteArray& contents) const;
    QByteArray ReadFile(const QString& name) const;

    // Constructs the window, runs its start-up and shows it.
    void Start();

    template <typename Control>
    Control* Find(const char* name) const {
        auto* control = main_->findChild<Control*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The items of a drop-down list, in their order.
    QStringList Items(const char* list) const;

    // Writes both record files under their default names, then loads them with F3.
    void LoadLists(const clsContainers& cntnrs, const clsEntities& ents);
    // Clicks Result and waits until the command has ended, run included.
    void ClickResult();

    const WindowState& State() const { return main_->State(); }

    // Containers Box A (100) and Box B (50); a group Docs with a.txt (30) and b.txt (40), and
    // c.txt (60) and d.txt (200) under the root.
    static clsContainers ExampleContainers();
    static clsEntities ExampleTree();

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<Main> main_;
};

}  // namespace tarvex::test
