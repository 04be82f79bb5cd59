#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "base/StringNumbers.h"
#include "engine/TreeOperations.h"
#include "settings/NumberText.h"
#include "settings/QuotedMessage.h"
#include "ui/Main.h"

namespace tarvex {

void Main::cmdElAdd_Click() {
    AddElementFromFields(true);
}

bool Main::AddElementFromFields(bool recomputeSizes) {
    if (!AddFieldsPass()) {
        return false;
    }
    ListsEdited();
    const EntityPtr P = state_.Ents.Item(parents_->SelectedText());
    const int16_t type = TypeFromFields();
    const QString name = T3->text();
    state_.Ents.Add(type, false, P, name, SizeFromFields(), name);
    P->SetHasChildren(true);
    if (type == kGroupType) {
        parents_->AppendAndSelect(name);
    }
    if (recomputeSizes) {
        CalcTotalSizes(state_.Ents, state_.Ents);
    }
    if (state_.Interactive) {
        FillTree();
    }
    return true;
}

bool Main::AddFieldsPass() {
    const QString name = T3->text();
    if (!NameFieldPasses()) {
        return false;
    }
    if (state_.Interactive && state_.Ents.ContainsKey(name)) {
        return Refuse(QuotedMessage(Text(str::NamePresent), name));
    }
    if (C2->currentIndex() == kElementItem && !NumberText::IsNumeric(T4->text())) {
        return Refuse(Text(str::InputError));
    }
    if (C2->currentIndex() < 0) {
        return Refuse(Text(str::TypeMissing));
    }
    if (parents_->Selected() < 0) {
        return Refuse(Text(str::ParentMissing));
    }
    // Without the check for a name in use the collection would refuse the key itself, after the
    // command had begun to change things.
    if (state_.Ents.ContainsKey(name)) {
        return Refuse(strings_.Message(TarvexError(str::DuplicateKey, {name})));
    }
    return true;
}

int16_t Main::TypeFromFields() const {
    return static_cast<int16_t>(C2->currentIndex() + 1);
}

double Main::SizeFromFields() const {
    return TypeFromFields() == kGroupType ? 0.0 : *NumberText::Parse(T4->text());
}

bool Main::NameFieldPasses() {
    const QString name = T3->text();
    if (name.isEmpty()) {
        return Refuse(QuotedMessage(Text(str::FieldEmpty), Text(str::ElementNameFrame)));
    }
    if (NumberText::IsNumeric(name)) {
        return Refuse(QuotedMessage(Text(str::FieldNumber), Text(str::ElementNameFrame)));
    }
    return true;
}

void Main::ListsEdited() {
    state_.ListsChanged = true;
    if (state_.Interactive) {
        state_.ListsUnsaved = true;
    }
}

bool Main::Refuse(const QString& message) {
    dialogs_.Message(message);
    return false;
}

// Refuses silently: only the root, no selected node, the root selected, or an entity that still
// has children.
void Main::cmdElDelete_Click() {
    const QTreeWidgetItem* node = SelectedNode();
    if (state_.Ents.Count() <= 1 || node == nullptr || NodeKey(*node) == Text(str::Root)) {
        return;
    }
    const EntityPtr E = state_.Ents.Find(NodeKey(*node));
    if (!E || E->HasChildren()) {
        return;
    }
    ListsEdited();
    const EntityPtr parent = E->ParEnt();
    state_.Ents.Remove(NodeKey(*node));
    if (parent && !NamedAsParent(*parent)) {
        parent->SetHasChildren(false);
    }
    PruneParentList();
    RefreshTree();
}

// Keeps the items that name, exactly, the root or a group of the tree.
void Main::PruneParentList() {
    parents_->Prune([this](const QString& text) {
        const EntityPtr e = state_.Ents.Find(text);
        return e && e->EntityName() == text && (e->EntityType() == kRootType || e->IsGroup());
    });
}

bool Main::NamedAsParent(const clsEntity& parent) const {
    for (const EntityPtr& e : state_.Ents) {
        if (e->ParEnt() && e->ParEnt()->EntityName() == parent.EntityName()) {
            return true;
        }
    }
    return false;
}

void Main::RefreshTree() {
    CalcTotalSizes(state_.Ents, state_.Ents);
    FillTree();
}

}  // namespace tarvex
