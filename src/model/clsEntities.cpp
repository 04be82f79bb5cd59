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

EntityPtr clsEntities::Add(int16_t EntityType, bool HasChildren, EntityPtr ParEnt,
                           const QString& EntityName, double EntitySize, const QString& sKey) {
    auto entity = std::make_shared<clsEntity>();
    entity->SetEntityType(EntityType);
    entity->SetHasChildren(HasChildren);
    entity->SetParEnt(std::move(ParEnt));
    entity->SetEntityName(EntityName);
    entity->SetEntitySize(EntitySize);
    members_.Append(entity, sKey);
    return entity;
}

EntityPtr clsEntities::AddNamed(int16_t EntityType, EntityPtr ParEnt, const QString& EntityName,
                                double EntitySize) {
    auto entity = std::make_shared<clsEntity>();
    entity->SetEntityType(EntityType);
    entity->SetParEnt(std::move(ParEnt));
    entity->SetEntityName(EntityName);
    entity->SetEntitySize(EntitySize);
    members_.AppendNamed(entity);
    return entity;
}

EntityPtr clsEntities::AddBelow(int16_t EntityType, EntityPtr ParEnt, const QString& part,
                                double EntitySize) {
    auto entity = std::make_shared<clsEntity>();
    entity->SetEntityType(EntityType);
    entity->SetParEnt(std::move(ParEnt));
    entity->SetNameBelowParent(part);
    entity->SetEntitySize(EntitySize);
    members_.AppendNamed(entity);
    return entity;
}

void clsEntities::Insert(int position, EntityPtr entity) {
    const QString key = entity->EntityName();
    members_.InsertAt(position, std::move(entity), key);
}

clsEntities clsEntities::Copy() const {
    clsEntities copy(Rule());
    for (const EntityPtr& e : members_) {
        copy.AddEnt(*e);
    }
    return copy;
}

}  // namespace tarvex
