#include <QComboBox>
#include <QUndoStack>

#include "engine/TreeOperations.h"
#include "ui/Main.h"

namespace tarvex {

namespace {

// Steps kept for undo. A step costs what it changed, except an F3, which keeps the lists it
// replaced.
constexpr int kHistoryLimit = 100;

}  // namespace

void Main::CreateHistory() {
    history_ = std::make_unique<QUndoStack>();
    history_->setUndoLimit(kHistoryLimit);
}

ListsStep::View Main::CurrentView(const QString& node) const {
    ListsStep::View view;
    view.parents.reserve(C3->count());
    for (int i = 0; i < C3->count(); ++i) {
        view.parents << C3->itemText(i);
    }
    view.parent = parents_->Selected();
    view.container = C1->currentIndex();
    view.node = node;
    return view;
}

void Main::Record(ListsEdit edit, ListsStep::View before, const QString& node) {
    if (!state_.Interactive) {
        return;
    }
    history_->push(new ListsStep(
        std::move(edit), std::move(before), CurrentView(node),
        [this](const ListsEdit& e, const ListsStep::View& view) { ShowStep(e, view); }));
    SyncUnsaved();
}

// The container list and the tree are rebuilt from the lists, as after a load, and show what
// they showed before the step or after it: the same selections, the node that changed in view.
void Main::ShowStep(const ListsEdit& edit, const ListsStep::View& view) {
    state_.ListsChanged = true;
    if (edit.ChangesContainers()) {
        FillContainerList();
        SelectContainer(view.container);
    }
    if (edit.ChangesEntities()) {
        parents_->Fill(view.parents, view.parent);
        RefreshTree(view.node);
    }
}

void Main::UndoStep() {
    if (history_->canUndo()) {
        history_->undo();
        SyncUnsaved();
    }
}

void Main::RedoStep() {
    if (history_->canRedo()) {
        history_->redo();
        SyncUnsaved();
    }
}

void Main::MarkSaved() {
    history_->setClean();
    SyncUnsaved();
}

// The lists are unsaved unless the history stands where the record files were last written or
// read; after the recovery pair was loaded at the start it stands nowhere of the kind.
void Main::SyncUnsaved() {
    state_.ListsUnsaved = !history_->isClean();
}

}  // namespace tarvex
