#pragma once

#include <QSet>
#include <QString>

#include <vector>

#include "model/NameParts.h"
#include "model/clsEntities.h"
#include "sources/ScanOutcome.h"
#include "sources/TreeSink.h"

namespace tarvex {

// The sink that builds the entity tree of a source, as the element Add of the window builds it
// when the scan drives it: the root first, then one entity per entry in the source's order, each
// named and keyed by its full path (a file holding only its own name below its folder's, see
// clsEntity), under the group of its folder (the root for the top folder),
// with the parent marked as having children; at the End every group is sized as the sum of its
// children, as CalcTotalSizes sizes it. It keeps besides what the source left out, the links
// outside, the excluded count and which groups are complete.
class ScanTree final : public TreeSink {
public:
    // With KeyRule::Exact, names that differ only in letter case are different keys, as the files
    // are; otherwise the second such name throws TarvexError (str::DuplicateKey).
    explicit ScanTree(const QString& RootName, KeyRule rule = KeyRule::IgnoreCase);

    int Add(int folder, std::string_view name, Kind kind, int64_t size) override;
    void LeaveOut(int folder, std::string_view name, Kind kind, LeftOutReason reason,
                  int error) override;
    void LinkOutside(int folder, std::string_view name, std::string_view target) override;
    void Incomplete(int folder) override;
    void End(int excluded) override;

    // After the End.
    clsEntities TakeEntities() { return std::move(ents_); }
    std::vector<LeftOutEntry> TakeLeftOut() { return std::move(leftOut_); }
    const std::vector<OutsideLink>& LinksOutside() const { return linksOutside_; }
    int Excluded() const { return excluded_; }
    // The names of the groups below which everything on disk is in the tree.
    QSet<QString> CompleteGroups() const;
    // The top folder's name, empty when the source gave no entry.
    QString TopName() const;

    // The tree of rows already collected. Throws TarvexError (str::MissingKey) for an entry whose
    // directory is no earlier entry.
    static clsEntities Build(const ScanOutcome& outcome, const QString& RootName,
                             KeyRule rule = KeyRule::IgnoreCase);

private:
    struct Folder {
        EntityPtr group;
        bool complete = true;
    };
    // Every entry in order, for the sizes at the End.
    struct Member {
        int folder;  // the folder that holds it
        int self;    // a folder's own number, kNoFolder for a file
        double size;
    };

    int AddNamed(int folder, const QString& name, Kind kind, int64_t size);
    QString PathOf(int folder) const;
    QString PathBelow(int folder, std::string_view name, bool isFolder) const;
    static QString NameText(std::string_view name);
    static bool IsAscii(std::string_view name);
    QString PartOf(std::string_view name);
    const EntityPtr& ParentOf(int folder) const;
    void SizeGroups();

    NameParts parts_;  // the blocks of the files' names, which the names keep alive
    clsEntities ents_;
    EntityPtr root_;
    std::vector<Folder> folders_;
    std::vector<Member> members_;
    std::vector<LeftOutEntry> leftOut_;
    std::vector<OutsideLink> linksOutside_;
    int excluded_ = 0;
};

}  // namespace tarvex
