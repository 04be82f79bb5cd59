#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

#include "base/FileSetWriter.h"
#include "batch/ImagePaths.h"
#include "engine/DistributionResult.h"
#include "report/ListForms.h"
#include "sources/LeftOutEntry.h"

namespace tarvex {

// The file lists of a distribution, ready for rsync --files-from, tar -T or a disc-image tool:
// one file per container in processing order, named "NN-NAME.txt" (NN its place, zero-padded
// to at least two digits; NAME its name made safe), listing what was placed in it in the forms of
// ListForms; "unsorted.txt" for what fitted nowhere; "empty.txt" for what stayed unsorted only
// because it holds nothing; and "left-out.txt" for what the scan left out of the tree. Every name
// is followed by a line end, or by a NUL byte when nullSeparated, and stored in the file
// system's encoding, so that a scanned entity's name is the path of its file or directory. A
// name that starts with "#" or ";", which rsync --files-from takes for a comment (with --from0
// too), is written as "./#...", the same path to rsync, tar and xorriso.
class ListFiles {
public:
    struct File {
        QString name;  // a plain file name, without "/"
        QByteArray contents;
    };
    // A list file whose contents are made only when it is written, from the result, the forms,
    // the left-out entries and the graft points given to Outputs, which must outlive it.
    struct Output {
        QString name;
        FileSetWriter::Producer write;
        const clsEntities* entities;  // the entities it lists, when they are one collection
    };

    // Characters of a container's name kept in a file name.
    static constexpr qsizetype kNameLength = 40;

    // Throws TarvexError (str::BatchNameHasLineBreak, str::BatchNameHasNul) for a name that its
    // separator would split. With graft points, the lists of containers, unsorted.txt and
    // empty.txt hold a graft point per line instead of a name (left-out.txt keeps the names).
    static std::vector<File> Build(const DistributionResult& result, const ListForms& forms,
                                   const std::vector<LeftOutEntry>& leftOut, bool nullSeparated,
                                   const ImagePaths* graftPoints = nullptr);
    // The same files, in the same order, each made when it is written; a producer throws as
    // Build does for a name that its list cannot hold, which Check finds first.
    static std::vector<Output> Outputs(const DistributionResult& result, const ListForms& forms,
                                       const std::vector<LeftOutEntry>& leftOut, bool nullSeparated,
                                       const ImagePaths* graftPoints = nullptr);
    // Throws what Build would throw, so that a name that no list can hold stops the command
    // before anything is written. The lines are only made (and dropped) when some name of the
    // tree, the result or the left-out entries holds a character that a list may refuse.
    static void Check(const DistributionResult& result, const ListForms& forms,
                      const std::vector<LeftOutEntry>& leftOut, bool nullSeparated,
                      const ImagePaths* graftPoints, const clsEntities& tree);

    // "NN-NAME.txt": letters, digits, ".", "-" and "_" of the name are kept, every other
    // character becomes "_", and the name is cut to kNameLength characters.
    static QString FileName(int position, int count, const QString& containerName);
    static QString UnsortedFileName() { return QStringLiteral("unsorted.txt"); }
    static QString EmptyFileName() { return QStringLiteral("empty.txt"); }
    static QString LeftOutFileName() { return QStringLiteral("left-out.txt"); }
    // The marker of a list directory, naming the files that the last run wrote there.
    static QString MarkerName() { return QStringLiteral(".lists.tarvex"); }
    static QByteArray MarkerHeading() {
        return "The files named below were written here by tarvex-batch; its next run into this "
               "directory replaces them or removes them. Other files are left alone.";
    }
    // Whether a file of that name in a list directory is one that a run writes: a later run
    // replaces it or, when it writes no file of that name, removes it.
    static bool IsListFileName(const QString& name);

    // The name as a message shows it: on one line, its breaks written as \n and \r.
    static QString ShownName(QString name);
};

}  // namespace tarvex
