#pragma once

#include <QString>

#include "model/KeyedList.h"
#include "model/clsEntity.h"

namespace tarvex {

inline const QString kDefaultEntsFile = QStringLiteral("TarvexEnts.typ");

// An ordered collection of entities, keyed by name without regard to letter case: the tree itself
// (root first) and every working set. Each member is an entity object of its own; Add and AddEnt
// always create a new one. Failing operations throw TarvexError and change nothing. A collection
// made with KeyRule::Exact (the batch command's scanned tree, whose names are paths on a file
// system that tells case apart) tells keys apart by letter case, and so do the sets that the
// tree operations and the distribution run make from it.
class clsEntities {
public:
    clsEntities() = default;
    explicit clsEntities(KeyRule rule) : members_(rule) {}
    clsEntities(clsEntities&&) noexcept = default;
    clsEntities& operator=(clsEntities&&) noexcept = default;
    clsEntities(const clsEntities&) = delete;
    clsEntities& operator=(const clsEntities&) = delete;

    // Writes the entity record file; throws TarvexError when it cannot, leaving the old file.
    void SaveToFile(const QString& FN = kDefaultEntsFile) const;
    // Replaces the members by the file's contents; on failure throws and keeps the members.
    void LoadFromFile(const QString& RootName, const QString& FN = kDefaultEntsFile);

    double TotalSize() const;
    void Clear() { members_.Clear(); }

    EntityPtr AddEnt(const clsEntity& Ent);
    EntityPtr Add(int16_t EntityType, bool HasChildren, EntityPtr ParEnt, const QString& EntityName,
                  double EntitySize, const QString& sKey = QString());
    // A new entity keyed by its whole name, which the list does not keep (see AddBelow).
    EntityPtr AddNamed(int16_t EntityType, EntityPtr ParEnt, const QString& EntityName,
                       double EntitySize);
    // A new entity named by the part after its parent's name and keyed by its whole name, which
    // the list does not keep: the member of a large tree whose names do not change.
    EntityPtr AddBelow(int16_t EntityType, EntityPtr ParEnt, const QString& part,
                       double EntitySize);

    // 1-based position.
    const EntityPtr& Item(int position) const { return members_.At(position); }
    const EntityPtr& Item(const QString& key) const { return members_.At(key); }
    // The member under a key, or null when there is none.
    EntityPtr Find(const QString& key) const { return members_.Find(key); }
    bool ContainsKey(const QString& key) const { return members_.ContainsKey(key); }
    // Every member came in through AddNamed or AddBelow, so no two bear the same name.
    bool KeyedByNames() const { return members_.KeyedByNames(); }

    int Count() const { return members_.Count(); }
    bool IsEmpty() const { return members_.IsEmpty(); }

    void Remove(int position) { members_.RemoveAt(position); }
    void Remove(const QString& key) { members_.Remove(key); }

    // Appends that very entity, without a key: a list that refers to the members of another
    // (a record of a run that shares the tree's entities) and is never looked up by name.
    void AppendShared(EntityPtr entity) { members_.Append(std::move(entity), QString()); }
    // Puts that very entity back at a 1-based position (up to Count() + 1), keyed by its name,
    // as taking back an edit needs: whatever refers to it finds it again.
    void Insert(int position, EntityPtr entity);
    // The 1-based position of that very entity, or 0 when it is not a member.
    int PositionOf(const EntityPtr& entity) const { return members_.PositionOf(entity.get()); }

    // A new collection with a copy of every member, in order (copies share the parents).
    clsEntities Copy() const;

    // Enumeration in position order.
    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

    static QString FoldKey(const QString& key) { return KeyedList<clsEntity>::FoldKey(key); }
    KeyRule Rule() const { return members_.Rule(); }

private:
    KeyedList<clsEntity> members_;
};

}  // namespace tarvex
