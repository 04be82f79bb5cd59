#pragma once

#include <QString>

#include <vector>

#include "model/clsEntities.h"

namespace tarvex {

// What the tree view shows of the entity tree, apart from any widget: one description per node,
// parents before their children, in the order in which the view adds them. A node stands for an
// entity reached from the root through parents whose has-children flag is set; the children of
// each parent are found through an index by the parent's exact name, built once per call, so the
// whole description costs one pass over the tree.
class EntityTreeAdaptor {
public:
    struct Node {
        QString key;        // the entity's name
        QString parentKey;  // empty for the root node
        QString text;
        QString imageKey;  // "Root", "Group", "Element", or empty for any other type
        bool makeVisible;  // elements: their ancestors are expanded
        // The entity's size; for the root node, the sum of what lies directly below it.
        double size;
        bool operator==(const Node&) const = default;
    };

    // The interface texts the nodes are made of.
    struct Labels {
        QString root;     // the root node's key and text
        QString element;  // prefix of an element's text
        QString group;    // prefix of a group's text
    };

    static std::vector<Node> Nodes(const clsEntities& Ents, const Labels& labels);
    // The image of an entity type: "Root", "Group", "Element", or empty for any other type.
    static QString ImageKey(int16_t entityType);

private:
    // Prefix, blank, the name between double quotes, blank, the size between parentheses.
    static QString NodeText(const clsEntity& e, const Labels& labels);
};

}  // namespace tarvex
