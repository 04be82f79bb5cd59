#include "ui/ListsStep.h"

namespace tarvex {

ListsStep::ListsStep(ListsEdit edit, View before, View after, Show show)
    : edit_(std::move(edit)),
      before_(std::move(before)),
      after_(std::move(after)),
      show_(std::move(show)) {
    // Most edits leave the parent list as it was; the two views then share one list.
    if (after_.parents == before_.parents) {
        after_.parents = before_.parents;
    }
}

void ListsStep::undo() {
    edit_.Undo();
    made_ = false;
    show_(edit_, before_);
}

void ListsStep::redo() {
    if (made_) {
        return;
    }
    edit_.Redo();
    made_ = true;
    show_(edit_, after_);
}

}  // namespace tarvex
