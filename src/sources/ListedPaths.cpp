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
// every probe ends.
size_t ListedPaths::Slot(int32_t parent, std::string_view name) const {
    const size_t mask = slots_.size() - 1;
    for (size_t slot = Hash(parent, name) & mask;; slot = (slot + 1) & mask) {
        const int32_t node = slots_[slot];
        if (node == kNone) {
            return slot;
        }
        const Node& n = nodes_[static_cast<size_t>(node)];
        if (n.parent == parent && std::string_view(n.name, n.length) == name) {
            return slot;
        }
    }
}

int32_t ListedPaths::Find(int32_t parent, std::string_view name) const {
    return slots_.empty() ? kNone : slots_[Slot(parent, name)];
}

int32_t ListedPaths::FindOrAdd(int32_t parent, std::string_view name) {
    if ((nodes_.size() + 1) * 2 > slots_.size()) {
        Grow();
    }
    const size_t slot = Slot(parent, name);
    if (slots_[slot] == kNone) {
        slots_[slot] = static_cast<int32_t>(nodes_.size());
        nodes_.push_back({name.data(), static_cast<uint32_t>(name.size()), parent});
    }
    return slots_[slot];
}

void ListedPaths::Grow() {
    slots_.assign(std::max(kFirstSlots, slots_.size() * 2), kNone);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        slots_[Slot(n.parent, {n.name, n.length})] = static_cast<int32_t>(i);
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

std::span<const int32_t> ListedPaths::ChildrenOf(int32_t node) const {
    const size_t n = static_cast<size_t>(node);
    if (n + 1 >= first_.size()) {
        return {};
    }
    return {children_.data() + first_[n], first_[n + 1] - first_[n]};
}

}  // namespace tarvex
