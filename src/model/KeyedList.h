#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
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
// through a hash of the case-folded key. Failures throw TarvexError and leave the list unchanged.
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

    void Append(Ptr item, const QString& key) {
        QString folded = key.isEmpty() ? QString() : Key(key);
        if (!folded.isEmpty() && index_.contains(folded)) {
            throw TarvexError(str::DuplicateKey, {key});
        }
        if (!folded.isEmpty()) {
            index_.insert(folded, item);
        }
        items_.push_back(std::move(item));
        keys_.push_back(std::move(folded));
    }

    // Puts an item at a 1-based position from 1 to Count() + 1; the members from there on move
    // one place back.
    void InsertAt(int position, Ptr item, const QString& key) {
        if (position < 1 || position > Count() + 1) {
            throw TarvexError(str::PositionOutOfRange,
                              {QString::number(position), QString::number(Count())});
        }
        QString folded = key.isEmpty() ? QString() : Key(key);
        if (!folded.isEmpty() && index_.contains(folded)) {
            throw TarvexError(str::DuplicateKey, {key});
        }
        if (!folded.isEmpty()) {
            index_.insert(folded, item);
        }
        const auto at = static_cast<std::ptrdiff_t>(position - 1);
        items_.insert(items_.begin() + at, std::move(item));
        keys_.insert(keys_.begin() + at, std::move(folded));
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
        const auto it = index_.constFind(Key(key));
        if (it == index_.constEnd()) {
            throw TarvexError(str::MissingKey, {key});
        }
        return it.value();
    }

    // The member under a key, or null: for callers that test for presence.
    Ptr Find(const QString& key) const { return index_.value(Key(key)); }

    bool ContainsKey(const QString& key) const { return index_.contains(Key(key)); }

    void RemoveAt(int position) {
        CheckPosition(position);
        EraseAt(static_cast<size_t>(position - 1));
    }

    void Remove(const QString& key) {
        const QString folded = Key(key);
        const auto it = index_.constFind(folded);
        if (it == index_.constEnd()) {
            throw TarvexError(str::MissingKey, {key});
        }
        // Searching from the back finds recently added members (the usual case) at once.
        EraseAt(static_cast<size_t>(PositionOf(it.value().get()) - 1));
    }

    void Clear() {
        items_.clear();
        keys_.clear();
        index_.clear();
    }

    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

private:
    QString Key(const QString& key) const { return rule_ == KeyRule::Exact ? key : FoldKey(key); }

    void CheckPosition(int position) const {
        if (position < 1 || position > Count()) {
            throw TarvexError(str::PositionOutOfRange,
                              {QString::number(position), QString::number(Count())});
        }
    }

    void EraseAt(size_t index) {
        if (!keys_[index].isEmpty()) {
            index_.remove(keys_[index]);
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
    }

    KeyRule rule_;
    std::vector<Ptr> items_;
    std::vector<QString> keys_;  // the key of each position as the rule makes it, empty for none
    QHash<QString, Ptr> index_;
};

}  // namespace tarvex
