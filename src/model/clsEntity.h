#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace tarvex {

class clsEntity;
using EntityPtr = std::shared_ptr<clsEntity>;

// Values of EntityType. Other values can come from a record file and are kept as they are.
inline constexpr int16_t kRootType = 0;
inline constexpr int16_t kElementType = 1;
inline constexpr int16_t kGroupType = 2;

// One node of the entity tree: the root, a group or an element. An entity keeps its parent alive
// (shared ownership through ParEnt); a parent does not know its children, which the tree
// operations find by the parent's name.
class clsEntity {
public:
    double EntitySize() const { return size_; }
    void SetEntitySize(double vData) { size_ = vData; }

    const QString& EntityName() const { return name_; }
    void SetEntityName(const QString& vData) { name_ = vData; }

    const EntityPtr& ParEnt() const { return parent_; }
    void SetParEnt(EntityPtr vData) { parent_ = std::move(vData); }

    bool HasChildren() const { return hasChildren_; }
    void SetHasChildren(bool vData) { hasChildren_ = vData; }

    int16_t EntityType() const { return type_; }
    void SetEntityType(int16_t vData) { type_ = vData; }

    bool IsElement() const { return type_ == kElementType; }
    bool IsGroup() const { return type_ == kGroupType; }

private:
    int16_t type_ = kRootType;
    bool hasChildren_ = false;
    EntityPtr parent_;
    QString name_;
    double size_ = 0.0;
};

}  // namespace tarvex
