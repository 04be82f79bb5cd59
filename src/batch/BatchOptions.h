#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "engine/SortMethod.h"

namespace tarvex {

struct DiscPreset;

// What the command line of tarvex-batch asks for (see BatchCommandLine). File names given there are
// made absolute against the current directory; an empty name means "as the settings file says". The
// directory to scan is kept as written, since it starts the names of the entities.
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
        const DiscPreset* preset = nullptr;  // the capacity was given as a disc preset
    };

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
    // directory entry and so much per byte of its name; a folder counts the same for its entry,
    // and its own overhead besides. Nothing when not given.
    std::optional<double> blockSize;
    std::optional<double> entryOverhead;
    std::optional<double> nameOverhead;
    std::optional<double> folderOverhead;
    std::optional<double> reserve;  // taken off every container
    QStringList excludes;
    QString fromList;  // "-" for standard input, else an absolute path
    ListsFormat listsFormat = ListsFormat::Plain;
    bool quiet = false;
    QString linkFarm;
    bool hardLinks = false;
    // Write the lists into a directory that holds files no run wrote there.
    bool forceLists = false;
    // Leave hidden folders out of the scan, as the window does.
    bool skipHidden = false;
    // Seconds to wait for another run that writes into one of the same directories.
    int lockWait = 10;

    // The sizes in force: those given, else, for a tree built from a scan or a list, the largest
    // that the disc presets among the containers imply, else a block of 1 and no overhead.
    double BlockSize() const;
    double EntryOverhead() const;
    double NameOverhead() const;
    double FolderOverhead() const;
    // What is taken off that container: the reserve given, else the one its preset implies for
    // a built tree, else none.
    double ReserveOf(const Container& container) const;

    // The tree is built from the file system or a list of files, not read from a record file.
    bool BuildsTree() const { return !scanDirectory.isEmpty() || !fromList.isEmpty(); }
    // The containers come from the command line, not from a record file.
    bool GivesContainers() const { return !containers.empty() || media.has_value(); }
};

}  // namespace tarvex
