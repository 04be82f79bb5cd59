// Add, Edit and Delete of the element commands on a tree of 10,000 entities in 1,000 groups, as
// the buttons run them: each with the size recomputation, the rebuild of the tree view and the
// events that show it. Also F3, which loads, recomputes and rebuilds the same tree.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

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
constexpr int kElementsPerGroup = 9;  // with the groups, 10,000 entities under the root

QString GroupName(int g) {
    return QStringLiteral("Group %1").arg(g);
}

QString ElementName(int g, int e) {
    return QStringLiteral("file %1.%2").arg(g).arg(e);
}

clsEntities Tree() {
    clsEntities ents;
    const EntityPtr root = ents.Add(tarvex::kRootType, true, nullptr, "Root", 0.0, "Root");
    for (int g = 0; g < kGroups; ++g) {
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
    Window() {
        tarvex::ProgramDirectory::SetOverride(dir_.path());
        Tree().SaveToFile(dir_.filePath(tarvex::kDefaultEntsFile));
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

}  // namespace

int main(int argc, char** argv) {
    return tarvex::bench::RunWindowBenchmarks(argc, argv);
}
