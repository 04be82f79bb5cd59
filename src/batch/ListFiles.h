#pragma once

#include <QString>

#include <vector>

#include "batch/FileSetWriter.h"
#include "engine/DistributionResult.h"

namespace tarvex {

// The file lists of a distribution, ready for rsync --files-from, tar -T or a disc-image tool:
// one file per container in processing order, named "NN-NAME.txt" (NN its place, zero-padded
// to at least two digits; NAME its name made safe), listing the names of the entities placed in
// it; and "unsorted.txt" for the entities that fitted nowhere. Every name is followed by a line
// end, or by a NUL byte when nullSeparated, and stored in the file system's encoding, so that a
// scanned entity's name is the path of its file or directory.
class ListFiles {
public:
    // Characters of a container's name kept in a file name.
    static constexpr qsizetype kNameLength = 40;

    static std::vector<FileSetWriter::File> Build(const DistributionResult& result,
                                                  bool nullSeparated);

    // "NN-NAME.txt": letters, digits, ".", "-" and "_" of the name are kept, every other
    // character becomes "_", and the name is cut to kNameLength characters.
    static QString FileName(int position, int count, const QString& containerName);
    static QString UnsortedFileName() { return QStringLiteral("unsorted.txt"); }

    // The unsorted entities without those below an unsorted group: a directory is listed
    // once, which a tool then takes whole, rather than with its contents a second time.
    static std::vector<EntityPtr> OutermostUnsorted(const clsEntities& unsorted);
};

}  // namespace tarvex
