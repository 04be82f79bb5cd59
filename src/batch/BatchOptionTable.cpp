/*
 * Holds the one table of the command's options, the functions that read their values, and the
 * lookups and texts made from the table. BatchCommandLine finds an entry with Find, calls its
 * store with the name as typed, the value and the locale, and afterwards enforces needsOneOf and
 * notWith. BatchHelp prints the same entries in the same order, so a change to an entry reaches
 * parsing, checks and help together. A value that cannot be read throws TarvexError before the
 * store changes its field. The table is built once and not changed afterwards, which keeps the
 * pointers and spans given out valid.
 */
#include "batch/BatchOptionTable.h"

#include <QFileInfo>

#include <cmath>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/BatchOptions.h"
#include "batch/CapacityText.h"
#include "batch/DiscPresets.h"
#include "batch/ExcludePatterns.h"
#include "settings/NumberText.h"

namespace tarvex {

namespace {

using Option = BatchOptionTable::Option;
using Section = BatchOptionTable::Section;
using Completion = BatchOptionTable::Completion;

// Ties a relative path to the directory that is current while the command line is read: in /data,
// "lists/a.txt" becomes "/data/lists/a.txt". The file need not exist, and links are not resolved.
// The store of --scan leaves its value alone instead, because the names in the tree start with DIR
// as it was written.
QString AbsoluteFile(const QString& file) {
    return QFileInfo(file).absoluteFilePath();
}

// A value of choice: the position of value among the option's words, or wrong usage. A store
// maps the position to its value in an array in the order of the words.
qsizetype Choice(const QString& name, const QString& value) {
    // The result is used without a null test, so name must belong to an entry of the table. Parse
    // meets this by passing on the name with which it found the option.
    const Option* option = BatchOptionTable::Find(name);
    const QStringList words = BatchOptionTable::Words(*option);
    // The comparison is exact and minds letter case: for "text|html|json", "html" gives 1, while
    // "HTML" gives -1 and is refused. For an option whose completion is not Words the list is
    // empty, so every value would be refused.
    const qsizetype at = words.indexOf(value);
    if (at < 0) {
        // The third argument is the option's value text, such as "text|html|json", so that the
        // message can name the accepted words.
        throw TarvexError(str::BatchBadValue, {name, value, QString::fromLatin1(option->value)});
    }
    return at;
}

// NAME=CAPACITY, split at the last "=": a capacity never holds one, a name may.
BatchOptions::Container ContainerValue(const QString& name, const QString& value,
                                       const QLocale& locale) {
    const qsizetype equals = value.lastIndexOf(u'=');
    // Three cases in one test: -1 means no "=" at all, 0 an empty name as in "=dvd", and the last
    // position an empty capacity as in "Disc=". With "a=b=700M" the split is at 3, which gives the
    // name "a=b" and the capacity "700M".
    if (equals <= 0 || equals == value.size() - 1) {
        throw TarvexError(str::BatchBadContainer, {name, value});
    }
    // Read is used here rather than Parse because the preset is needed as well as the number of
    // bytes.
    const CapacityText::Capacity capacity = CapacityText::Read(value.mid(equals + 1), locale);
    // The name is kept exactly as written, blanks included. The preset travels along because the
    // sizing and the reserve that the help promises for it cannot be told from the bytes alone:
    // the same capacity as a plain number implies nothing.
    return {value.left(equals), capacity.bytes, capacity.preset};
}

// A number of bytes in the syntax of a capacity that must be whole and at least minimum.
double WholeBytes(const QString& name, const QString& value, double minimum,
                  const QLocale& locale) {
    const double bytes = CapacityText::Parse(value, locale);
    // Tested on the bytes, after the unit has been applied, not on the digits typed: by the units
    // in the help "1.5k" is 1500 and passes, while 1.5 bytes is refused. The caller sets the lower
    // bound: --block-size passes 1, since files are rounded up to a multiple of it, and the
    // overheads pass 0, which adds nothing.
    if (bytes < minimum || bytes != std::floor(bytes)) {
        // The cast makes the message show the minimum as a plain integer.
        throw TarvexError(str::BatchBadWholeNumber,
                          {name, QString::number(static_cast<qint64>(minimum)), value});
    }
    return bytes;
}

int SecondsValue(const QString& name, const QString& value) {
    bool ok = false;
    // toInt takes the whole text or nothing: "10s", "1.5" and a number too large for int all clear
    // ok. It returns 0 on failure, so only ok tells a bad value from a real "0". Unlike the byte
    // values, seconds do not follow the locale, so a grouped number such as "1,000" is refused.
    const int seconds = value.toInt(&ok);
    // Both ends are included: 0 is accepted, and so is 24 * 60 * 60 = 86400, one day; 86401 is
    // refused.
    if (!ok || seconds < 0 || seconds > 24 * 60 * 60) {
        throw TarvexError(str::BatchBadSeconds, {name, value});
    }
    return seconds;
}

// Standard output itself, not the file it may be redirected to, which is the shell's; a file
// that is really called "-" can still be given as "./-".
QString OutputValue(const QString& value) {
    const QString file = AbsoluteFile(value);
    // The dash is compared as typed, because AbsoluteFile has already made it a path such as
    // "/data/-". The device is compared as an absolute path, so that "stdout" given from within
    // /dev is recognised too.
    const bool standardOutput =
        value == QStringLiteral("-") || file == QStringLiteral("/dev/stdout");
    // The empty text stands for standard output. It cannot be mistaken for a file the user named,
    // since the command line reader refuses an empty value before any store runs.
    return standardOutput ? QString() : file;
}

// In the order of the help, the lists first, then the run and its results.
const std::vector<Option>& Table() {
    // Built on the first call and shared by all later ones. The fields of an entry must follow the
    // order of their declaration in Option, as designated initializers require in C++. A null
    // value marks a flag, whose store gets an empty text. In the help texts, backticks enclose
    // literals and braces enclose names; both marks are dropped for the terminal. needsOneOf and
    // notWith hold long names, because the command line collects the options given under those.
    // The stores capture nothing: what they need comes in as options, name, value and locale, and
    // an unused parameter has no name.
    static const std::vector<Option> table = {
        {.name = "--containers",
         .value = "FILE",
         .completion = Completion::File,
         .help = "Container record file. Default: `CntnrsFileName` in the section `[Files]` of "
                 "{Tarvex.ini}, else {TarvexCntnrs.typ}. With --container or --media it is not "
                 "read; it names the file that --save writes.",
         .manual = "Where these files live is told under `FILES`.",
         .example = "--containers boxes.typ",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.containersFile = AbsoluteFile(v); }},
        {.name = "--container",
         .value = "NAME=CAPACITY",
         .completion = Completion::Capacity,
         .repeatable = true,
         .help = "A container, instead of the container record file; repeat it for more. NAME "
                 "runs up to the last \"=\" and may hold \"=\" itself. CAPACITY is a number as "
                 "your locale writes numbers, optionally followed by a unit: `k`, `M`, `G`, `T` "
                 "(powers of 1000) or `Ki`, `Mi`, `Gi`, `Ti` (powers of 1024); or a disc "
                 "preset: %presets%. Units and presets are case-sensitive. With --scan or "
                 "--from-list a preset also sizes what goes on its discs as a disc image stores "
                 "it, as if `--block-size 2048 --entry-overhead 200 --name-overhead 4 "
                 "--folder-overhead 4608` had been given, with a reserve of 1 MiB on each disc "
                 "of the preset; an option given on the command line takes the place of what "
                 "the preset implies. A plain number implies nothing.",
         .manual = "A grouping separator counts only between groups of three digits; a negative "
                   "capacity, and one beyond 2^53 bytes, is refused. The values of the presets "
                   "keep every image made with `genisoimage -r -J -joliet-long` or `xorriso` "
                   "from the lists below the disc.",
         .example = "--container \"Disc 1=dvd\" --container Stick=14.5Gi",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale& l) { o.containers.push_back(ContainerValue(n, v, l)); }},
        {.name = "--media",
         .value = "NAME=CAPACITY",
         .completion = Completion::Capacity,
         .help = "As many containers of CAPACITY (the syntax and presets of --container) as the "
                 "rest needs, named \"NAME 1\", \"NAME 2\" and so on, after the --container "
                 "ones: they are added until one more would stay empty or nothing is left, so "
                 "that what stays unsorted is only what no container can take.",
         .manual = "The --container ones may be left out; with no other container there is "
                   "always at least \"NAME 1\".",
         .example = "--media CD=cd",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale& l) { o.media = ContainerValue(n, v, l); }},
        {.name = "--reserve",
         .value = "BYTES",
         .help = "Room taken off every container, --media ones included, for a catalogue or "
                 "parity data; BYTES is written as a CAPACITY. The report, the JSON and --save "
                 "show the capacity that is left. A reserve larger than a container is wrong "
                 "usage.",
         .example = "--reserve 20M",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale& l) { o.reserve = CapacityText::Parse(v, l); }},
        {.name = "--entities",
         .value = "FILE",
         .completion = Completion::File,
         .help = "Entity record file. Default: `EntsFileName` in the section `[Files]` of "
                 "{Tarvex.ini}, else {TarvexEnts.typ}. With --scan or --from-list it is not "
                 "read; it names the file that --save writes.",
         .example = "--entities /data/lists/files.typ",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.entitiesFile = AbsoluteFile(v); }},
        {.name = "--scan",
         .value = "DIR",
         .completion = Completion::Directory,
         .help = "Build the tree from the directory DIR instead, as the window's scan does: DIR "
                 "becomes a group under the root, every sub-directory a group, every file an "
                 "element sized by its length in bytes, each named by its full path starting "
                 "with DIR as written (a directory's ends in \"/\"). Hidden files and folders "
                 "count, as in `rsync` and `tar`, and so does every link, sized by its own length "
                 "as `rsync -a`, `tar` and `genisoimage -r` store it. Devices, FIFOs, sockets, "
                 "entries that cannot be read (a file that you may not read included), "
                 "directories that cannot be read to their end and names that are not valid "
                 "UTF-8 are left out: each is named with its reason on standard error, in "
                 "{left-out.txt} of --lists and in the JSON, and the exit status is then 3. Names "
                 "that differ only in letter case are different files and both count.",
         .example = "--scan photos",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.scanDirectory = v; }},
        {.name = "--follow-links",
         .needsOneOf = {"--scan"},
         .help = "Size a link to a file by its target instead of by its own length, for copies "
                 "made with `rsync -a -L` or `tar -h`. Links to directories, broken links and "
                 "links to special files are then left out (and named); a link whose target lies "
                 "outside DIR is named in a warning, since the copy takes a file that DIR does "
                 "not hold.",
         .example = "--follow-links --scan /usr/lib",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.followLinks = true; }},
        {.name = "--skip-hidden",
         .needsOneOf = {"--scan"},
         .help = "Leave hidden folders (names starting with \".\") out of the scan, as the "
                 "window's scan does; each is named as left out, and the exit status is then 3.",
         .example = "--skip-hidden --scan photos",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.skipHidden = true; }},
        {.name = "--from-list",
         .value = "FILE|-",
         .completion = Completion::File,
         .notWith = {"--scan"},
         .help =
             "Build the tree from a list of files instead, one \"SIZE<TAB>PATH\" per line, as "
             "`find DIR -type f -printf '%s\\t%p\\n'` prints it, for example on another "
             "machine; a FILE of `-` is standard input. The tree is the one a scan of those paths "
             "gives: its top group is the folder that every path lies in, and the folders "
             "come from the paths, in the scan's order. A PATH ending in \"/\" is a folder, "
             "which may be empty; as a list cannot vouch that a folder holds nothing else, "
             "the list files name its files one by one. A bad line stops the command with the "
             "line's number before anything is done. With --null the records end in NUL "
             "bytes (`find -printf '%s\\t%p\\0'`).",
         .manual = "A bad line is one without a tab, with a size that is no whole number or "
                   "beyond 2^53, an empty path, a path with an empty, `.` or `..` part, a path "
                   "given twice or below a file, a path outside the others' folder, or a name "
                   "that is not UTF-8.",
         .example = "--from-list files.txt",
         .store =
             [](BatchOptions& o, const QString&, const QString& v, const QLocale&) {
                 // A dash is stored as typed, to mean standard input; AbsoluteFile would turn it
                 // into the path of a file called "-" in the current directory. That file can
                 // still be read as "./-", which differs from "-" and is made absolute.
                 o.fromList = v == QStringLiteral("-") ? v : AbsoluteFile(v);
             }},
        {.name = "--exclude",
         .value = "PATTERN",
         .repeatable = true,
         .needsOneOf = {"--scan", "--from-list"},
         .help = "Leave away what PATTERN matches, as `rsync` and `tar` read patterns: `*`, `?` "
                 "and `[...]` (`[!...]`) within a name, `\\` for a literal character, `**` "
                 "across folders (`a/**/b` also matches `a/b`). Without \"/\" it matches a name "
                 "at any depth; with \"/\" the whole path below DIR (a leading \"/\" only anchors "
                 "it there); a trailing \"/\" matches folders only. An excluded folder is not "
                 "entered. Repeat the option for more. Excluded entries are not left out: they go "
                 "to no list, the exit status stays 0, and the JSON counts them in `excluded`. A "
                 "pattern that is not valid (a range that runs backwards, as `[z-a]`, or an "
                 "unknown class) is wrong usage.",
         .manual = "The patterns are matched without backtracking, however many stars they "
                   "hold. A folder that holds an excluded entry is listed by its contents, so "
                   "that `rsync` or `tar` leave it away too.",
         .example = "--exclude '*.tmp' --exclude .cache/ --exclude 'build/**/*.o'",
         .store =
             [](BatchOptions& o, const QString&, const QString& v, const QLocale&) {
                 ExcludePatterns({v});  // an invalid one is wrong usage, before any work
                 // Reached only when the constructor above accepted the pattern. That object is
                 // gone by now: the options keep the pattern as text, one per --exclude, in the
                 // order of the command line.
                 o.excludes << v;
             }},
        {.name = "--block-size",
         .value = "BYTES",
         .needsOneOf = {"--scan", "--from-list"},
         .help = "Size every file by whole blocks: its length rounded up to a multiple of BYTES, "
                 "a whole number of at least 1; default 1. `2048` counts the sectors of an ISO "
                 "9660, Joliet or UDF disc.",
         .example = "--block-size 2048",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale& l) { o.blockSize = WholeBytes(n, v, 1.0, l); }},
        {.name = "--entry-overhead",
         .value = "BYTES",
         .needsOneOf = {"--scan", "--from-list"},
         .help = "Add BYTES to every file and every folder, for its directory entry; a folder is "
                 "the overhead plus what it holds. A whole number; default 0. The report, the "
                 "JSON and the lists' plan show these sized values.",
         .example = "--entry-overhead 1024",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale& l) { o.entryOverhead = WholeBytes(n, v, 0.0, l); }},
        {.name = "--name-overhead",
         .value = "BYTES",
         .needsOneOf = {"--scan", "--from-list"},
         .help = "Add BYTES more to every file and folder for each byte of its name, since a disc "
                 "image stores a name in several directory trees; the entry overhead and this "
                 "then count in whole steps of 512 bytes, rounded up, which keeps the "
                 "distribution fast. A whole number; default 0.",
         .example = "--name-overhead 4",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale& l) { o.nameOverhead = WholeBytes(n, v, 0.0, l); }},
        {.name = "--folder-overhead",
         .value = "BYTES",
         .needsOneOf = {"--scan", "--from-list"},
         .help = "Add BYTES more to every folder, for the sectors of its own listings. A whole "
                 "number; default 0.",
         .example = "--folder-overhead 4608",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale& l) { o.folderOverhead = WholeBytes(n, v, 0.0, l); }},
        {.name = "--save",
         .help = "Also write both record files of this run's lists: the files that the window's "
                 "F2 writes and its F3 loads, named by --containers and --entities, else by "
                 "{Tarvex.ini}, else the default files. As F2 does, a save that changes them "
                 "keeps the old contents of each as {FILE.bak}, and a link in a record file's "
                 "place is replaced, never written through. A record holds at most 112 bytes of "
                 "an entity's name and its parent's name together, and the record files tell "
                 "names apart without regard to case: a longer pair, or two names that differ "
                 "only in letter case, stops the command before anything is written.",
         .example = "--save --scan photos --container Disc=dvd",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.save = true; }},
        {.name = "--language",
         .value = "FILE",
         .completion = Completion::File,
         .help = "Language file for the report's texts and the messages. Default: "
                 "`LngFileName` in the section `[Language]` of {Tarvex.ini}, else English.",
         .example = "--language Deutsch.lng",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.languageFile = AbsoluteFile(v); }},

        {.name = "--method",
         .value = "1|2",
         .section = Section::Run,
         .completion = Completion::Words,
         .help = "Sort method. `1` (the default) searches every combination for each container; "
                 "`2` stops a container's search as soon as a combination leaves no more free "
                 "space than the size of the smallest candidate.",
         .example = "--method 2",
         .store =
             [](BatchOptions& o, const QString& n, const QString& v, const QLocale&) {
                 // In the order of the value's words.
                 constexpr SortMethod kMethods[] = {SortMethod::LeastFree,
                                                    SortMethod::StopAtSmallest};
                 // "1" is at position 0 and gives LeastFree, "2" is at position 1 and gives
                 // StopAtSmallest. Choice throws on any other word, so the index stays within the
                 // array as long as the array has an element for every word of the value.
                 o.sortMethod = kMethods[Choice(n, v)];
             }},
        {.name = "--format",
         .value = "text|html|json",
         .section = Section::Run,
         .completion = Completion::Words,
         .help = "Format of the report, default `text`. `json` gives the result as one JSON "
                 "document: the `containers` in processing order, each with its `name`, "
                 "`capacity`, `used`, `free` and the placed `entities` (each with `name`, `kind`, "
                 "`size` and `listed`: `whole` or `contents`), then the `unsorted` entities (also "
                 "with `empty`), then `leftOut`, what the scan left out, each with `name` and "
                 "`reason`.",
         .example = "--format json",
         .store =
             [](BatchOptions& o, const QString& n, const QString& v, const QLocale&) {
                 // Runs parallel to "text|html|json" in the value of this entry. A new format
                 // needs its word there and its enumerator here at the same position: a different
                 // order would silently choose the wrong format, and a word without an element
                 // would read past the end of the array.
                 constexpr BatchOptions::Format kFormats[] = {BatchOptions::Format::Text,
                                                              BatchOptions::Format::Html,
                                                              BatchOptions::Format::Json};
                 // For "json" Choice returns 2, hence Format::Json. With an unknown word it throws
                 // before the assignment, and the format set earlier stays.
                 o.format = kFormats[Choice(n, v)];
             }},
        {.name = "--output",
         .value = "FILE|-",
         .section = Section::Run,
         .completion = Completion::File,
         .help = "Write the report to FILE, replacing it without asking; a link there is "
                 "replaced, never written through. A device, a FIFO or a terminal of yours or "
                 "root's is written into, not replaced, so `--output /dev/null` asks for the "
                 "other outputs alone. `-` and {/dev/stdout} mean standard output, the default; a "
                 "file called `-` is given as `./-`.",
         .example = "--output result.htm",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.outputFile = OutputValue(v); }},
        {.name = "--lists",
         .value = "DIR",
         .section = Section::Run,
         .completion = Completion::Directory,
         .help =
             "Also write into the directory DIR, made when it is missing, one file per "
             "container, {NN-NAME.txt}, where NN is its place in processing order (01 for the "
             "largest, more digits beyond 99 containers) and NAME its name with every "
             "character but letters, digits, `.`, `-` and `_` replaced by `_`, cut to 40 "
             "characters; {unsorted.txt} for what fitted nowhere; {empty.txt} for what stayed "
             "unsorted only because it holds nothing; and {left-out.txt} for what the scan "
             "left out. A directory is listed by its own name, ending in \"/\", only when "
             "everything below it on disk was counted; otherwise its counted files and its "
             "empty sub-folders are listed one by one. A name that starts with `#` or `;`, "
             "which `rsync` takes for a comment, is written as `./#...` instead. DIR keeps a file "
             "{.lists.tarvex} that names the files the run wrote; the next run replaces them "
             "and removes those that it does not write again, and no other file is touched. "
             "DIR must be yours and writable by you alone, and new, empty or a list "
             "directory of an earlier run.",
         .manual = "Each file lists the names of the entities the container received, one per "
                   "line; for a scan, the paths of files and, for a directory placed whole, of "
                   "the directory ending in \"/\". {unsorted.txt} names a directory without its "
                   "contents.",
         .example = "--lists lists",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.listsDirectory = AbsoluteFile(v); }},
        {.name = "--force-lists",
         .section = Section::Run,
         .needsOneOf = {"--lists"},
         .help = "Write the lists into a DIR that holds files that no run wrote there, replacing "
                 "those of the same names; nothing else is removed.",
         .example = "--force-lists --lists .",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.forceLists = true; }},
        {.name = "--lists-format",
         .value = "plain|graft",
         .section = Section::Run,
         .completion = Completion::Words,
         .needsOneOf = {"--lists"},
         .help = "Form of the list files. `plain` (the default) names each entry by its path. "
                 "`graft` writes each line as a graft point, {path/in/image=path/on/disk}, with "
                 "the contents of the scanned directory at the root of the image (`/=photos/` "
                 "when all of it fits), for `genisoimage -graft-points -path-list` and `xorriso "
                 "-pathspecs as_mkisofs -path-list`. A file whose name ends in \"\\\", which "
                 "`genisoimage` cannot read back from a graft point, is left out and named. "
                 "Graft lists are always lines; {left-out.txt} keeps plain names.",
         .manual = "`\\` and `=` in names are written as `\\\\` and `\\=`.",
         .example = "--lists-format graft --lists lists",
         .store =
             [](BatchOptions& o, const QString& n, const QString& v, const QLocale&) {
                 // In the order of "plain|graft", by the same rule as the formats of the report:
                 // "graft" is at position 1. The Graft value is also what the command line check
                 // looks for when --null is given without --from-list.
                 constexpr BatchOptions::ListsFormat kForms[] = {BatchOptions::ListsFormat::Plain,
                                                                 BatchOptions::ListsFormat::Graft};
                 o.listsFormat = kForms[Choice(n, v)];
             }},
        {.name = "--null",
         .section = Section::Run,
         .needsOneOf = {"--lists", "--from-list"},
         .help = "End every name in the list files with a NUL byte instead of a line end, for "
                 "names that hold line breaks (`rsync --from0`, `tar --null`); and read the "
                 "records of --from-list separated by NUL bytes. Not for the list files with "
                 "`--lists-format graft`.",
         .example = "--null --lists lists",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.nullSeparated = true; }},
        {.name = "--link-farm",
         .value = "DIR",
         .section = Section::Run,
         .completion = Completion::Directory,
         .help = "Also make in DIR, per container, a folder NN-NAME (the name of its list file "
                 "without {.txt}) that holds symbolic links laid out as inside the image: a "
                 "folder listed whole is one link, any other is made of real folders and links "
                 "to what was counted. A burning program takes it as it stands (`genisoimage -f` "
                 "follows the links). It is written with the other outputs, all or none. DIR "
                 "must be yours and writable by you alone, and new, empty or an earlier link "
                 "farm, which keeps a file {.link-farm.tarvex} naming its folders; those are "
                 "replaced or removed, and nothing else in DIR is touched. Every folder and link "
                 "is made inside the farm; a name with an empty, `.` or `..` part is refused.",
         .example = "--link-farm farm",
         .store = [](BatchOptions& o, const QString&, const QString& v,
                     const QLocale&) { o.linkFarm = AbsoluteFile(v); }},
        {.name = "--hard-links",
         .section = Section::Run,
         .needsOneOf = {"--link-farm"},
         .help = "Make the link farm of hard links, which need no following; a scanned link "
                 "stays a link. Where the file system refuses one (another file system, no "
                 "permission), a symbolic link is made instead, and a warning gives their "
                 "number.",
         .example = "--hard-links --link-farm farm",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.hardLinks = true; }},
        {.name = "--wait",
         .value = "SECONDS",
         .section = Section::Run,
         .help = "How long to wait for another run that writes into one of the same "
                 "directories; default 10. One run at a time writes into a directory; after the "
                 "wait the command gives up (exit status 1) and changes nothing.",
         .example = "--wait 60",
         .store = [](BatchOptions& o, const QString& n, const QString& v,
                     const QLocale&) { o.lockWait = SecondsValue(n, v); }},
        {.name = "--quiet",
         .shortName = "-q",
         .section = Section::Run,
         .help = "No progress line and no warnings (left-out entries, links outside the scanned "
                 "directory, symbolic links in a hard-link farm). Errors are always told, and the "
                 "exit status stays 3 when entries were left out.",
         .example = "--quiet --lists lists",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.quiet = true; }},
        {.name = "--help",
         .shortName = "-h",
         .section = Section::Run,
         .endsReading = true,
         .help = "Show this help and exit.",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.action = BatchOptions::Action::Help; }},
        {.name = "--version",
         .shortName = "-V",
         .section = Section::Run,
         .endsReading = true,
         .help = "Show the version and exit.",
         .store = [](BatchOptions& o, const QString&, const QString&,
                     const QLocale&) { o.action = BatchOptions::Action::Version; }},
    };
    // Returned by reference, never copied: Find gives out addresses of elements, and they hold
    // only because this one vector lives on and does not grow.
    return table;
}

// Joins option names for a sentence: one name stands alone, two give "--scan or --from-list",
// three would give "a, b or c". The caller passes last with its own blanks, as in " or ". An empty
// list gives an empty text.
QString Listed(const std::vector<const char*>& names, const char* last) {
    QString text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            // The separator goes before each name but the first; before the final name it is last
            // instead of the comma. With two names the final one is also the second, so no comma
            // appears.
            text += i + 1 == names.size() ? QString::fromLatin1(last) : QStringLiteral(", ");
        }
        text += QString::fromLatin1(names[i]);
    }
    return text;
}

}  // namespace

// A view of the shared table, not a copy, so it stays valid after the call. Its order matters to
// the callers: the help lists the options in it, and when several options break a rule of the
// table, the one that comes first here is reported.
std::span<const BatchOptionTable::Option> BatchOptionTable::All() {
    return Table();
}

// Matches the whole name exactly, in its long or its short form. Shortened names are not
// completed, so "--cont" finds nothing, and case counts: "-V" is --version, while "-v" is unknown.
// A value attached with "=" must be cut off beforehand. The result is null when no entry matches,
// and otherwise points into the table; the caller does not own it.
const BatchOptionTable::Option* BatchOptionTable::Find(const QString& name) {
    for (const Option& option : Table()) {
        // The table's names are plain Latin-1 literals, and the view compares them with name
        // without building a QString for each entry. The null test is needed because only --quiet,
        // --help and --version have a short name.
        if (name == QLatin1StringView(option.name) ||
            (option.shortName != nullptr && name == QLatin1StringView(option.shortName))) {
            return &option;
        }
    }
    return nullptr;
}

// The title comes without a colon, which the help adds itself. The switch has no default, so that
// a compiler that warns about unhandled enumerators can point here when a section is added.
QString BatchOptionTable::SectionTitle(Section section) {
    switch (section) {
        case Section::Lists:
            return QStringLiteral("The lists");
        case Section::Run:
            return QStringLiteral("The run and its results");
    }
    // Reached only by a value that is none of the enumerators; it gives an empty title.
    return {};
}

// The short form comes first: "-q, --quiet"; an option without one gives just "--scan". The help
// builds the heading of an entry from this text, so its length also decides whether the
// description starts on the same line.
QString BatchOptionTable::Names(const Option& option) {
    const QString name = QString::fromLatin1(option.name);
    return option.shortName == nullptr
               ? name
               : QString::fromLatin1(option.shortName) + QStringLiteral(", ") + name;
}

QStringList BatchOptionTable::Words(const Option& option) {
    // The test is on the completion and not on a "|" in the value, because "FILE|-" of --output
    // and --from-list has one too. Splitting that would offer "FILE" and "-" as if they were fixed
    // words.
    if (option.completion != Completion::Words) {
        return {};
    }
    // "text|html|json" gives the three words in this order. Choice returns positions in this list
    // and the stores index their arrays with them, so the order must be kept. The value must not
    // be null here; each entry with Completion::Words has one.
    return QString::fromLatin1(option.value).split(u'|');
}

// Puts into words the same two fields that the command line check enforces, so the help follows
// when an entry changes. --block-size gives "Needs --scan or --from-list.", --from-list gives "Not
// together with --scan.", and an option with neither field gives an empty text, which the help
// leaves out.
QString BatchOptionTable::Requirements(const Option& option) {
    QString text;
    if (!option.needsOneOf.empty()) {
        text += QStringLiteral("Needs ") + Listed(option.needsOneOf, " or ") + u'.';
    }
    if (!option.notWith.empty()) {
        // The blank is added only after a first sentence, so that the text does not begin with one
        // when the option merely excludes others.
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) +
                QStringLiteral("Not together with ") + Listed(option.notWith, " or ") + u'.';
    }
    return text;
}

// Fills in the one placeholder that the help texts use and leaves everything else as it is, the
// backticks and braces included. Callers that want plain text must remove those marks afterwards,
// since the presets inserted here bring backticks of their own.
QString BatchOptionTable::Expand(const char* text) {
    QString expanded = QString::fromUtf8(text);
    // Only the help of --container holds the placeholder, so the list of presets is not built for
    // the other texts. The complete mark is looked for, not a single "%", so the "%s" and "%p" in
    // the help of --from-list stay untouched.
    if (expanded.contains(QStringLiteral("%presets%"))) {
        QStringList presets;
        bool first = true;
        for (const DiscPreset& p : DiscPresets::All()) {
            // The unit is written once, after the first number: two presets a and b read "`a` (N
            // bytes), `b` (M)". The C locale keeps the numbers the same whatever locale the user
            // has. The three texts go in with one call of arg, so a "%" in one of them would not
            // be taken for another place marker.
            presets << QStringLiteral("`%1` (%2%3)")
                           .arg(QString::fromLatin1(p.name),
                                NumberText::Format(p.capacity, QLocale::c()),
                                first ? QStringLiteral(" bytes") : QString());
            first = false;
        }
        // The presets come in the order of DiscPresets::All, so a preset added there appears in
        // the help without a change to the table.
        expanded.replace(QStringLiteral("%presets%"), presets.join(QStringLiteral(", ")));
    }
    return expanded;
}

}  // namespace tarvex
