/*
 * Adds and deletes entities of the tree, and holds the field checks and helpers that editing and
 * the catalogue scan share. An add runs through AddFieldsPass before anything changes, then
 * appends the entity, flags its parent and, in interactive use, refills the tree and records the
 * step. A delete takes only childless entities, then brings the parent's flag, the parent list and
 * the tree up to date before recording.
 */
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

// The scan's entries make no view and no step of the history: the scan builds the tree that
// the window starts with.
bool Main::AddElementFromFields(bool recomputeSizes) {
    if (!AddFieldsPass()) {
        return false;
    }
    const EntityPtr P = state_.Ents.Item(parents_->SelectedText());
    // CurrentView copies every item of the parent list, which would be wasted on an entry that is
    // not recorded.
    const ListsStep::View before =
        state_.Interactive ? CurrentView(P->EntityName()) : ListsStep::View();
    ListsEdited();
    const int16_t type = TypeFromFields();
    const QString name = T3->text();
    ListsEdit edit(state_.Cntnrs, state_.Ents, state_.Interactive);
    edit.AppendEntity(NewEntity(type, false, P, name, SizeFromFields()));
    edit.SetHasChildren(P, true);
    if (type == kGroupType) {
        // A new group becomes the selected parent, so the next entity typed in goes inside it
        // unless another is chosen.
        parents_->AppendAndSelect(name);
    }
    if (recomputeSizes) {
        CalcTotalSizes(state_.Ents, state_.Ents);
    }
    if (state_.Interactive) {
        RefillTree(name);
        Record(std::move(edit), before, name);
    }
    return true;
}

// Only builds the entity: the caller appends it and sets the parent's own HasChildren flag.
EntityPtr Main::NewEntity(int16_t type, bool hasChildren, EntityPtr parent, const QString& name,
                          double size) {
    auto entity = std::make_shared<clsEntity>();
    entity->SetEntityType(type);
    entity->SetHasChildren(hasChildren);
    entity->SetParEnt(std::move(parent));
    entity->SetEntityName(name);
    entity->SetEntitySize(size);
    return entity;
}

bool Main::AddFieldsPass() {
    const QString name = T3->text();
    if (!NameFieldPasses()) {
        return false;
    }
    // In interactive use a name in use is reported here, ahead of size, type and parent; otherwise
    // the last check catches it, with another message.
    if (state_.Interactive && state_.Ents.ContainsKey(name)) {
        return Refuse(QuotedMessage(Text(str::NamePresent), name));
    }
    // A group's size text is not checked, since SizeFromFields gives 0 for a group without reading
    // T4.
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

// Row 0 gives type 1 and row 1 gives type 2. No selection would give 0, so the field checks must
// come first.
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

// Outside interactive use the unsaved mark is left alone; in it, Record sets the mark again from
// the history.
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
    const ListsStep::View before = CurrentView(E->EntityName());
    ListsEdited();
    const EntityPtr parent = E->ParEnt();
    ListsEdit edit(state_.Cntnrs, state_.Ents);
    edit.RemoveEntity(E);
    // Asked after the removal, so the deleted entity no longer counts. Of two children, deleting
    // the first leaves the flag set and deleting the second clears it, after which a parent group
    // can be deleted too.
    if (parent && !NamedAsParent(*parent)) {
        edit.SetHasChildren(parent, false);
    }
    PruneParentList();
    const QString shown = parent ? parent->EntityName() : QString();
    RefreshTree(shown);
    Record(std::move(edit), before, shown);
}

// Keeps the items that name, exactly, the root or a group of the tree.
void Main::PruneParentList() {
    parents_->Prune([this](const QString& text) {
        const EntityPtr e = state_.Ents.Find(text);
        return e && e->EntityName() == text && (e->EntityType() == kRootType || e->IsGroup());
    });
}

// Parents are matched by name, not by pointer, and the search stops at the first child found.
bool Main::NamedAsParent(const clsEntity& parent) const {
    for (const EntityPtr& e : state_.Ents) {
        if (e->ParEnt() && e->ParEnt()->EntityName() == parent.EntityName()) {
            return true;
        }
    }
    return false;
}

void Main::RefreshTree(const QString& shownKey) {
    CalcTotalSizes(state_.Ents, state_.Ents);
    RefillTree(shownKey);
}

}  // namespace tarvex
