#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "base/StringNumbers.h"
#include "settings/NumberText.h"
#include "settings/QuotedMessage.h"
#include "ui/Main.h"

namespace tarvex {

void Main::cmdElEdit_Click() {
    const EntityPtr E = EditedEntity();
    if (E && EditFieldsPass(*E)) {
        ApplyEdit(E);
    }
}

// The entity of the selected node, which need not be the one the fields show: a rebuild selects
// the root and leaves the fields as they were.
EntityPtr Main::EditedEntity() {
    const QTreeWidgetItem* node = SelectedNode();
    if (node == nullptr) {
        Refuse(Text(str::NoSelectedItem));
        return nullptr;
    }
    if (NodeKey(*node) == Text(str::Root)) {
        Refuse(QuotedMessage(Text(str::CannotEdit), Text(str::Root)));
        return nullptr;
    }
    return state_.Ents.Find(NodeKey(*node));
}

// A missing type or parent is refused as Add refuses it, right after the size, as in Add, and
// before the two checks that compare the chosen type and parent with the entity.
bool Main::EditFieldsPass(const clsEntity& E) {
    if (!NameFieldPasses()) {
        return false;
    }
    const EntityPtr sameName = state_.Ents.Find(T3->text());
    if (sameName && sameName.get() != &E) {
        return Refuse(QuotedMessage(Text(str::NamePresent), T3->text()));
    }
    const bool element = C2->currentIndex() == kElementItem;
    if (element && !NumberText::IsNumeric(T4->text())) {
        return Refuse(Text(str::InputError));
    }
    if (C2->currentIndex() < 0) {
        return Refuse(Text(str::TypeMissing));
    }
    if (parents_->Selected() < 0) {
        return Refuse(Text(str::ParentMissing));
    }
    if (element && E.HasChildren()) {
        return Refuse(Text(str::TypeSelectError));
    }
    for (EntityPtr p = state_.Ents.Item(parents_->SelectedText()); p; p = p->ParEnt()) {
        if (p->EntityName() == E.EntityName()) {
            return Refuse(Text(str::GroupSelectError));
        }
    }
    return true;
}

void Main::ApplyEdit(const EntityPtr& E) {
    const ListsStep::View before = CurrentView(E->EntityName());
    ListsEdited();
    const EntityPtr N = state_.Ents.Item(parents_->SelectedText());
    const EntityPtr O = E->ParEnt();
    ListsEdit edit(state_.Cntnrs, state_.Ents);
    const EntityPtr edited = Readd(edit, E, N);
    if (O) {
        edit.SetHasChildren(O, NamedAsParent(*O));
    }
    edit.SetHasChildren(N, true);
    if (edited->IsGroup()) {
        SelectEditedGroup(edited->EntityName());
    }
    PruneParentList();
    RefreshTree(edited->EntityName());
    Record(std::move(edit), before, edited->EntityName());
}

// The collection only ever appends new members, so the entity comes back as a new one at the
// end, under its new name, and its children are handed over to it. The old one stays as it
// was, for an undo to put back.
EntityPtr Main::Readd(ListsEdit& edit, const EntityPtr& E, const EntityPtr& N) {
    const double size = SizeFromFields();
    edit.RemoveEntity(E);
    const EntityPtr edited = NewEntity(TypeFromFields(), E->HasChildren(), N, T3->text(), size);
    edit.AppendEntity(edited);
    for (const EntityPtr& e : state_.Ents) {
        if (e->ParEnt() == E) {
            edit.SetParent(e, edited);
        }
    }
    return edited;
}

// The parent list points at the edited group: at its item when it has one, else at a new one.
void Main::SelectEditedGroup(const QString& name) {
    const int item = parents_->LastIndexOf(name);
    if (item >= 0) {
        parents_->Select(item);
    } else {
        parents_->AppendAndSelect(name);
    }
}

}  // namespace tarvex
