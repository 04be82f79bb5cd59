#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "model/TreeIndex.h"
#include "model/clsEntities.h"

namespace tarvex {

// How the list files name a group: by its own name, which rsync -r, tar and xorriso take with
// everything below it, only when everything below it on disk was counted into its size; otherwise
// by what was counted, file by file, so that a copy takes exactly what the plan measured. Only a
// scan can vouch for a directory; a group of a record file that holds anything is always listed
// by its contents.
class ListForms {
public:
    enum class Form {
        Whole,     // its name stands for it: an element, or a group that is complete
        Contents,  // its counted files and empty sub-folders stand for it, one by one
    };

    // A tree from a record file.
    explicit ListForms(const clsEntities& tree);
    // A scanned tree, with the names of its complete groups.
    ListForms(const clsEntities& tree, QSet<QString> completeGroups);

    Form FormOf(const clsEntity& e) const;
    // The names that a list holds for e, in tree order: its own name when it is Whole; else,
    // for each child, the child's lines. A complete sub-folder is one line, so an empty one is
    // recreated by the copy; a group with nothing counted in it and something left out gives none,
    // since its name would take what was left out.
    QStringList Lines(const clsEntity& e) const;
    // The same lines one by one, to line(name), without holding them all: a folder of a large
    // tree has hundreds of thousands.
    void ForEachLine(const clsEntity& e, const std::function<void(const QString&)>& line) const;

    // Nothing counted in it: an empty file, or a folder that holds only empty ones. The run never
    // places such an entity, since a size of 0 improves no container.
    static bool IsEmpty(const clsEntity& e) { return e.EntitySize() == 0.0; }

    // The unsorted entities without those below an unsorted group: a directory is listed
    // once, which a tool then takes whole, rather than with its contents a second time.
    static std::vector<EntityPtr> OutermostUnsorted(const clsEntities& unsorted);

    // The members directly inside an entity, in the order of the tree.
    std::vector<const clsEntity*> ChildrenOf(const clsEntity& e) const;

private:
    TreeIndex index_;
    std::optional<QSet<QString>> completeGroups_;  // none for a record file's tree
};

}  // namespace tarvex
