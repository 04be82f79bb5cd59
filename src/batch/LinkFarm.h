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
// directory keeps a marker file, so that a later run replaces its NN-* folders (and removes
// those it does not write) and never touches a directory that it did not make.
class LinkFarm {
public:
    LinkFarm(const clsEntities& tree, const ListForms& forms, ImagePaths paths, bool hardLinks);

    // A directory that may not take a link farm: it holds entries of its own and no marker.
    static std::optional<TarvexError> Problem(const QString& directory);

    void AddTo(OutputSet& outputs, const QString& directory, const DistributionResult& result);

    // Files linked symbolically, once the outputs were written, because hard links failed.
    int SymbolicFallbacks() const { return *fallbacks_; }

    static QString MarkerName() { return QStringLiteral(".link-farm.tarvex"); }
    static bool IsFarmFolderName(const QString& name);

private:
    struct Line {
        QString inside;  // below the container's folder, without a leading "/"
        QString source;  // absolute, without a trailing "/"
        QString name;    // the entity's
    };

    int Build(const QByteArray& root, const std::vector<Line>& lines) const;
    int Place(const QByteArray& root, const Line& line) const;
    // A folder made of real folders and links to everything below it.
    int Mirror(const QByteArray& path, const clsEntity& group) const;
    int LinkFile(const QString& source, const QByteArray& path) const;

    const ListForms& forms_;
    ImagePaths paths_;
    bool hardLinks_;
    QHash<QString, const clsEntity*> byName_;
    std::shared_ptr<int> fallbacks_ = std::make_shared<int>(0);
};

}  // namespace tarvex
