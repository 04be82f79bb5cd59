/*
 * Builds an entity tree from a source's calls and sizes its folders at the end. Each Add hangs an
 * entity below its folder's group and logs the entry in members_; folder numbers are indexes into
 * folders_, so a folder must be added before its content. End turns that log into totals and must
 * come before the entities are taken. Build feeds already collected rows through the same steps,
 * finding folders by path instead of by number.
 */
#include "sources/ScanTree.h"

#include <QFile>
#include <QHash>

#include <algorithm>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"

namespace tarvex {

// root_ is made through ents_, which works because the class declares ents_ first and members are
// initialized in that order.
ScanTree::ScanTree(const QString& RootName, KeyRule rule)
    : ents_(rule), root_(ents_.AddNamed(kRootType, nullptr, RootName, 0.0)) {}

QString ScanTree::PathOf(int folder) const {
    return folder == kNoFolder ? QString()
                               : folders_[static_cast<size_t>(folder)].group->EntityName();
}

// A file keeps only its own name, below its folder's path and in the shared blocks of parts_; a
// folder keeps its whole path, which its files' names are made from.
int ScanTree::Add(int folder, std::string_view name, Kind kind, int64_t size) {
    if (kind == Kind::Folder) {
        return AddNamed(folder, PathBelow(folder, name, true), kind, size);
    }
    const EntityPtr& parent = ParentOf(folder);
    const auto entitySize = static_cast<double>(size);
    ents_.AddBelow(kElementType, parent, PartOf(name), entitySize);
    parent->SetHasChildren(true);
    members_.push_back({folder, kNoFolder, entitySize});
    return kNoFolder;
}

// Most names are ASCII, whose bytes are their characters, and this runs once per entry of trees
// of millions.
bool ScanTree::IsAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

QString ScanTree::NameText(std::string_view name) {
    const auto size = static_cast<qsizetype>(name.size());
    return IsAscii(name) ? QString(QLatin1StringView(name.data(), size))
                         : QString::fromUtf8(name.data(), size);
}

QString ScanTree::PartOf(std::string_view name) {
    return IsAscii(name)
               ? parts_.AddAscii(name)
               : parts_.Add(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

QString ScanTree::PathBelow(int folder, std::string_view name, bool isFolder) const {
    QString path = PathOf(folder) + NameText(name);
    if (isFolder) {
        path += u'/';
    }
    return path;
}

const EntityPtr& ScanTree::ParentOf(int folder) const {
    return folder == kNoFolder ? root_ : folders_[static_cast<size_t>(folder)].group;
}

int ScanTree::AddNamed(int folder, const QString& name, Kind kind, int64_t size) {
    // This reference may point into folders_, so it must not be used after the push_back below,
    // which can move the elements.
    const EntityPtr& parent = ParentOf(folder);
    const bool isGroup = kind == Kind::Folder;
    const double entitySize = isGroup ? 0.0 : static_cast<double>(size);
    const EntityPtr added =
        ents_.AddNamed(isGroup ? kGroupType : kElementType, parent, name, entitySize);
    parent->SetHasChildren(true);
    // The number is the index that the push_back below will fill, so it has to be taken before it.
    const int self = isGroup ? static_cast<int>(folders_.size()) : kNoFolder;
    members_.push_back({folder, self, entitySize});
    if (isGroup) {
        folders_.push_back({added, true});
    }
    return self;
}

void ScanTree::LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                        int error) {
    leftOut_.push_back(
        LeftOutEntry::Below(PathOf(folder), name, kind == Kind::Folder, reason, error));
}

void ScanTree::LinkOutside(int folder, std::string_view name, std::string_view target) {
    const auto bytes = [](std::string_view v) {
        return QByteArray(v.data(), static_cast<qsizetype>(v.size()));
    };
    linksOutside_.push_back(
        {PathOf(folder) + QFile::decodeName(bytes(name)), QFile::decodeName(bytes(target))});
}

// Marks this folder alone: the folders above it stay complete unless the source reports them too.
void ScanTree::Incomplete(int folder) {
    folders_[static_cast<size_t>(folder)].complete = false;
}

// Belongs once, after the last entry: members_ is emptied here, so a second call would set every
// group's size to 0.
void ScanTree::End(int excluded) {
    excluded_ = excluded;
    SizeGroups();
    members_ = {};
}

// Each group is the sum of its children in the tree's order, from 0, the members of a group after
// it: so the groups from the last one back find the sizes of their own groups made.
void ScanTree::SizeGroups() {
    // Counts go one place to the right, so that the running sum below turns them into start
    // positions. If folder 0 holds folder 1 and a file of 10, and folder 1 holds files of 3 and 4,
    // the counts 0, 2, 2 become 0, 2, 4: folder 0 owns children 0 and 1, folder 1 owns 2 and 3.
    // Folder 1 then totals 7 and folder 0 totals 17.
    std::vector<size_t> first(folders_.size() + 1, 0);  // where a folder's children begin
    for (const Member& m : members_) {
        // What lies directly under the root is skipped, so the root itself gets no total here.
        if (m.folder != kNoFolder) {
            ++first[static_cast<size_t>(m.folder) + 1];
        }
    }
    for (size_t f = 1; f < first.size(); ++f) {
        first[f] += first[f - 1];
    }
    std::vector<size_t> next(first.begin(), first.end() - 1);
    std::vector<const Member*> children(first.back());
    for (const Member& m : members_) {
        if (m.folder != kNoFolder) {
            children[next[static_cast<size_t>(m.folder)]++] = &m;
        }
    }
    std::vector<double> totals(folders_.size(), 0.0);
    // A folder's number is higher than its parent's, so each nested total is ready when read.
    // Decrementing inside the test lets the unsigned index reach 0 and stop.
    for (size_t f = folders_.size(); f-- > 0;) {
        double total = 0.0;
        for (size_t c = first[f]; c < first[f + 1]; ++c) {
            const Member& child = *children[c];
            total += child.self == kNoFolder ? child.size : totals[static_cast<size_t>(child.self)];
        }
        totals[f] = total;
        folders_[f].group->SetEntitySize(total);
    }
}

QSet<QString> ScanTree::CompleteGroups() const {
    QSet<QString> names;
    for (const Folder& f : folders_) {
        if (f.complete) {
            names.insert(f.group->EntityName());
        }
    }
    return names;
}

QString ScanTree::TopName() const {
    return folders_.empty() ? QString() : folders_.front().group->EntityName();
}

clsEntities ScanTree::Build(const ScanOutcome& outcome, const QString& RootName, KeyRule rule) {
    ScanTree tree(RootName, rule);
    // Exact names, as the window's parent list compares them.
    QHash<QString, int> groups;
    for (const ScanEntry& entry : outcome.entries) {
        // A row with an empty parent keeps kNoFolder and so goes under the root.
        int folder = kNoFolder;
        if (!entry.parent.isEmpty()) {
            const auto it = groups.constFind(entry.parent);
            if (it == groups.constEnd()) {
                throw TarvexError(str::MissingKey, {entry.parent});
            }
            folder = *it;
        }
        // Rows already carry full paths, so this bypasses Add, which would put the folder's path
        // in front again.
        const int added = tree.AddNamed(folder, entry.name,
                                        entry.isGroup ? Kind::Folder : Kind::File, entry.size);
        if (entry.isGroup) {
            groups.insert(entry.name, added);
            if (!entry.complete) {
                tree.Incomplete(added);
            }
        }
    }
    // The groups have size 0 until End sums them, so it must run before the entities are moved
    // out.
    tree.End(outcome.excluded);
    return tree.TakeEntities();
}

}  // namespace tarvex
