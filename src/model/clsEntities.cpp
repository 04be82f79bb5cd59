/*
 * Creates entities, puts them into the keyed list and sums their sizes. The adding methods share
 * one pattern: Made fills in everything but the name, the name is set, and only then does the
 * entity join the list, since AppendNamed is given no key apart from the entity. Add passes its
 * key separately, and AddEnt goes through Add with the name as key.
 */
#include "model/clsEntities.h"

namespace tarvex {

double clsEntities::TotalSize() const {
    double total = 0.0;
    for (const EntityPtr& e : members_) {
        total += e->EntitySize();
    }
    return total;
}

EntityPtr clsEntities::AddEnt(const clsEntity& Ent) {
    return Add(Ent.EntityType(), Ent.HasChildren(), Ent.ParEnt(), Ent.EntityName(),
               Ent.EntitySize(), Ent.EntityName());
}

namespace {

// A new entity without a name yet (SetNameBelowParent needs the parent first).
EntityPtr Made(int16_t EntityType, bool HasChildren, EntityPtr ParEnt, double EntitySize) {
    auto entity = std::make_shared<clsEntity>();
    entity->SetEntityType(EntityType);
    entity->SetHasChildren(HasChildren);
    entity->SetParEnt(std::move(ParEnt));
    entity->SetEntitySize(EntitySize);
    return entity;
}

}  // namespace

EntityPtr clsEntities::Add(int16_t EntityType, bool HasChildren, EntityPtr ParEnt,
                           const QString& EntityName, double EntitySize, const QString& sKey) {
    EntityPtr entity = Made(EntityType, HasChildren, std::move(ParEnt), EntitySize);
    entity->SetEntityName(EntityName);
    members_.Append(entity, sKey);
    return entity;
}

EntityPtr clsEntities::AddNamed(int16_t EntityType, EntityPtr ParEnt, const QString& EntityName,
                                double EntitySize) {
    EntityPtr entity = Made(EntityType, false, std::move(ParEnt), EntitySize);
    entity->SetEntityName(EntityName);
    members_.AppendNamed(entity);
    return entity;
}

EntityPtr clsEntities::AddBelow(int16_t EntityType, EntityPtr ParEnt, const QString& part,
                                double EntitySize) {
    EntityPtr entity = Made(EntityType, false, std::move(ParEnt), EntitySize);
    // Must follow Made, which has set the parent that the part is relative to.
    entity->SetNameBelowParent(part);
    members_.AppendNamed(entity);
    return entity;
}

void clsEntities::Insert(int position, EntityPtr entity) {
    // Copied before the call, because arguments are evaluated in no fixed order and the move could
    // empty entity before its name is read.
    const QString key = entity->EntityName();
    members_.InsertAt(position, std::move(entity), key);
}

clsEntities clsEntities::Copy() const {
    // Takes over the key rule, so names differing only in case, such as "a" and "A", stay distinct
    // in the copy of an Exact collection.
    clsEntities copy(Rule());
    for (const EntityPtr& e : members_) {
        copy.AddEnt(*e);
    }
    return copy;
}

}  // namespace tarvex
