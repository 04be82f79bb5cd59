#pragma once

#include <QString>

namespace tarvex {

// Where an entry of the tree lies inside a disc image or a link farm: its path below the tree's
// top folder (the scanned directory, or the folder a file list describes), so that the top
// folder's contents come to the image's root. A tree of a record file has no such folder; its
// names are taken as they are, without a leading "/".
class ImagePaths {
public:
    explicit ImagePaths(QString topFolder = {}) : top_(std::move(topFolder)) {}

    // The path inside the image, starting with "/"; a folder's ends with "/", the top folder's
    // is "/".
    QString Inside(const QString& name) const;
    // The graft point of genisoimage -graft-points and xorriso -pathspecs on: "inside=on disk",
    // with "\" and "=" escaped by "\" on both sides.
    QString GraftPoint(const QString& name) const;

private:
    QString top_;
};

}  // namespace tarvex
