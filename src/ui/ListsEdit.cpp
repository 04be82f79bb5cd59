/*
 * Turns each change into a step that holds the object touched and what is needed to reverse it.
 * The public methods read the old state before Keep runs the step through Make, which overwrites
 * that state. Undo and Redo run the kept steps through Make again, backward or forward. A stored
 * position is valid only for the list as it stood at that step, so the order must be kept.
 */
#include "ui/ListsEdit.h"

#include <ranges>
#include <type_traits>
#include <utility>

namespace tarvex {

namespace {

// Depends on the template parameter, so the static_assert in Make fails only for a step type
// without a branch.
template <typename>
inline constexpr bool kAlwaysFalse = false;

}  // namespace

ListsEdit::ListsEdit(clsContainers& Cntnrs, clsEntities& Ents, bool record)
    : cntnrs_(Cntnrs), ents_(Ents), record_(record) {}

void ListsEdit::AppendEntity(EntityPtr entity) {
    entities_ = true;
    // Positions count from 1: with three entities the new one goes to 4, and undo removes position
    // 4.
    Keep(Place<EntityPtr>{std::move(entity), ents_.Count() + 1, true});
}

void ListsEdit::RemoveEntity(const EntityPtr& entity) {
    entities_ = true;
    Keep(Place<EntityPtr>{entity, ents_.PositionOf(entity), false});
}

void ListsEdit::SetHasChildren(const EntityPtr& entity, bool hasChildren) {
    entities_ = true;
    Keep(Flag{entity, entity->HasChildren(), hasChildren});
}

void ListsEdit::SetParent(const EntityPtr& entity, EntityPtr parent) {
    entities_ = true;
    Keep(Parent{entity, entity->ParEnt(), std::move(parent)});
}

void ListsEdit::AppendContainer(ContainerPtr container) {
    containers_ = true;
    Keep(Place<ContainerPtr>{std::move(container), cntnrs_.Count() + 1, true});
}

void ListsEdit::RemoveContainer(int position) {
    containers_ = true;
    Keep(Place<ContainerPtr>{cntnrs_.Item(position), position, false});
}

void ListsEdit::SetContainer(int position, const QString& name, double capacity) {
    containers_ = true;
    const ContainerPtr& c = cntnrs_.Item(position);
    Keep(Values{c, c->ContainerName(), name, c->ContainerCapacity(), capacity});
}

void ListsEdit::ReplaceLists(clsContainers& Cntnrs, clsEntities& Ents) {
    entities_ = true;
    containers_ = true;
    Keep(Lists{std::move(Cntnrs), std::move(Ents)});
}

void ListsEdit::Undo() {
    // Last step first. From A, B, C, removing 2 and appending D gives A, C, D; undo removes 3,
    // then inserts B at 2. In the other order, removing 3 would take out C.
    for (Step& step : std::views::reverse(steps_)) {
        Make(step, false);
    }
}

void ListsEdit::Redo() {
    for (Step& step : steps_) {
        Make(step, true);
    }
}

// Without recording the step is made and dropped, so that the scan's thousands of entries keep
// nothing.
void ListsEdit::Keep(Step step) {
    // Made before it is stored, because Make changes a Lists step, which must be kept holding the
    // replaced lists.
    Make(step, true);
    if (record_) {
        steps_.push_back(std::move(step));
    }
}

void ListsEdit::Make(Step& step, bool forward) {
    std::visit(
        [this, forward](auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, Place<EntityPtr>>) {
                // Inserts when an insertion is made or a removal is undone; the other two cases
                // remove.
                if (s.inserted == forward) {
                    ents_.Insert(s.position, s.object);
                } else {
                    ents_.Remove(s.position);
                }
            } else if constexpr (std::is_same_v<S, Place<ContainerPtr>>) {
                if (s.inserted == forward) {
                    cntnrs_.Insert(s.position, s.object);
                } else {
                    cntnrs_.Remove(s.position);
                }
            } else if constexpr (std::is_same_v<S, Flag>) {
                s.entity->SetHasChildren(forward ? s.after : s.before);
            } else if constexpr (std::is_same_v<S, Parent>) {
                s.entity->SetParEnt(forward ? s.after : s.before);
            } else if constexpr (std::is_same_v<S, Values>) {
                s.container->SetContainerName(forward ? s.nameAfter : s.nameBefore);
                s.container->SetContainerCapacity(forward ? s.capacityAfter : s.capacityBefore);
            } else if constexpr (std::is_same_v<S, Lists>) {
                // A swap reverses itself, so both directions share it.
                std::swap(s.Cntnrs, cntnrs_);
                std::swap(s.Ents, ents_);
            } else {
                static_assert(kAlwaysFalse<S>, "a step that is not made");
            }
        },
        step);
}

}  // namespace tarvex
