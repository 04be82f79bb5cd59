#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarvex {

// The paths of a list as a tree of names: every folder and file once, its name a piece of the
// list's own bytes (which must outlive it, until KeepNames), found again by its folder and name
// through one table of numbers; no path is copied. Nodes are numbered from 0 in the order they were
// made.
//
//     ListedPaths paths;
//     int32_t node = ListedPaths::kNone;
//     for (std::string_view part : {"photos", "trip", "a.jpg"}) {
//         node = paths.FindOrAdd(node, part);
//     }
//     paths.SortChildren();
//     for (int32_t child : paths.ChildrenOf(paths.Find(ListedPaths::kNone, "photos"))) { ... }
class ListedPaths {
public:
    static constexpr int32_t kNone = -1;

    struct Node {
        const char* name;
        uint32_t length;
        int32_t parent;       // kNone for the first name of a path
        int64_t size = 0;     // a listed file's
        int32_t line = 0;     // the record that listed it; 0 when it was only passed through
        int32_t through = 0;  // the first record whose path passed through it; 0 when none
        bool folder = false;  // listed as a folder, or passed through
        bool excluded = false;
    };

    // The node of that name in that folder (kNone for the first name of a path), or kNone.
    int32_t Find(int32_t parent, std::string_view name) const;
    // The same, made when missing.
    int32_t FindOrAdd(int32_t parent, std::string_view name);

    Node& operator[](int32_t node) { return nodes_[static_cast<size_t>(node)]; }
    const Node& operator[](int32_t node) const { return nodes_[static_cast<size_t>(node)]; }
    std::string_view NameOf(int32_t node) const {
        const Node& n = (*this)[node];
        return {n.name, n.length};
    }
    size_t Count() const { return nodes_.size(); }

    // Orders the children of every node by the bytes of their names, for ChildrenOf. Nodes added
    // afterwards are not among them.
    void SortChildren();
    // Lets go of the table through which names are found, for a walk over ChildrenOf that needs
    // none: for a list of a million paths it is 32 MB, freed before the walk builds the tree.
    // Find finds nothing afterwards, and FindOrAdd may no longer be called.
    void ForgetNames();
    std::span<const int32_t> ChildrenOf(int32_t node) const;
    // Copies every name into a block of its own, each once, so that the list's bytes can go
    // before the walk: a list repeats its folders' paths in every record, and a million records
    // are about 50 MB where their names are a fifth of that.
    void KeepNames();

private:
    // A node of the table and the low half of its name's hash, which also gives its first slot.
    struct Entry {
        int32_t node = kNone;
        uint32_t tag = 0;
    };

    size_t Slot(int32_t parent, std::string_view name, size_t hash) const;
    void Grow();

    std::vector<Node> nodes_;
    std::vector<Entry> slots_;     // found by hash and linear probing
    std::vector<uint32_t> first_;  // where the children of each node begin in children_
    std::vector<int32_t> children_;
    std::vector<char> names_;  // the names, once KeepNames copied them
};

}  // namespace tarvex
