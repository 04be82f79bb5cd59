#pragma once

#include <QString>

#include <variant>
#include <vector>

#include "model/clsContainers.h"
#include "model/clsEntities.h"

namespace tarvex {

// One change of the window's two lists, made through this class and recorded as the steps that
// made it, on the very objects it touched, so that it can be taken back and made again exactly:
// the same entity and container objects at the same places, with the same flags and parents.
// Whatever refers to an object (a child's parent, a later step) therefore finds it again. Each
// step costs what it touches, never a copy of a list; only ReplaceLists keeps a whole pair, the
// one it replaced. Group sizes are not recorded: they follow from the rest and are computed
// again after an undo or a redo. An edit made without recording (the start-up scan) only makes
// the change.
class ListsEdit {
public:
    ListsEdit(clsContainers& Cntnrs, clsEntities& Ents, bool record = true);

    ListsEdit(ListsEdit&&) noexcept = default;
    ListsEdit& operator=(ListsEdit&&) = delete;
    ListsEdit(const ListsEdit&) = delete;
    ListsEdit& operator=(const ListsEdit&) = delete;

    void AppendEntity(EntityPtr entity);
    void RemoveEntity(const EntityPtr& entity);
    void SetHasChildren(const EntityPtr& entity, bool hasChildren);
    void SetParent(const EntityPtr& entity, EntityPtr parent);

    void AppendContainer(ContainerPtr container);
    // 1-based position.
    void RemoveContainer(int position);
    void SetContainer(int position, const QString& name, double capacity);

    // Puts both lists in the place of the window's, and keeps the window's in their place.
    void ReplaceLists(clsContainers& Cntnrs, clsEntities& Ents);

    bool ChangesEntities() const { return entities_; }
    bool ChangesContainers() const { return containers_; }

    // Only on an edit that was made and recorded, and in turn: Undo after the edit or a Redo,
    // Redo after an Undo.
    void Undo();
    void Redo();

private:
    // An entity or a container put at a position, or taken from it.
    template <typename Ptr>
    struct Place {
        Ptr object;
        int position;
        bool inserted;
    };
    struct Flag {
        EntityPtr entity;
        bool before, after;
    };
    struct Parent {
        EntityPtr entity;
        EntityPtr before, after;
    };
    struct Values {
        ContainerPtr container;
        QString nameBefore, nameAfter;
        double capacityBefore, capacityAfter;
    };
    // Swapped in and out: before the edit the lists replaced, after an undo the new ones.
    struct Lists {
        clsContainers Cntnrs;
        clsEntities Ents;
    };
    using Step = std::variant<Place<EntityPtr>, Place<ContainerPtr>, Flag, Parent, Values, Lists>;

    // Makes a step, forward or back, on the window's lists.
    void Make(Step& step, bool forward);
    void Keep(Step step);

    clsContainers& cntnrs_;
    clsEntities& ents_;
    bool record_;
    bool entities_ = false;
    bool containers_ = false;
    std::vector<Step> steps_;
};

}  // namespace tarvex
