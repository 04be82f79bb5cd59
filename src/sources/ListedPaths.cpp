#include "sources/ListedPaths.h"

#include <algorithm>
#include <functional>

namespace tarvex {

namespace {

constexpr size_t kFirstSlots = 1024;

size_t Hash(int32_t parent, std::string_view name) {
    return std::hash<std::string_view>{}(name) ^
           (static_cast<size_t>(static_cast<uint32_t>(parent)) * 0x9E3779B97F4A7C15ULL);
}

}  // namespace

// The first free slot, or the one that holds that name: the table stays at most half full, so
// every probe ends. A slot keeps the low half of its name's hash, so that a probe past other
// names rarely has to read their nodes and bytes.
size_t ListedPaths::Slot(int32_t parent, std::string_view name, size_t hash) const {
    const size_t mask = slots_.size() - 1;
    const auto tag = static_cast<uint32_t>(hash);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const Entry& entry = slots_[slot];
        if (entry.node == kNone) {
            return slot;
        }
        if (entry.tag != tag) {
            continue;
        }
        const Node& n = nodes_[static_cast<size_t>(entry.node)];
        if (n.parent == parent && std::string_view(n.name, n.length) == name) {
            return slot;
        }
    }
}

int32_t ListedPaths::Find(int32_t parent, std::string_view name) const {
    return slots_.empty() ? kNone : slots_[Slot(parent, name, Hash(parent, name))].node;
}

int32_t ListedPaths::FindOrAdd(int32_t parent, std::string_view name) {
    if ((nodes_.size() + 1) * 2 > slots_.size()) {
        Grow();
    }
    const size_t hash = Hash(parent, name);
    Entry& entry = slots_[Slot(parent, name, hash)];
    if (entry.node == kNone) {
        entry = {static_cast<int32_t>(nodes_.size()), static_cast<uint32_t>(hash)};
        nodes_.push_back({name.data(), static_cast<uint32_t>(name.size()), parent});
    }
    return entry.node;
}

// Twice the slots, the old table walked in order so that the new one is written almost in
// sequence; the hashes kept in the slots give every node its place without its name.
void ListedPaths::Grow() {
    std::vector<Entry> old(std::max(kFirstSlots, slots_.size() * 2));
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Entry& entry : old) {
        if (entry.node != kNone) {
            size_t slot = entry.tag & mask;
            while (slots_[slot].node != kNone) {
                slot = (slot + 1) & mask;
            }
            slots_[slot] = entry;
        }
    }
}

void ListedPaths::SortChildren() {
    first_.assign(nodes_.size() + 1, 0);
    for (const Node& n : nodes_) {
        if (n.parent != kNone) {
            ++first_[static_cast<size_t>(n.parent) + 1];
        }
    }
    for (size_t i = 1; i < first_.size(); ++i) {
        first_[i] += first_[i - 1];
    }
    children_.assign(first_.back(), kNone);
    std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].parent != kNone) {
            children_[next[static_cast<size_t>(nodes_[i].parent)]++] = static_cast<int32_t>(i);
        }
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
        std::sort(children_.begin() + first_[i], children_.begin() + first_[i + 1],
                  [this](int32_t a, int32_t b) { return NameOf(a) < NameOf(b); });
    }
}

void ListedPaths::ForgetNames() {
    std::vector<Entry>().swap(slots_);
}

std::span<const int32_t> ListedPaths::ChildrenOf(int32_t node) const {
    const size_t n = static_cast<size_t>(node);
    if (n + 1 >= first_.size()) {
        return {};
    }
    return {children_.data() + first_[n], first_[n + 1] - first_[n]};
}

void ListedPaths::KeepNames() {
    size_t total = 0;
    for (const Node& n : nodes_) {
        total += n.length;
    }
    std::vector<char> names(total);
    char* at = names.data();
    for (Node& n : nodes_) {
        std::copy_n(n.name, n.length, at);
        n.name = at;
        at += n.length;
    }
    names_ = std::move(names);
}

}  // namespace tarvex
