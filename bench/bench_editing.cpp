// Add, Edit and Delete of the element commands on a tree of 10,000 entities in 1,000 groups, as
// the buttons run them: each with the size recomputation, the rebuild of the tree view and the
// events that show it. Also F3, which loads, recomputes and rebuilds the same tree. Then the
// same commands and their undo and redo (Ctrl+Z, Ctrl+Shift+Z) on a scanned tree's size, 20,000
// entities in 2,000 groups.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "model/clsContainers.h"
#include "model/clsEntities.h"
#include "settings/ProgramDirectory.h"
#include "support/WindowBenchmarks.h"
#include "ui/Main.h"

namespace {

using tarvex::clsEntities;
using tarvex::EntityPtr;

constexpr int kGroups = 1000;
constexpr int kScannedGroups = 2000;  // 20,000 entities, as a scanned photo collection
constexpr int kElementsPerGroup = 9;  // with the groups, 10,000 entities under the root

QString GroupName(int g) {
    return QStringLiteral("Group %1").arg(g);
}

QString ElementName(int g, int e) {
    return QStringLiteral("file %1.%2").arg(g).arg(e);
}

clsEntities Tree(int groups) {
    clsEntities ents;
    const EntityPtr root = ents.Add(tarvex::kRootType, true, nullptr, "Root", 0.0, "Root");
    for (int g = 0; g < groups; ++g) {
        const EntityPtr group =
            ents.Add(tarvex::kGroupType, true, root, GroupName(g), 0.0, GroupName(g));
        for (int e = 0; e < kElementsPerGroup; ++e) {
            ents.Add(tarvex::kElementType, false, group, ElementName(g, e), 1000.0 + e,
                     ElementName(g, e));
        }
    }
    return ents;
}

// A shown window that has loaded the tree with F3.
class Window {
public:
    explicit Window(int groups = kGroups) {
        tarvex::ProgramDirectory::SetOverride(dir_.path());
        Tree(groups).SaveToFile(dir_.filePath(tarvex::kDefaultEntsFile));
        tarvex::clsContainers().SaveToFile(dir_.filePath(tarvex::kDefaultCntnrsFile));
        main_ = std::make_unique<tarvex::Main>(dialogs_);
        main_->Load();
        main_->show();
        Click("cmdLoad");
    }
    ~Window() { tarvex::ProgramDirectory::SetOverride(QString()); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void Click(const char* button) {
        Find<QPushButton>(button)->click();
        QApplication::processEvents();
    }

    void Fill(const QString& name, const QString& size, int type, const QString& parent) {
        Find<QLineEdit>("T3")->setText(name);
        Find<QComboBox>("C2")->setCurrentIndex(0);
        Find<QLineEdit>("T4")->setText(size);
        Find<QComboBox>("C2")->setCurrentIndex(type);
        auto* parents = Find<QComboBox>("C3");
        parents->setCurrentIndex(parents->findText(parent));
    }

    // Selects a node as the program does, without filling the fields.
    void Select(const QString& key) {
        auto* tree = Find<QTreeWidget>("TV1");
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->data(0, tarvex::Main::kNodeKeyRole).toString() == key) {
                tree->setCurrentItem(*it);
                return;
            }
        }
    }

    // A key pressed and let go on the tree, as the keyboard sends it.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        auto* tree = Find<QTreeWidget>("TV1");
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(tree, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(tree, &release);
        QApplication::processEvents();
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    void Redo() { Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

    bool Has(const QString& name) const { return main_->State().Ents.ContainsKey(name); }
    int Messages() const { return dialogs_.messages; }

private:
    template <typename Control>
    Control* Find(const char* name) const {
        return main_->findChild<Control*>(QString::fromLatin1(name));
    }

    QTemporaryDir dir_;
    tarvex::bench::CountingDialogs dialogs_{false};
    std::unique_ptr<tarvex::Main> main_;
};

void Check(benchmark::State& state, const Window& w, bool done) {
    if (!done || w.Messages() != 0) {
        state.SkipWithError("the command did not do what was asked");
    }
}

void BM_AddElement(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        w.Fill("added", "5", 0, GroupName(500));
        w.Click("cmdElAdd");
        state.PauseTiming();
        Check(state, w, w.Has("added"));
        w.Select("added");
        w.Click("cmdElDelete");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddElement)->Unit(benchmark::kMillisecond);

void BM_DeleteElement(benchmark::State& state) {
    Window w;
    const QString name = ElementName(500, 4);
    for (auto _ : state) {
        state.PauseTiming();
        w.Select(name);
        state.ResumeTiming();
        w.Click("cmdElDelete");
        state.PauseTiming();
        Check(state, w, !w.Has(name));
        w.Fill(name, "1004", 0, GroupName(500));
        w.Click("cmdElAdd");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteElement)->Unit(benchmark::kMillisecond);

// Edits the entity of one name into the other, back and forth, with the given size text, type
// item and parent; only the Edit command itself is timed.
void RenameBackAndForth(benchmark::State& state, const QString (&names)[2], const QString& size,
                        int type, const QString& parent) {
    Window w;
    int at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Select(names[at]);
        w.Fill(names[1 - at], size, type, parent);
        state.ResumeTiming();
        w.Click("cmdElEdit");
        at = 1 - at;
        state.PauseTiming();
        Check(state, w, w.Has(names[at]));
        state.ResumeTiming();
    }
}

void BM_EditElement(benchmark::State& state) {
    const QString names[] = {ElementName(500, 4), QStringLiteral("renamed")};
    RenameBackAndForth(state, names, QStringLiteral("7"), 0, GroupName(500));
}
BENCHMARK(BM_EditElement)->Unit(benchmark::kMillisecond);

// A group of nine elements: its children follow it and the parent list loses the old name.
void BM_EditGroup(benchmark::State& state) {
    const QString names[] = {GroupName(500), QStringLiteral("renamed group")};
    RenameBackAndForth(state, names, QString(), 1, QStringLiteral("Root"));
}
BENCHMARK(BM_EditGroup)->Unit(benchmark::kMillisecond);

void BM_LoadWithF3(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        w.Click("cmdLoad");
    }
    Check(state, w, w.Has(GroupName(999)));
}
BENCHMARK(BM_LoadWithF3)->Unit(benchmark::kMillisecond);

// On the tree of 20,000: the command itself, its undo and its redo, each timed apart. Each
// command is one step of the history, which keeps what the step touched, never a copy of the
// tree. A round ends with the tree of the start, or for F3 (which replaces the lists by equal
// ones) with the command made again.
enum class Timed { Command, Undo, Redo };

struct Round {
    std::function<void(Window&)> command;
    std::function<bool(const Window&)> done;  // after the command and after its redo
    bool endUndone = true;
};

void WithHistory(benchmark::State& state, Timed timed, const Round& round) {
    Window w(kScannedGroups);
    for (auto _ : state) {
        // The clock runs at the start and at the end of every round, and in between only for
        // the part that is timed.
        bool running = true;
        const auto clock = [&state, &running](bool on) {
            if (on != running) {
                on ? state.ResumeTiming() : state.PauseTiming();
                running = on;
            }
        };
        clock(timed == Timed::Command);
        round.command(w);
        clock(false);
        Check(state, w, round.done(w));
        clock(timed == Timed::Undo);
        w.Undo();
        clock(timed == Timed::Redo);
        w.Redo();
        clock(false);
        Check(state, w, round.done(w));
        if (round.endUndone) {
            w.Undo();
        }
        clock(true);
    }
}

const Round kAdd{[](Window& w) {
                     w.Fill("added", "5", 0, GroupName(1500));
                     w.Click("cmdElAdd");
                 },
                 [](const Window& w) { return w.Has("added"); }};

const Round kDelete{[](Window& w) {
                        w.Select(ElementName(1500, 4));
                        w.Click("cmdElDelete");
                    },
                    [](const Window& w) { return !w.Has(ElementName(1500, 4)); }};

// A group of nine renamed: its children follow it, and the parent list changes.
const Round kEditGroup{[](Window& w) {
                           w.Select(GroupName(1500));
                           w.Fill("renamed group", QString(), 1, QStringLiteral("Root"));
                           w.Click("cmdElEdit");
                       },
                       [](const Window& w) { return w.Has("renamed group"); }};

// F3 keeps the lists it replaced, which its undo puts back.
const Round kLoad{[](Window& w) { w.Click("cmdLoad"); },
                  [](const Window& w) { return w.Has(GroupName(1999)); }, false};

void BM_Scanned(benchmark::State& state, const Round* round, Timed timed) {
    WithHistory(state, timed, *round);
}
BENCHMARK_CAPTURE(BM_Scanned, AddElement, &kAdd, Timed::Command)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, AddElementUndo, &kAdd, Timed::Undo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, AddElementRedo, &kAdd, Timed::Redo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, DeleteElement, &kDelete, Timed::Command)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, DeleteElementUndo, &kDelete, Timed::Undo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, DeleteElementRedo, &kDelete, Timed::Redo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, EditGroup, &kEditGroup, Timed::Command)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, EditGroupUndo, &kEditGroup, Timed::Undo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, EditGroupRedo, &kEditGroup, Timed::Redo)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, LoadWithF3, &kLoad, Timed::Command)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, LoadWithF3Undo, &kLoad, Timed::Undo)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Scanned, LoadWithF3Redo, &kLoad, Timed::Redo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return tarvex::bench::RunWindowBenchmarks(argc, argv);
}
