#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "engine/SortMethod.h"

namespace tarvex {

// What the command line of tarvex-batch asks for. File names given there are made absolute
// against the current directory; an empty name means "as the settings file says". The directory
// to scan is kept as written, since it starts the names of the entities.
class BatchOptions {
public:
    enum class Action { Run, Help, Version };
    enum class Format { Text, Html, Json };
    // How a list file names an entry: its path, or a graft point "path/in/image=path/on/disk".
    enum class ListsFormat { Plain, Graft };

    // A container given with --container.
    struct Container {
        QString name;
        double capacity = 0.0;
    };

    // Reads the arguments that follow the program name; capacities are read by the number rules
    // of locale. Throws TarvexError (one of the str::Batch messages) on wrong usage.
    // --help and --version end the reading where they stand.
    static BatchOptions Parse(const QStringList& arguments,
                              const QLocale& locale = QLocale::system());

    // The synopsis and the full text of --help.
    static QString Usage();
    static QString HelpText();
    static QString VersionText();

    Action action = Action::Run;
    QString containersFile;
    QString entitiesFile;
    QString languageFile;
    SortMethod sortMethod = SortMethod::LeastFree;
    Format format = Format::Text;
    QString outputFile;  // empty: standard output (also for /dev/stdout)
    QString scanDirectory;
    std::vector<Container> containers;
    bool save = false;
    QString listsDirectory;
    bool nullSeparated = false;
    bool followLinks = false;
    // --media: as many containers of this capacity as the rest needs, after the others.
    std::optional<Container> media;
    // Sizes on the medium: a file's length rounded up to whole blocks, plus the overhead of its
    // directory entry; a folder adds the overhead once.
    double blockSize = 1.0;
    double entryOverhead = 0.0;
    double reserve = 0.0;  // taken off every container
    QStringList excludes;
    QString fromList;  // "-" for standard input, else an absolute path
    ListsFormat listsFormat = ListsFormat::Plain;
    bool quiet = false;
    QString linkFarm;
    bool hardLinks = false;

    // The tree is built from the file system or a list of files, not read from a record file.
    bool BuildsTree() const { return !scanDirectory.isEmpty() || !fromList.isEmpty(); }
    // The containers come from the command line, not from a record file.
    bool GivesContainers() const { return !containers.empty() || media.has_value(); }
};

}  // namespace tarvex
