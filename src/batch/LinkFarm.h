#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "base/TarvexError.h"
#include "batch/ImagePaths.h"
#include "batch/OutputSet.h"
#include "engine/DistributionResult.h"
#include "report/ListForms.h"

namespace tarvex {

// Per container a folder "NN-NAME" (named as its list file, without ".txt") holding a tree of
// links that mirrors what the container received, laid out as inside the image, so that a
// burning program takes the folder as it stands (genisoimage -f follows the links; hard links
// need nothing). The entries are those of the list files: a complete folder is one link to it,
// any other placed folder is made of real folders and links to what was counted. With hard links,
// every file is a hard link of its own, and a folder that the file system will not link into is
// linked symbolically instead.
//
// The folders are outputs of the run, put in place with the others or not at all. The link farm
// directory keeps a marker file naming them (see OutputSet), so that a later run replaces them
// (and removes those it does not write) and never touches an entry that it did not make. Every
// folder and link is made inside the folder being built, part by part and never through a link,
// and a name with an empty, "." or ".." part is refused before anything is made: nothing lands
// outside the farm, whatever the names of the tree.
class LinkFarm {
public:
    LinkFarm(const clsEntities& tree, const ListForms& forms, ImagePaths paths, bool hardLinks);

    // The farm directory with its rules (see OutputSet).
    static OutputSet::Folder FarmFolder(const QString& directory);

    // Throws TarvexError (str::BatchLinkFarmBadName) for a name that cannot be laid out.
    void AddTo(OutputSet& outputs, const QString& directory, const DistributionResult& result);

    // Files linked symbolically, once the outputs were written, because hard links failed.
    int SymbolicFallbacks() const { return *fallbacks_; }

    static QString MarkerName() { return QStringLiteral(".link-farm.tarvex"); }
    // What a link farm of an earlier version, whose marker names nothing, holds of its own.
    static bool IsFarmFolderName(const QString& name);

private:
    struct Line {
        QString inside;  // below the container's folder, without a leading "/"
        QString source;  // absolute, without a trailing "/"
        QString name;    // the entity's
    };

    int Build(int parentFd, const char* name, const std::vector<Line>& lines) const;
    int Place(int rootFd, const Line& line) const;
    // A folder made of real folders and links to everything below it.
    int Mirror(int dirFd, const clsEntity& group) const;
    int LinkFile(const QString& source, int dirFd, const char* name) const;

    const ListForms& forms_;
    ImagePaths paths_;
    bool hardLinks_;
    QHash<QString, const clsEntity*> byName_;
    std::shared_ptr<int> fallbacks_ = std::make_shared<int>(0);
};

}  // namespace tarvex
