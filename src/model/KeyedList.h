#pragma once

#include <QHashFunctions>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

// How the keys of a list compare.
enum class KeyRule {
    IgnoreCase,  // the lists of the window and of the record files
    Exact,       // letter case counts: a tree of files on a file system that tells case apart
};

// The ordered, optionally keyed sequence behind clsEntities and clsContainers: members keep the
// order in which they were appended, positions run from 1 without gaps, and keys are unique,
// without regard to letter case unless the list was made with KeyRule::Exact. Lookup by key goes
// through a table of positions found by the hash of the key as the rule makes it (case-folded
// once, when the member comes in). Failures throw TarvexError and leave the list unchanged.
//
// The table holds 8 bytes a slot, a position and the key's hash, at most half full, rather than a
// hash of strings to members: trees of a million members are built through it. A member can be
// keyed by its own name (AppendNamed, for members that have one), which is then not kept beside it
// but asked of the member where a key is compared: such a member's name must not change while it
// is in the list. Putting a member
// in or taking one out anywhere but at the end renumbers the positions after it in the table, as
// it moves the members after it in the sequence.
template <typename T>
class KeyedList {
public:
    using Ptr = std::shared_ptr<T>;
    using const_iterator = typename std::vector<Ptr>::const_iterator;

    explicit KeyedList(KeyRule rule = KeyRule::IgnoreCase) : rule_(rule) {}

    static QString FoldKey(const QString& key) { return key.toCaseFolded(); }
    KeyRule Rule() const { return rule_; }

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }

    void Append(Ptr item, const QString& key) { Put(items_.size(), std::move(item), key); }
    // Appends a member keyed by its name, as Append with that name would, without keeping it.
    void AppendNamed(Ptr item) { PutNamed(items_.size(), std::move(item)); }

    // Puts an item at a 1-based position from 1 to Count() + 1; the members from there on move
    // one place back.
    void InsertAt(int position, Ptr item, const QString& key) {
        if (position < 1 || position > Count() + 1) {
            throw TarvexError(str::PositionOutOfRange,
                              {QString::number(position), QString::number(Count())});
        }
        Put(static_cast<size_t>(position - 1), std::move(item), key);
    }

    // The 1-based position of that very member, or 0 when it is not one.
    int PositionOf(const T* item) const {
        const auto found = std::find_if(items_.rbegin(), items_.rend(),
                                        [item](const Ptr& p) { return p.get() == item; });
        return static_cast<int>(std::distance(found, items_.rend()));
    }

    const Ptr& At(int position) const {
        CheckPosition(position);
        return items_[static_cast<size_t>(position - 1)];
    }

    const Ptr& At(const QString& key) const {
        const size_t index = IndexOf(Key(key));
        if (index == kMissing) {
            throw TarvexError(str::MissingKey, {key});
        }
        return items_[index];
    }

    // The member under a key, or null: for callers that test for presence.
    Ptr Find(const QString& key) const {
        const size_t index = IndexOf(Key(key));
        return index == kMissing ? Ptr() : items_[index];
    }

    bool ContainsKey(const QString& key) const { return IndexOf(Key(key)) != kMissing; }
    // Whether every member is keyed by its own name (AppendNamed): then no two have the same name.
    bool KeyedByNames() const { return keys_.empty() && keyed_ == items_.size(); }

    void RemoveAt(int position) {
        CheckPosition(position);
        EraseAt(static_cast<size_t>(position - 1));
    }

    void Remove(const QString& key) {
        const size_t index = IndexOf(Key(key));
        if (index == kMissing) {
            throw TarvexError(str::MissingKey, {key});
        }
        EraseAt(index);
    }

    // Gives the memory back as well: a list of a million members holds tens of megabytes.
    void Clear() {
        std::vector<Ptr>().swap(items_);
        std::vector<QString>().swap(keys_);
        std::vector<Slot>().swap(slots_);
        keyed_ = 0;
    }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    static constexpr size_t kMissing = static_cast<size_t>(-1);
    static constexpr size_t kFirstSlots = 16;

    // A keyed member's 0-based index plus one (0 for a free slot) and the hash of its key.
    struct Slot {
        uint32_t index = 0;
        uint32_t hash = 0;
    };

    QString Key(const QString& key) const { return rule_ == KeyRule::Exact ? key : FoldKey(key); }
    static uint32_t HashOf(const QString& key) { return static_cast<uint32_t>(qHash(key, 0)); }
    size_t Mask() const { return slots_.size() - 1; }

    void CheckPosition(int position) const {
        if (position < 1 || position > Count()) {
            throw TarvexError(str::PositionOutOfRange,
                              {QString::number(position), QString::number(Count())});
        }
    }

    // The slot that holds that key as the rule makes it, or the free slot where it would go.
    size_t SlotOf(const QString& key, uint32_t hash) const {
        for (size_t slot = hash & Mask();; slot = (slot + 1) & Mask()) {
            const Slot& s = slots_[slot];
            if (s.index == 0 || (s.hash == hash && KeyEquals(s.index - 1, key))) {
                return slot;
            }
        }
    }

    // Whether the keyed member at that index is under that key as the rule makes it: the kept key,
    // or for a member keyed by its name, the name.
    bool KeyEquals(size_t index, const QString& key) const {
        if (!keys_.empty() && !keys_[index].isEmpty()) {
            return keys_[index] == key;
        }
        if constexpr (requires(const T& t) { t.EntityName(); }) {
            return Key(items_[index]->EntityName()) == key;
        } else {
            return false;
        }
    }

    size_t IndexOf(const QString& key) const {
        if (key.isEmpty() || slots_.empty()) {
            return kMissing;
        }
        const Slot& s = slots_[SlotOf(key, HashOf(key))];
        return s.index == 0 ? kMissing : s.index - 1;
    }

    // Every slot whose index is `from` or after moves by `step`.
    void Renumber(size_t from, int step) {
        for (Slot& s : slots_) {
            if (s.index > from) {
                s.index = static_cast<uint32_t>(static_cast<int64_t>(s.index) + step);
            }
        }
    }

    // Takes the slot of a folded key for a member coming in at index, renumbering those after
    // it; throws, changing nothing, when the key is taken (the message names `shown`).
    void Claim(size_t index, const QString& folded, const QString& shown) {
        if ((keyed_ + 1) * 2 > slots_.size()) {
            Grow();
        }
        const uint32_t hash = HashOf(folded);
        const size_t slot = SlotOf(folded, hash);
        if (slots_[slot].index != 0) {
            throw TarvexError(str::DuplicateKey, {shown});
        }
        if (index < items_.size()) {
            Renumber(index, 1);
        }
        slots_[slot] = {static_cast<uint32_t>(index + 1), hash};
        ++keyed_;
    }

    void Put(size_t index, Ptr item, const QString& key) {
        QString folded = key.isEmpty() ? QString() : Key(key);
        if (!folded.isEmpty()) {
            Claim(index, folded, key);
        } else if (index < items_.size()) {
            Renumber(index, 1);
        }
        const auto at = static_cast<std::ptrdiff_t>(index);
        const bool keepKeys = !folded.isEmpty() || !keys_.empty();
        if (keepKeys) {
            keys_.resize(items_.size());
            keys_.insert(keys_.begin() + at, std::move(folded));
        }
        items_.insert(items_.begin() + at, std::move(item));
    }

    void EraseAt(size_t index) {
        if (!keys_.empty() && !keys_[index].isEmpty()) {
            Free(SlotOf(keys_[index], HashOf(keys_[index])));
            --keyed_;
        } else {
            FreeNamed(index);
        }
        if (!keys_.empty()) {
            keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
        }
        Renumber(index + 1, -1);
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    // A member without a kept key may be keyed by its name: its slot is the one under that name
    // that holds this very index.
    void FreeNamed(size_t index) {
        if constexpr (requires(const T& t) { t.EntityName(); }) {
            if (slots_.empty()) {
                return;
            }
            const QString key = Key(items_[index]->EntityName());
            if (key.isEmpty()) {
                return;
            }
            const size_t slot = SlotOf(key, HashOf(key));
            if (slots_[slot].index == index + 1) {
                Free(slot);
                --keyed_;
            }
        }
    }

    void PutNamed(size_t index, Ptr item) {
        const QString name = item->EntityName();
        const QString folded = Key(name);
        if (folded.isEmpty()) {
            Put(index, std::move(item), QString());
            return;
        }
        Claim(index, folded, name);
        const auto at = static_cast<std::ptrdiff_t>(index);
        if (!keys_.empty()) {
            keys_.resize(items_.size());
            keys_.insert(keys_.begin() + at, QString());
        }
        items_.insert(items_.begin() + at, std::move(item));
    }

    // Empties a slot and moves the slots after it that probed past it back, so that every probe
    // still ends at its key or at the first free slot (no markers of removed keys).
    void Free(size_t slot) {
        for (size_t next = (slot + 1) & Mask();; next = (next + 1) & Mask()) {
            const Slot& s = slots_[next];
            if (s.index == 0) {
                break;
            }
            const size_t home = s.hash & Mask();
            // The member at `next` may move to `slot` when its home is not in (slot, next].
            const bool between =
                slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
            if (!between) {
                slots_[slot] = s;
                slot = next;
            }
        }
        slots_[slot] = Slot{};
    }

    // Twice the slots. The old table is walked in order, so that its members land near their old
    // places and the new table is written almost in sequence; the hashes kept in the slots spare
    // reading the keys again.
    void Grow() {
        std::vector<Slot> old(std::max(kFirstSlots, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.index != 0) {
                size_t slot = s.hash & Mask();
                while (slots_[slot].index != 0) {
                    slot = (slot + 1) & Mask();
                }
                slots_[slot] = s;
            }
        }
    }

    KeyRule rule_;
    std::vector<Ptr> items_;
    // The key of each position as the rule makes it, empty for none; no entries at all until a
    // member with a key comes in, so that an unkeyed list of a million members (the batch
    // command's records of a run) costs its pointers only.
    std::vector<QString> keys_;
    std::vector<Slot> slots_;  // found by hash and linear probing
    size_t keyed_ = 0;         // the members with a key
};

}  // namespace tarvex
