/*
 * Looks up built-in English texts by number in one constant table, and lists the numbers the table
 * holds. Text searches the table by halves, which works only while the entries stand in ascending
 * order; Numbers walks it from front to back and so hands out that same order. No entry has an
 * empty text, so every number from Numbers gives a non-empty result from Text, and an empty result
 * tells a caller that the number is missing. Both methods only read the table and keep nothing
 * between calls, so they can be called in any order.
 */
#include "base/DefaultStrings.h"

#include <algorithm>
#include <iterator>

namespace tarvex {

namespace {

// Pairs a number with its text. The numbers have gaps: 45 is followed by 100, and 256 and 393 are
// left out, so a number is a key and never an index into the table. A new entry goes where its
// number belongs, not simply at the end, since a misplaced one can hide itself or others from the
// binary search, and nothing here checks the order. A number that stood twice would compile too,
// and Text would find only the first of the two.
struct Entry {
    // Renumbering an entry changes what Text gives for both numbers: the old one turns empty and
    // the new one begins to answer. The values run from 1 to 395, so 0 and negative numbers have
    // no text.
    int number;
    // A string literal, so it lives as long as the program and is never freed. Markers are stored
    // unfilled: entries below 100 use %s, as 23 does, while those from 200 on use numbered ones
    // such as %1, so a text cannot change from one kind to the other without the code that fills
    // it. The number in a marker names the argument, not its place: 211 shows %1, then %3, then
    // %2. Long texts are split into adjacent literals, which the compiler joins without adding a
    // blank, so the pieces must carry their own.
    const char* text;
};

// Sorted by number.
constexpr Entry kDefaults[] = {
    {1, " Containers "},
    {2, " Name "},
    {3, " Capacity "},
    {4, " List of containers "},
    {5, "Add"},
    {6, "Edit"},
    {7, "Delete"},
    {8, " Elements "},
    {9, " Name "},
    {10, " Size "},
    {11, " Type "},
    {12, " Parent "},
    {13, "Add"},
    {14, "Edit"},
    {15, "Delete"},
    {16, " Administration "},
    {17, "Save"},
    {18, "Load"},
    {19, "Result"},
    {20, "Element"},
    {21, "Group"},
    {22, "Root"},
    {23, "Field %s must be not empty."},
    {24, "Field %s must be not number."},
    {25, "Input error."},
    {26, "Name %s is present yet."},
    {27, "Type must be specified before add."},
    {28, "Parent must be specified before add."},
    {29, "There is no selected item."},
    {30, "It is impossible to edit %s."},
    {31, "Type select error."},
    {32, "Group select error."},
    {33, "There is no containers."},
    {34, "There is no groups or elements."},
    {35, "Output file name"},
    {36, "This process can take a few minutes. Do you want to continue?"},
    {37, "Container %s"},
    {38, "Group %s"},
    {39, "Element %s"},
    {40, "Total size"},
    {41, "Free size"},
    {42, "Empty."},
    {43, "Not sorted elements"},
    {44,
     "The process of tree building from the starting catalogue can take a few minutes. "
     "Do you want to continue?"},
    {45, "Sort method"},
    {100, "About"},
    {101, "Program"},
    {102, "Version"},
    {103, "Status"},
    {104, "Program language"},
    {105, "OS"},
    {106, "Author"},

    {200, "The key %1 is already in the list."},
    {201, "There is no item with the key %1 in the list."},
    {202, "Position %1 is outside the list, which has %2 items."},

    {210, "The file %1 cannot be written: %2. The previous file is left as it was."},
    {211,
     "The container \"%1\" at position %3 cannot be saved: its name takes %2 bytes, and a "
     "record holds at most 118. Nothing was written."},
    {212,
     "The entry \"%1\" cannot be saved: its name and its parent's name take %2 bytes "
     "together, and a record holds at most 112. Nothing was written."},
    {213,
     "The entry at position %1 of the list cannot be saved: its name is empty. Nothing was "
     "written."},
    {214, "The file %1 cannot be read: %2."},
    {215, "The file %1, record %2: the name \"%3\" is present yet."},
    {216, "The file %1, record %2: the record is incomplete."},
    {217, "The file %1, record %2: the lengths of its texts run past the end of the record."},
    {218, "The file %1, record %2: the size is not a finite number."},
    {219, "The file %1, record %2: the capacity is not a finite number."},
    {220,
     "The entry \"%1\" cannot be saved: its size is not a finite number. Nothing was "
     "written."},
    {221,
     "The container \"%1\" at position %2 cannot be saved: its capacity is not a finite "
     "number. Nothing was written."},
    {222, "The file %1 is not a regular file, so it was not read."},
    {223, "The file %1, record %2: a name is not valid UTF-8. The file is left as it is."},
    {224, "The file %1 does not hold a list in the long form: %2."},
    {225, "The file %1, entry %2: \"%3\" is missing or not valid."},
    {226, "The file %1, entry %2: the name \"%3\" is present yet."},
    {227, "The file %1 is not a list of %2 in the long form of version 1."},

    {230, "There are %1 groups and elements; a distribution can take at most 32767."},
    {231, "The distribution failed: %1"},
    {232, "The report cannot be written to %1: %2."},
    {233, "The entity %1 lies below itself: the parents of the tree form a cycle."},

    {240, "Cancelled. No report was written."},
    {241, "Container %1 of %2, %3: %4%"},
    {242, "Unknown option %1."},
    {243, "The option %1 needs a value."},
    {244, "The option %1 does not take the value %2; it takes %3."},
    {245, "Unexpected argument %1."},
    {246, "The option %1 is given more than once."},
    {247, "standard output"},
    {248, "The option %1 takes NAME=CAPACITY, not %2."},
    {249, "The capacity %1 has the unknown unit %2; the units are %3."},

    {250, "Release"},
    {251, "Filling %1 (container %2 of %3)"},
    {252, "Cancel"},
    {253, "Nothing was loaded; the lists are left as they were."},
    {254,
     "Lists with changes that were not saved with F2 were kept in %1 and %2 (%3). Load them? "
     "No deletes them."},
    {255, "The lists hold changes that were not saved with F2, and they cannot be kept: %1"},
    {257,
     "The report was written to %1, but the desktop did not open it. Show the result in the "
     "window?"},
    {258, "There is no result yet. Result computes one."},
    {259, "%1 (%2) used, %3 (%4) free"},
    {260, "Open report"},
    {261, "Open folder"},
    {262, "Close"},
    {263, "Report: %1"},
    {264, "The desktop did not open %1."},
    {265, "Close the window without them? No goes back to the window."},
    {266,
     "The lists hold changes that were not saved with F2. Load %1 and %2 in their place? "
     "Ctrl+Z brings these lists back afterwards; No keeps them as they are."},
    {267,
     "Nothing is lost: the lists stay in the window, and they were kept in %1 and %2, in a "
     "form without the limits of the record files. The next start offers to load them."},
    {268,
     "There are %1 groups and elements; the window distributes at most 32767. The batch "
     "command distributes any number: save the lists with F2 and run tarvex-batch, or let it "
     "build the tree itself with tarvex-batch --scan DIR."},
    {269, "Saves both lists to the record files (F2); the files they replace are kept as .bak."},
    {270, "Loads both lists from the record files (F3)."},
    {271,
     "Distributes the tree over the containers and writes the report. F4 shows the last "
     "result beside the window; Ctrl+1 and Ctrl+2 choose the sort method, Ctrl+M shows it."},
    {272, "Ctrl+Z takes the last change of the lists back; Ctrl+Shift+Z or Ctrl+Y makes it again."},
    {273, "Paths below %1"},
    {274,
     "A save into %1 was cut short when the program ended part way; it has been taken back, "
     "and the record files there hold what they held before it."},
    {275,
     "The save failed, and these files could not be put back as they were: %1. What they held "
     "is kept in %2, and the next start of the window puts it back."},
    {276,
     "A save that was cut short could not be taken back in full: what the files held before is "
     "kept in %1, and the next start of the window tries again."},

    {280,
     "The starting catalogue \"%1\" does not exist or is not a directory. No tree was built "
     "from it."},
    {281,
     "Entries left out of the tree, because they cannot be read or their names differ from "
     "others only in letter case: %1. The first of them: %2"},
    {282, "Building the tree: %1 entries found"},
    {283, "Starting catalogue: %1"},

    {300, "The capacity %1 is neither a number nor a known preset; the presets are %2."},
    {301, "The capacity %1 is not a number, or too large."},
    {302, "The option %1 needs the option %2."},
    {303,
     "With %1, the option %2 only names the file that %3 writes; give %3 too, or leave %2 "
     "out."},
    {304, "The directory %1 cannot be read: %2."},
    {305, "The list files cannot be written to %1: %2."},
    {306,
     "The name \"%1\" holds a line break, which a list of one name per line cannot carry; give "
     "--null for lists separated by NUL bytes."},
    {307, "The name \"%1\" holds a NUL byte, which no list file can carry."},

    {320, "The capacity %1 is negative; a container cannot hold less than nothing."},
    {321,
     "The output %1 is the same file as the input %2; writing it would destroy what was read."},
    {322, "The outputs %1 and %2 are the same file."},
    {323,
     "The file %1 lies in the list directory %2 under the name of a list file or of its "
     "marker, which writing the lists would replace or remove."},
    {324, "Entries on disk left out of the tree, so that no list and no total holds them: %1."},
    {325, "%1: a hidden directory, not scanned"},
    {326, "%1: a device, FIFO or socket"},
    {327, "%1: a link to a directory, not followed"},
    {328, "%1: a link whose target does not exist"},
    {329, "%1: cannot be read: %2"},
    {330, "%1: the directory could not be read to its end: %2"},
    {331, "%1: the name is not valid UTF-8"},
    {332, "%1: the name differs from another only in letter case"},
    {333, "Links whose targets lie outside %1, each sized by its target: %2."},
    {334, "%1 -> %2"},
    {335,
     "The names \"%1\" and \"%2\" differ only in letter case, and the record files tell names "
     "apart without regard to case, so --save cannot store both. Nothing was written."},
    {336, "The cancel came too late: the run had ended, and every result was written."},
    {337, "These files could not be put back as they were: %1."},
    {338, "The command failed: %1"},
    {339, "There is not enough memory for this command."},

    {350, "The reserve %1 is larger than the capacity %2 of the container \"%3\"."},
    {351, "The option %1 needs a whole number of bytes of at least %2, not %3."},
    {352, "The options %1 and %2 cannot be given together."},
    {353, "The list %1, line %2: there is no tab between the size and the path."},
    {354, "The list %1, line %2: the size %3 is not a whole number of bytes."},
    {355, "The list %1, line %2: the path is empty."},
    {356, "The list %1, line %2: the path is not valid UTF-8."},
    {357, "The list %1, line %2: the path %3 holds an empty, \".\" or \"..\" part."},
    {358, "The list %1, line %2: the path %3 was given before, on line %4."},
    {359, "The list %1, line %2: the path %3 lies below %4, which line %5 gives as a file."},
    {360,
     "The list %1, line %2: the path %3 does not lie in the folder %4 that the first line "
     "starts with; a list describes one folder, as a scan does."},
    {361, "The list %1 cannot be read: %2."},
    {362, "The link farm cannot be made in %1: %2."},
    {363,
     "The directory %1 holds entries that no earlier link farm made; give an empty or a new "
     "directory for the link farm."},
    {364,
     "%1 files are linked symbolically instead, since the file system refused hard links to "
     "them: %2."},
    {365, "The option %1 needs one of the options %2."},
    {366,
     "The list %1, line %2: the path %3 lies in no folder; the paths of a list start with the "
     "folder they describe, as find DIR prints them."},
    {367, "standard input"},

    {380,
     "The capacity %1 is larger than 9007199254740991 bytes (2^53 - 1), the largest number of "
     "bytes "
     "that is counted exactly."},
    {381,
     "There are no containers: give --container NAME=CAPACITY or --media NAME=CAPACITY, or name "
     "a container record file with --containers (%1 does not exist)."},
    {382,
     "The list %1, line %2: the size %3 is larger than 9007199254740991 bytes (2^53 - 1), the "
     "largest number of bytes that is counted exactly."},
    {383, "The exclude pattern %1 is not valid: the range %2 runs backwards."},
    {384,
     "Another run is writing into %1, and it did not finish within %2 seconds; nothing was "
     "written. Try again once it has finished."},
    {385,
     "The directory %1 holds files that no run of tarvex-batch wrote there, such as %2; give an "
     "empty or a new directory for the lists, or --force-lists to write them there all the same "
     "(files of the same names are then replaced; nothing else is removed)."},
    {386,
     "The directory %1 belongs to another user or can be written by others, who could put links "
     "into it; give a directory of your own that only you can write."},
    {387,
     "The name \"%1\" holds an empty, \".\" or \"..\" part, so the link farm cannot lay it out "
     "inside its folder."},
    {388, "%1: larger than 9007199254740991 bytes (2^53 - 1), more than is counted exactly"},
    {389, "%1: the name ends in a backslash, which no graft list can carry"},
    {390,
     "The tree holds %1 bytes in all, more than 9007199254740991 (2^53 - 1), the largest number of "
     "bytes that is counted exactly."},
    {391,
     "A run into %1 that was stopped part way has been put right: every file it had replaced "
     "holds what it held before."},
    {392, "The exclude pattern %1 is not valid: %2 is no character class; the classes are %3."},
    {394,
     "The files that could not be put back are kept in %1; the next run into that directory puts "
     "them back."},
    {395, "The option %1 needs a whole number of seconds, not %2."},
};

}  // namespace

// Returns the text as stored: markers are still in it, and the blanks at the ends of a text such
// as " Containers " are kept. Each call builds a new QString, so a caller may change its result
// without touching the table. Any int may be passed; a number that is not in the table is an
// ordinary case, not an error.
QString DefaultStrings::Text(int number) {
    // Finds the first entry whose number is not less than the one sought, by halving the range
    // instead of walking over the whole table. The search calls the lambda with the entry first
    // and the number second, hence its two parameter types; std::upper_bound would pass them the
    // other way round. For 45 it stops at the entry 45, for 46 at the entry 100, and for 396 it
    // runs to the end.
    const auto* it = std::lower_bound(std::begin(kDefaults), std::end(kDefaults), number,
                                      [](const Entry& e, int n) { return e.number < n; });
    // A missing number makes the search stop at its next larger neighbour, so the number found
    // must be compared as well: 256 lands on 257, and 0 lands on 1. The test for the end comes
    // first because there is no entry to read there, as with 396, and || skips the second test
    // once the first holds.
    if (it == std::end(kDefaults) || it->number != number) {
        // A null QString, which also counts as empty; the caller gets no other sign that the
        // number is unknown.
        return {};
    }
    // Decodes up to the closing NUL. The texts are plain ASCII; a letter beyond that would have to
    // reach the literal as UTF-8 bytes to come out right here.
    return QString::fromUtf8(it->text);
}

// Gives a vector that belongs to the caller, starting 1, 2, 3 and ending 394, 395. Gaps stay gaps:
// 255 is followed directly by 257. Since the list comes from the table itself, an entry added
// there shows up here without a second list to keep in step.
std::vector<int> DefaultStrings::Numbers() {
    std::vector<int> numbers;
    // Sets the full room aside at once, so that the loop never has to move the numbers to a larger
    // block. std::size takes the count from the array's type and follows the table when it grows;
    // the vector itself stays empty until the loop fills it.
    numbers.reserve(std::size(kDefaults));
    // Nothing is sorted here, so the ascending order promised to callers rests on the table alone.
    for (const Entry& e : kDefaults) {
        numbers.push_back(e.number);
    }
    return numbers;
}

}  // namespace tarvex
