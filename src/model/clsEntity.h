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
//
// The name is a full path. An entity either holds it whole, or holds only the part after its
// parent's name and makes the whole when asked: a tree of a million files keeps each file's own
// name rather than a million copies of the folders' paths. Both kinds answer the same name.
class clsEntity {
public:
    double EntitySize() const { return size_; }
    void SetEntitySize(double vData) { size_ = vData; }

    // By value: a name held as a part is made here, and callers keep their own copy.
    QString EntityName() const { return below_ ? parent_->EntityName() + name_ : name_; }
    void SetEntityName(const QString& vData) {
        name_ = vData;
        below_ = false;
    }
    // Names the entity by what follows its parent's name (ParEnt must be set first); the name is
    // then made from the parent's whenever it is asked for.
    void SetNameBelowParent(const QString& part) {
        name_ = part;
        below_ = true;
    }
    // What the entity keeps of its name: the whole, or only the part after its parent's name.
    // Every character of EntityName() is in the part kept by the entity or by one above it.
    const QString& HeldName() const { return name_; }
    // The length of EntityName() without making it.
    qsizetype NameSize() const {
        return below_ ? parent_->NameSize() + name_.size() : name_.size();
    }

    const EntityPtr& ParEnt() const { return parent_; }
    // Another parent keeps the name: an entity named below its parent takes its whole name first.
    void SetParEnt(EntityPtr vData) {
        if (below_) {
            SetEntityName(EntityName());
        }
        parent_ = std::move(vData);
    }

    bool HasChildren() const { return hasChildren_; }
    void SetHasChildren(bool vData) { hasChildren_ = vData; }

    int16_t EntityType() const { return type_; }
    void SetEntityType(int16_t vData) { type_ = vData; }

    bool IsElement() const { return type_ == kElementType; }
    bool IsGroup() const { return type_ == kGroupType; }

private:
    int16_t type_ = kRootType;
    bool hasChildren_ = false;
    bool below_ = false;  // name_ is the part after the parent's name
    EntityPtr parent_;
    QString name_;
    double size_ = 0.0;
};

}  // namespace tarvex
