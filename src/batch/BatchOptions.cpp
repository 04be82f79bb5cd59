#include "batch/BatchOptions.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

#include "BuildInfo.h"
#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/CapacityText.h"
#include "batch/DiscPresets.h"
#include "settings/NumberText.h"
#include "sources/ExcludePatterns.h"

namespace tarvex {

namespace {

// Splits "--name=value" and "--name value" alike and hands out the values one by one.
class ArgumentReader {
public:
    explicit ArgumentReader(const QStringList& arguments) : arguments_(arguments) {}

    bool Next() {
        if (index_ >= arguments_.size()) {
            return false;
        }
        const QString& argument = arguments_.at(index_++);
        const qsizetype equals =
            argument.startsWith(QStringLiteral("--")) ? argument.indexOf(u'=') : -1;
        name_ = equals < 0 ? argument : argument.left(equals);
        inlineValue_ = equals < 0 ? std::optional<QString>() : argument.mid(equals + 1);
        return true;
    }

    const QString& Name() const { return name_; }
    bool HasInlineValue() const { return inlineValue_.has_value(); }

    QString Value() {
        QString value;
        if (inlineValue_) {
            value = *inlineValue_;
        } else if (index_ < arguments_.size()) {
            value = arguments_.at(index_++);
        }
        if (value.isEmpty()) {
            throw TarvexError(str::BatchMissingValue, {name_});
        }
        return value;
    }

private:
    const QStringList& arguments_;
    qsizetype index_ = 0;
    QString name_;
    std::optional<QString> inlineValue_;
};

QString AbsoluteFile(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

SortMethod SortMethodValue(const QString& name, const QString& value) {
    if (value == QStringLiteral("1")) {
        return SortMethod::LeastFree;
    }
    if (value == QStringLiteral("2")) {
        return SortMethod::StopAtSmallest;
    }
    throw TarvexError(str::BatchBadValue, {name, value, QStringLiteral("1|2")});
}

BatchOptions::Format FormatValue(const QString& name, const QString& value) {
    if (value == QStringLiteral("text")) {
        return BatchOptions::Format::Text;
    }
    if (value == QStringLiteral("html")) {
        return BatchOptions::Format::Html;
    }
    if (value == QStringLiteral("json")) {
        return BatchOptions::Format::Json;
    }
    throw TarvexError(str::BatchBadValue, {name, value, QStringLiteral("text|html|json")});
}

// NAME=CAPACITY, split at the last "=": a capacity never holds one, a name may.
BatchOptions::Container ContainerValue(const QString& name, const QString& value,
                                       const QLocale& locale) {
    const qsizetype equals = value.lastIndexOf(u'=');
    if (equals <= 0 || equals == value.size() - 1) {
        throw TarvexError(str::BatchBadContainer, {name, value});
    }
    const CapacityText::Capacity capacity = CapacityText::Read(value.mid(equals + 1), locale);
    return {value.left(equals), capacity.bytes, capacity.preset};
}

// A number of bytes in the syntax of a capacity that must be whole and at least minimum.
double WholeBytes(const QString& name, const QString& value, double minimum,
                  const QLocale& locale) {
    const double bytes = CapacityText::Parse(value, locale);
    if (bytes < minimum || bytes != std::floor(bytes)) {
        throw TarvexError(str::BatchBadWholeNumber,
                          {name, QString::number(static_cast<qint64>(minimum)), value});
    }
    return bytes;
}

int SecondsValue(const QString& name, const QString& value) {
    bool ok = false;
    const int seconds = value.toInt(&ok);
    if (!ok || seconds < 0 || seconds > 24 * 60 * 60) {
        throw TarvexError(str::BatchBadSeconds, {name, value});
    }
    return seconds;
}

BatchOptions::ListsFormat ListsFormatValue(const QString& name, const QString& value) {
    if (value == QStringLiteral("plain")) {
        return BatchOptions::ListsFormat::Plain;
    }
    if (value == QStringLiteral("graft")) {
        return BatchOptions::ListsFormat::Graft;
    }
    throw TarvexError(str::BatchBadValue, {name, value, QStringLiteral("plain|graft")});
}

// The options that shape the tree and the containers; false when the name is no such option.
bool ReadSizingOption(ArgumentReader& reader, BatchOptions& options, const QLocale& locale) {
    const QString& name = reader.Name();
    if (name == QStringLiteral("--media")) {
        options.media = ContainerValue(name, reader.Value(), locale);
    } else if (name == QStringLiteral("--block-size")) {
        options.blockSize = WholeBytes(name, reader.Value(), 1.0, locale);
    } else if (name == QStringLiteral("--entry-overhead")) {
        options.entryOverhead = WholeBytes(name, reader.Value(), 0.0, locale);
    } else if (name == QStringLiteral("--name-overhead")) {
        options.nameOverhead = WholeBytes(name, reader.Value(), 0.0, locale);
    } else if (name == QStringLiteral("--folder-overhead")) {
        options.folderOverhead = WholeBytes(name, reader.Value(), 0.0, locale);
    } else if (name == QStringLiteral("--reserve")) {
        options.reserve = CapacityText::Parse(reader.Value(), locale);
    } else if (name == QStringLiteral("--exclude")) {
        const QString pattern = reader.Value();
        ExcludePatterns({pattern});  // an invalid one is wrong usage, before any work
        options.excludes << pattern;
    } else if (name == QStringLiteral("--from-list")) {
        const QString value = reader.Value();
        options.fromList = value == QStringLiteral("-") ? value : AbsoluteFile(value);
    } else if (name == QStringLiteral("--lists-format")) {
        options.listsFormat = ListsFormatValue(name, reader.Value());
    } else if (name == QStringLiteral("--link-farm")) {
        options.linkFarm = AbsoluteFile(reader.Value());
    } else {
        return false;
    }
    return true;
}

// Stores the value of an option that takes one; false when the name is no such option.
bool ReadValueOption(ArgumentReader& reader, BatchOptions& options, const QLocale& locale) {
    const QString& name = reader.Name();
    if (ReadSizingOption(reader, options, locale)) {
        return true;
    }
    if (name == QStringLiteral("--containers")) {
        options.containersFile = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--entities")) {
        options.entitiesFile = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--language")) {
        options.languageFile = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--method")) {
        options.sortMethod = SortMethodValue(name, reader.Value());
    } else if (name == QStringLiteral("--format")) {
        options.format = FormatValue(name, reader.Value());
    } else if (name == QStringLiteral("--output")) {
        // Standard output itself, not the file it may be redirected to, which is the shell's;
        // a file that is really called "-" can still be given as "./-".
        const QString value = reader.Value();
        const QString file = AbsoluteFile(value);
        const bool standardOutput =
            value == QStringLiteral("-") || file == QStringLiteral("/dev/stdout");
        options.outputFile = standardOutput ? QString() : file;
    } else if (name == QStringLiteral("--container")) {
        options.containers.push_back(ContainerValue(name, reader.Value(), locale));
    } else if (name == QStringLiteral("--scan")) {
        options.scanDirectory = reader.Value();
    } else if (name == QStringLiteral("--lists")) {
        options.listsDirectory = AbsoluteFile(reader.Value());
    } else if (name == QStringLiteral("--wait")) {
        options.lockWait = SecondsValue(name, reader.Value());
    } else {
        return false;
    }
    return true;
}

// Stores an option that takes no value; false when the name is no such option. Like --help, a
// flag written with a value is no option at all.
bool ReadFlagOption(const ArgumentReader& reader, BatchOptions& options) {
    if (reader.HasInlineValue()) {
        return false;
    }
    if (reader.Name() == QStringLiteral("--save")) {
        options.save = true;
    } else if (reader.Name() == QStringLiteral("--null")) {
        options.nullSeparated = true;
    } else if (reader.Name() == QStringLiteral("--follow-links")) {
        options.followLinks = true;
    } else if (reader.Name() == QStringLiteral("--quiet") ||
               reader.Name() == QStringLiteral("-q")) {
        options.quiet = true;
    } else if (reader.Name() == QStringLiteral("--hard-links")) {
        options.hardLinks = true;
    } else if (reader.Name() == QStringLiteral("--force-lists")) {
        options.forceLists = true;
    } else if (reader.Name() == QStringLiteral("--skip-hidden")) {
        options.skipHidden = true;
    } else {
        return false;
    }
    return true;
}

// --entities next to --scan, and --containers next to --container, is not read: it only names
// the file that --save writes, so without --save it would silently do nothing.
void CheckCombinations(const BatchOptions& options) {
    if (options.nullSeparated && options.listsDirectory.isEmpty() && options.fromList.isEmpty()) {
        throw TarvexError(str::BatchNeedsOneOf, {"--null", "--lists, --from-list"});
    }
    if (options.followLinks && options.scanDirectory.isEmpty()) {
        throw TarvexError(str::BatchNeedsOption, {"--follow-links", "--scan"});
    }
    if (!options.scanDirectory.isEmpty() && !options.fromList.isEmpty()) {
        throw TarvexError(str::BatchOptionsExclusive, {"--scan", "--from-list"});
    }
    const auto needsTree = [&options](bool given, const char* name) {
        if (given && !options.BuildsTree()) {
            throw TarvexError(str::BatchNeedsOneOf, {name, "--scan, --from-list"});
        }
    };
    needsTree(options.blockSize.has_value(), "--block-size");
    needsTree(options.entryOverhead.has_value(), "--entry-overhead");
    needsTree(options.nameOverhead.has_value(), "--name-overhead");
    needsTree(options.folderOverhead.has_value(), "--folder-overhead");
    needsTree(!options.excludes.isEmpty(), "--exclude");
    if (options.listsFormat != BatchOptions::ListsFormat::Plain &&
        options.listsDirectory.isEmpty()) {
        throw TarvexError(str::BatchNeedsOption, {"--lists-format", "--lists"});
    }
    // Graft points are read line by line; --null then only concerns the list that is read.
    if (options.listsFormat == BatchOptions::ListsFormat::Graft && options.nullSeparated &&
        options.fromList.isEmpty()) {
        throw TarvexError(str::BatchOptionsExclusive, {"--null", "--lists-format graft"});
    }
    if (options.hardLinks && options.linkFarm.isEmpty()) {
        throw TarvexError(str::BatchNeedsOption, {"--hard-links", "--link-farm"});
    }
    if (options.forceLists && options.listsDirectory.isEmpty()) {
        throw TarvexError(str::BatchNeedsOption, {"--force-lists", "--lists"});
    }
    if (options.skipHidden && options.scanDirectory.isEmpty()) {
        throw TarvexError(str::BatchNeedsOption, {"--skip-hidden", "--scan"});
    }
    if (options.save) {
        return;
    }
    if (options.BuildsTree() && !options.entitiesFile.isEmpty()) {
        throw TarvexError(
            str::BatchNeedsSave,
            {options.scanDirectory.isEmpty() ? "--from-list" : "--scan", "--entities", "--save"});
    }
    if (options.GivesContainers() && !options.containersFile.isEmpty()) {
        throw TarvexError(
            str::BatchNeedsSave,
            {options.containers.empty() ? "--media" : "--container", "--containers", "--save"});
    }
}

std::optional<BatchOptions::Action> FlagAction(const QString& name) {
    if (name == QStringLiteral("--help") || name == QStringLiteral("-h")) {
        return BatchOptions::Action::Help;
    }
    if (name == QStringLiteral("--version") || name == QStringLiteral("-V")) {
        return BatchOptions::Action::Version;
    }
    return std::nullopt;
}

// The largest value that the presets among the containers imply for a built tree, or fallback.
double Implied(const BatchOptions& options, double DiscPreset::*field, double fallback) {
    if (!options.BuildsTree()) {
        return fallback;
    }
    double implied = fallback;
    bool found = false;
    const auto take = [&](const BatchOptions::Container& c) {
        if (c.preset != nullptr) {
            implied = found ? std::max(implied, c.preset->*field) : c.preset->*field;
            found = true;
        }
    };
    for (const BatchOptions::Container& c : options.containers) {
        take(c);
    }
    if (options.media) {
        take(*options.media);
    }
    return implied;
}

}  // namespace

double BatchOptions::BlockSize() const {
    return blockSize.value_or(Implied(*this, &DiscPreset::blockSize, 1.0));
}

double BatchOptions::EntryOverhead() const {
    return entryOverhead.value_or(Implied(*this, &DiscPreset::entryOverhead, 0.0));
}

double BatchOptions::NameOverhead() const {
    return nameOverhead.value_or(Implied(*this, &DiscPreset::nameOverhead, 0.0));
}

double BatchOptions::FolderOverhead() const {
    return folderOverhead.value_or(Implied(*this, &DiscPreset::folderOverhead, 0.0));
}

double BatchOptions::ReserveOf(const Container& container) const {
    if (reserve) {
        return *reserve;
    }
    return BuildsTree() && container.preset != nullptr ? container.preset->reserve : 0.0;
}

BatchOptions BatchOptions::Parse(const QStringList& arguments, const QLocale& locale) {
    BatchOptions options;
    ArgumentReader reader(arguments);
    QSet<QString> seen;
    while (reader.Next()) {
        const QString name = reader.Name();
        if (const auto action = FlagAction(name); action && !reader.HasInlineValue()) {
            options.action = *action;
            return options;
        }
        if (!name.startsWith(u'-')) {
            throw TarvexError(str::BatchUnexpectedArgument, {name});
        }
        if (seen.contains(name) && name != QStringLiteral("--container") &&
            name != QStringLiteral("--exclude")) {
            throw TarvexError(str::BatchRepeatedOption, {name});
        }
        if (!ReadFlagOption(reader, options) && !ReadValueOption(reader, options, locale)) {
            throw TarvexError(str::BatchUnknownOption, {name});
        }
        seen.insert(name);
    }
    CheckCombinations(options);
    return options;
}

QString BatchOptions::Usage() {
    return QStringLiteral(
        "Usage: tarvex-batch [--containers FILE] [--entities FILE] [--language FILE]\n"
        "                    [--method 1|2] [--format text|html|json] [--output FILE]\n"
        "                    [--container NAME=CAPACITY]... [--media NAME=CAPACITY]\n"
        "                    [--reserve BYTES] [--scan DIR [--follow-links] [--skip-hidden]\n"
        "                    | --from-list FILE|-] [--exclude PATTERN]...\n"
        "                    [--block-size BYTES] [--entry-overhead BYTES]\n"
        "                    [--name-overhead BYTES] [--folder-overhead BYTES]\n"
        "                    [--save] [--lists DIR [--lists-format plain|graft] [--force-lists]]\n"
        "                    [--null] [--link-farm DIR [--hard-links]] [--wait SECONDS]\n"
        "                    [-q|--quiet]\n");
}

QString BatchOptions::HelpText() {
    return Usage() + QStringLiteral(R"help(
Distributes groups and elements over containers, largest container first, and writes the
result report: what the window does on Load followed by Result, without asking anything. The
containers come from a container record file or from --container options, the groups and
elements from an entity record file or from a scan of a directory.

The lists:
  --containers FILE   Container record file. Default: "CntnrsFileName" in section "Files"
                      of Tarvex.ini next to the program, else TarvexCntnrs.typ there.
                      With --container it is not read; it names the file --save writes.
                      Example: --containers boxes.typ
  --container NAME=CAPACITY
                      A container, instead of the container record file; repeat it for
                      more. NAME runs up to the last "=" and may hold "=" itself. CAPACITY
                      is a number as your locale writes numbers, optionally followed by a
                      unit: k, M, G, T (powers of 1000) or Ki, Mi, Gi, Ti (powers of 1024);
                      or a disc preset: cd (737280000 bytes), dvd (4700372992), dvd-dl
                      (8543666176), bd (25025314816), bd-dl (50050629632). Units and presets
                      are case-sensitive. With --scan or --from-list a preset also sizes
                      what goes on the disc as a disc image stores it: --block-size 2048
                      --entry-overhead 200 --name-overhead 4 --folder-overhead 4608, and a
                      reserve of 1Mi on each disc of the preset, unless those options are
                      given; a plain number implies nothing.
                      Example: --container "Disc 1=dvd" --container Stick=14.5Gi
  --media NAME=CAPACITY
                      As many containers of this capacity (same syntax as --container) as
                      the rest needs, named "NAME 1", "NAME 2", ..., after the others: as
                      many as it takes until one more would stay empty or nothing is left.
                      Example: --media CD=cd
  --reserve BYTES     Room taken off every container, for a catalogue or parity data; the
                      report shows what is left. A reserve larger than a container is wrong
                      usage.
                      Example: --reserve 20M
  --entities FILE     Entity record file. Default: "EntsFileName" of Tarvex.ini, else
                      TarvexEnts.typ next to the program. With --scan it is not read; it
                      names the file --save writes.
                      Example: --entities /data/lists/files.typ
  --scan DIR          Build the tree from the directory DIR instead, as the window's scan
                      does: DIR becomes a group under the root, every sub-directory a group,
                      every file an element sized by its length in bytes, each named by its
                      full path starting with DIR as written (a directory's ends in "/").
                      Hidden files and folders count, as in rsync and tar, and so does
                      every link, sized by its own length as rsync -a, tar and genisoimage
                      -r store it. Devices, FIFOs, sockets, what cannot be read (a file
                      that you may not read included) and names that are not UTF-8 are
                      left out: each is named on standard error, in left-out.txt and in
                      the JSON, and the status is then 3. Names that differ only in letter
                      case are different files and both count.
                      Example: --scan photos
  --follow-links      Size a link to a file by its target instead, for copies made with
                      rsync -L or tar -h. Links to directories, broken links and links to
                      special files are then left out; links whose targets lie outside DIR
                      are named in a warning. Needs --scan.
                      Example: --follow-links --scan /usr/lib
  --skip-hidden       Leave hidden folders (names starting with ".") out of the scan, as the
                      window's scan does; each is named as left out, and the status is 3.
                      Needs --scan.
                      Example: --skip-hidden --scan photos
  --from-list FILE    Build the tree from a list of files instead, one "SIZE<TAB>PATH" per
                      line, as find DIR -type f -printf '%s\t%p\n' prints it; - is standard
                      input. The tree is the one a scan of those paths gives: its top group
                      is the folder all paths lie in, and a PATH ending in "/" is a folder.
                      A bad line stops the command with the line's number. With --null the
                      records end in NUL bytes (find -printf '%s\t%p\0').
                      Example: --from-list files.txt
  --exclude PATTERN   Leave away what PATTERN matches, as rsync and tar read patterns: *, ?
                      and [...] within a name, ** across folders; without "/" it matches a
                      name at any depth, with "/" the path below DIR; a trailing "/" matches
                      folders only, which are then not entered. Repeat it for more. Excluded
                      entries are not left out: the JSON counts them in "excluded". A
                      pattern that is not valid ("[z-a]") is wrong usage. Needs --scan or
                      --from-list.
                      Example: --exclude '*.tmp' --exclude .cache/ --exclude 'build/**/*.o'
  --block-size BYTES  Size every file by whole blocks: its length rounded up to BYTES.
                      Default 1. Needs --scan or --from-list.
                      Example: --block-size 2048
  --entry-overhead BYTES
                      Add BYTES to every file and every folder, for its directory entry.
                      Default 0. Needs --scan or --from-list.
                      Example: --entry-overhead 1024
  --name-overhead BYTES
                      Add BYTES more to every file and folder for each byte of its name, for
                      names that a disc stores in several directory trees; the entry's
                      overhead and this then count in whole steps of 512 bytes. Default 0.
                      Needs --scan or --from-list.
                      Example: --name-overhead 4
  --folder-overhead BYTES
                      Add BYTES more to every folder, for the sectors of its own listings.
                      Default 0. Needs --scan or --from-list.
                      Example: --folder-overhead 4608
  --save              Also write both record files of this run's lists, the files that the
                      window's F2 writes and F3 loads: those named by --containers and
                      --entities, else by Tarvex.ini, else the default files. As F2 does,
                      a save that changes them keeps their old contents as FILE.bak. A record
                      holds at most 112 bytes of an entity's name and its parent's name
                      together, and the record files tell names apart without regard to
                      case: a longer pair, or two names that differ only in letter case,
                      stops the command before anything is written.
                      Example: --save --scan photos --container Disc=dvd
  --language FILE     Language file for the report texts and messages. Default:
                      "LngFileName" in section "Language" of Tarvex.ini, else English.
                      Example: --language Deutsch.lng

The run and its results:
  --method 1|2        Sort method. 1 (default) searches every combination for each
                      container; 2 stops a container's search as soon as a better fit
                      leaves no more free space than the smallest candidate's size.
                      Example: --method 2
  --format text|html|json
                      Report format, default text. json gives the same result as one JSON
                      document: "containers" in processing order, each with "name",
                      "capacity", "used", "free" and the placed "entities" (each with "name",
                      "kind", "size" and "listed": "whole" or "contents"), then the
                      "unsorted" entities (also with "empty"), then "leftOut", what the scan
                      left out, each with "name" and "reason".
                      Example: --format json
  --output FILE       Write the report to FILE, replacing it without asking (a link there
                      is replaced, never written through). A device, a FIFO or a terminal
                      of yours or root's is written into, not replaced; - and /dev/stdout
                      mean standard output, the default.
                      Example: --output result.htm
  --lists DIR         Also write into the directory DIR, made when it is missing, one file
                      per container, NN-NAME.txt, where NN is its place in processing order
                      (01 the largest; more digits beyond 99 containers) and NAME its name
                      with every character but letters, digits, ".", "-" and "_" replaced by
                      "_", cut to 40 characters; unsorted.txt for what fitted nowhere;
                      empty.txt for what stayed unsorted only because it holds nothing; and
                      left-out.txt for what the scan left out. A directory is listed by its
                      own name, ending in "/", only when everything below it on disk was
                      counted; otherwise its counted files and empty sub-folders are listed
                      one by one. A name that starts with "#" or ";" is written as "./#...",
                      since rsync takes such a line for a comment. DIR keeps a file
                      .lists.tarvex naming the files the run wrote: the next run replaces
                      them and removes those it does not write again; no other file is
                      touched. DIR must be yours and writable by you alone, and new, empty
                      or a list directory of an earlier run.
                      Example: --lists lists
  --force-lists       Write the lists into a DIR that holds files that no run wrote there,
                      replacing those of the same names; nothing else is removed. Needs
                      --lists.
                      Example: --force-lists --lists .
  --lists-format plain|graft
                      plain (default) names each entry by its path; graft writes graft
                      points, path/in/image=path/on/disk, with DIR's contents at the root of
                      the image, for genisoimage -graft-points -path-list and xorriso
                      -pathspecs as_mkisofs -path-list. A file whose name ends in "\",
                      which genisoimage cannot read back, is left out and named. Needs
                      --lists.
                      Example: --lists-format graft --lists lists
  --null              End every name in the list files with a NUL byte instead of a line
                      end, for names that hold line breaks (rsync --from0, tar --null); and
                      read the records of --from-list separated by NUL bytes. Needs --lists
                      or --from-list; graft lists are always lines.
                      Example: --null --lists lists
  --link-farm DIR     Also make in DIR, per container, a folder NN-NAME holding symbolic
                      links laid out as inside the image, which a burning program takes as
                      it stands (genisoimage -f follows the links). Written with the other
                      outputs, all or none; DIR must be yours and writable by you alone,
                      and new, empty, or an earlier link farm, whose folders are then
                      replaced. A name with an empty, "." or ".." part is refused.
                      Example: --link-farm farm
  --hard-links        Make the link farm of hard links, where the file system allows them
                      (else symbolic ones, with a warning). Needs --link-farm.
                      Example: --hard-links --link-farm farm
  --wait SECONDS      How long to wait for another run that writes into one of the same
                      directories, before giving up (status 1). Default 10.
                      Example: --wait 60
  -q, --quiet         No progress line and no warnings; errors are still told.
                      Example: --quiet --lists lists
  -h, --help          Show this help and exit.
  -V, --version       Show the version and exit.

A relative FILE or DIR is taken relative to the current directory. Ctrl+C, SIGTERM and SIGHUP
cancel a scan or a run; nothing is written then. All results are written only after the run
succeeded, all of them or none: each is staged beside its target, and only once every one is
complete are they put in place; a failure on the way puts the old files back, and a run that is
killed meanwhile is put right by the next run into the same directory. One run at a time writes
into a directory. An output that is also an input, or another output, is refused before any
work. An input record file that is missing or is no regular file is an error; nothing is
created.

Exit status: 0 done, 1 refused or failed (the reason goes to standard error), 2 wrong usage,
3 done, but the scan left entries out (they are named on standard error), 130 cancelled.

Examples:
  tarvex-batch --containers boxes.typ --entities files.typ > result.txt
  tarvex-batch --method 2 --format html --output result.htm
  tarvex-batch --scan photos --container "Disc 1=dvd" --container "Disc 2=dvd" \
               --lists lists --output result.txt
  rsync -a -r --files-from=lists/01-Disc_1.txt . /media/disc1/
  tarvex-batch --scan photos --media CD=cd --lists lists --lists-format graft --output -
  genisoimage -r -J -joliet-long -D -graft-points -path-list lists/01-CD_1.txt -o cd1.iso
)help");
}

QString BatchOptions::VersionText() {
    const QLocale c(QLocale::C);
    return QStringLiteral("tarvex-batch ") + NumberText::Format(build::kVersionMajor, c) + u'.' +
           NumberText::Format(build::kVersionMinor, c) + u'.' +
           NumberText::Format(build::kVersionRevision, c) + u'\n';
}

}  // namespace tarvex
