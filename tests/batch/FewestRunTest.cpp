#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "batch/FewestRun.h"
#include "engine/DistributionRun.h"
#include "support/TreeBuilder.h"

namespace tarvex {
namespace {

using test::TreeBuilder;

// A tree written in a line: a number is a file of that size, "A/{...}" a folder holding what
// the braces hold, "A/+2{...}" one with an own share of 2 bytes (a directory entry). Files are
// named f1, f2, ... inside their folder, folders by their path, as a scan names them.
struct Node {
    QString name;
    QString parent;
    double size = 0.0;  // a folder's: its own share plus what it holds
    bool folder = false;
};

class TreeText {
public:
    explicit TreeText(const QString& text) : tokens_(Tokens(text)) {}

    std::vector<Node> Nodes() {
        Read(QString(), QString());
        return std::move(nodes_);
    }

private:
    static QStringList Tokens(const QString& text) {
        QStringList tokens;
        static const QRegularExpression token(QStringLiteral(R"([^\s{}]+|[{}])"));
        for (const QRegularExpressionMatch& m : token.globalMatch(text)) {
            tokens << m.captured();
        }
        return tokens;
    }

    // Reads up to the closing brace of the folder `parent`; returns what it holds.
    double Read(const QString& parent, const QString& path) {
        double held = 0.0;
        int files = 0;
        while (at_ < tokens_.size() && tokens_[at_] != u'}') {
            const QString t = tokens_[at_++];
            if (!t.contains(u'/')) {
                nodes_.push_back({path + QStringLiteral("f%1").arg(++files), parent, t.toDouble()});
                held += nodes_.back().size;
                continue;
            }
            const qsizetype slash = t.indexOf(u'/');
            const double own = slash + 1 < t.size() ? t.mid(slash + 2).toDouble() : 0.0;
            const QString name = path + t.left(slash + 1);
            const size_t self = nodes_.size();
            nodes_.push_back({name, parent, 0.0, true});
            ++at_;  // "{"
            const double inside = Read(name, name);
            ++at_;  // "}"
            nodes_[self].size = own + inside;
            held += nodes_[self].size;
        }
        return held;
    }

    QStringList tokens_;
    qsizetype at_ = 0;
    std::vector<Node> nodes_;
};

clsEntities TreeOf(const std::vector<Node>& nodes) {
    TreeBuilder b(QStringLiteral("Root"), KeyRule::Exact);
    for (const Node& n : nodes) {
        if (n.folder) {
            b.Group(n.name, n.parent, n.size);
        } else {
            b.Element(n.name, n.size, n.parent);
        }
    }
    return b.Build();
}

// The fewest bins of a capacity that hold the sizes (all fit), by trying every assignment.
int BruteForceBins(std::vector<double> sizes, double capacity) {
    std::sort(sizes.rbegin(), sizes.rend());
    int best = static_cast<int>(sizes.size());
    std::vector<double> bins;
    std::function<void(size_t)> place = [&](size_t i) {
        if (static_cast<int>(bins.size()) >= best) {
            return;
        }
        if (i == sizes.size()) {
            best = static_cast<int>(bins.size());
            return;
        }
        for (size_t b = 0; b < bins.size(); ++b) {
            if (bins[b] + sizes[i] <= capacity) {
                bins[b] += sizes[i];
                place(i + 1);
                bins[b] -= sizes[i];
            }
        }
        bins.push_back(sizes[i]);
        place(i + 1);
        bins.pop_back();
    };
    place(0);
    return best;
}

// First-fit decreasing over the sizes that fit.
int FirstFitDecreasing(std::vector<double> sizes, double capacity) {
    std::sort(sizes.rbegin(), sizes.rend());
    std::vector<double> bins;
    for (double s : sizes) {
        if (s > capacity) {
            continue;
        }
        auto it = std::find_if(bins.begin(), bins.end(),
                               [&](double used) { return used + s <= capacity; });
        if (it == bins.end()) {
            bins.push_back(s);
        } else {
            *it += s;
        }
    }
    return static_cast<int>(bins.size());
}

// The files below a name (or the name itself when it is a file).
QSet<QString> FilesBelow(const std::vector<Node>& nodes, const QString& name) {
    QSet<QString> files;
    for (const Node& n : nodes) {
        if (n.folder) {
            continue;
        }
        for (QString p = n.name; !p.isEmpty();) {
            if (p == name) {
                files.insert(n.name);
                break;
            }
            const auto it = std::find_if(nodes.begin(), nodes.end(),
                                         [&p](const Node& m) { return m.name == p; });
            p = it->parent;
        }
    }
    return files;
}

// Every file that fits on a disc is on exactly one, each disc within its capacity; the files
// larger than a disc are unsorted.
void ExpectSoundResult(const std::vector<Node>& nodes, const DistributionResult& r, double capacity,
                       size_t given) {
    QSet<QString> placed;
    for (size_t d = given; d < r.ResultTable.size(); ++d) {
        const CntnrResult& c = r.ResultTable[d];
        EXPECT_LE(c.UsedSize, capacity);
        EXPECT_EQ(c.FreeSize, capacity - c.UsedSize);
        for (const EntityPtr& e : c.CntnrEnts) {
            for (const QString& f : FilesBelow(nodes, e->EntityName())) {
                EXPECT_FALSE(placed.contains(f)) << f.toStdString();
                placed.insert(f);
            }
        }
    }
    for (size_t d = 0; d < given; ++d) {
        for (const EntityPtr& e : r.ResultTable[d].CntnrEnts) {
            for (const QString& f : FilesBelow(nodes, e->EntityName())) {
                EXPECT_FALSE(placed.contains(f));
                placed.insert(f);
            }
        }
    }
    QSet<QString> unsorted;
    for (const EntityPtr& e : r.Unsorted) {
        unsorted.insert(e->EntityName());
    }
    for (const Node& n : nodes) {
        if (!n.folder) {
            SCOPED_TRACE(n.name.toStdString());
            EXPECT_EQ(placed.contains(n.name), n.size <= capacity);
            EXPECT_EQ(unsorted.contains(n.name), n.size > capacity);
        }
    }
}

std::optional<FewestRun::Outcome> Fewest(const clsEntities& tree, double capacity,
                                         const clsContainers& given = {}) {
    return FewestRun::Run(given, {QStringLiteral("Disc"), capacity}, tree, QStringLiteral("Root"),
                          10.0, [] { return false; });
}

// Small trees whose fewest discs a brute force finds: the count is the optimum of the files
// (which no packing of whole folders beats), the bound never above it, the proof claimed exactly
// when the bound meets the count, and the folders opened only where a disc is saved or a folder
// is larger than a disc.
TEST(FewestRun, SmallTreesGetTheFewestDiscsThatABruteForceFinds) {
    const struct {
        const char* tree;
        double capacity;
        int opened;            // how many folders are opened
        QStringList mustOpen;  // those that must be: larger than a disc, or holding too much
    } cases[] = {
        {"6 4 5 5 3 7", 10, 0, {}},
        {"9 8 7 6 5 4 3 2 1", 15, 0, {}},
        {"A/{5 5} B/{4 6}", 10, 0, {}},
        {"A/{3 3 3} B/{3 3 3} C/{3}", 10, 0, {}},
        // Whole, the three folders need three discs; the six files fit on two.
        {"A/{3 3} B/{3 3} C/{3 3}", 10, 1, {}},
        // A folder larger than a disc is opened.
        {"A/{6 6} 4 4", 10, 1, {"A/"}},
        // Whole, the folders' own shares cost a disc.
        {"A/+1{4 4} B/+1{4 4}", 17, 1, {}},
        // Nested: A is opened, its folder B stays whole.
        {"A/{B/{2 3} 4} 5 6", 10, 1, {}},
        // A file larger than a disc is unsorted, its folder opened.
        {"A/{12 5} 5", 10, 1, {"A/"}},
        {"E/{} 0 5 5", 10, 0, {}},
        // Both A, larger than a disc, and B must be opened for the perfect packing.
        {"A/{B/{C/{1 2 3} 4} 5} 6 7 8", 12, 2, {"A/", "A/B/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        const std::vector<Node> nodes = TreeText(QString::fromLatin1(c.tree)).Nodes();
        std::vector<double> files;
        for (const Node& n : nodes) {
            if (!n.folder && n.size <= c.capacity) {
                files.push_back(n.size);
            }
        }
        const int optimum = BruteForceBins(files, c.capacity);
        const clsEntities tree = TreeOf(nodes);
        const std::optional<FewestRun::Outcome> outcome = Fewest(tree, c.capacity);
        ASSERT_TRUE(outcome.has_value());
        const FewestRun::Proof& proof = outcome->proof;
        EXPECT_LE(proof.lowerBound, optimum);
        EXPECT_EQ(proof.count, optimum);
        EXPECT_EQ(proof.proven, proof.count == proof.lowerBound);
        EXPECT_TRUE(proof.proven);
        EXPECT_EQ(proof.openedFolders.size(), c.opened)
            << proof.openedFolders.join(' ').toStdString();
        for (const QString& f : c.mustOpen) {
            EXPECT_TRUE(proof.openedFolders.contains(f))
                << f.toStdString() << " of " << proof.openedFolders.join(' ').toStdString();
        }
        EXPECT_EQ(static_cast<int>(outcome->result.ResultTable.size()), std::max(optimum, 1));
        ExpectSoundResult(nodes, outcome->result, c.capacity, 0);
        // The fullest disc first.
        for (size_t d = 1; d < outcome->result.ResultTable.size(); ++d) {
            EXPECT_GE(outcome->result.ResultTable[d - 1].UsedSize,
                      outcome->result.ResultTable[d].UsedSize);
        }
        EXPECT_EQ(outcome->result.ResultTable.front().Cntnr->ContainerName(), "Disc 1");
    }
}

// The given containers are filled first as the first sort method fills them, and only what
// they leave goes onto the discs of the medium.
TEST(FewestRun, TheGivenContainersAreFilledFirstAsByTheFirstMethod) {
    const struct {
        const char* tree;
        std::vector<std::pair<QString, double>> given;
        double capacity;
    } cases[] = {
        {"7 5 5 3 2 A/{4 4}", {{"Box", 7}}, 10},
        {"A/{3 3} B/{3 3} C/{3 3} 9", {{"Small", 4}, {"Big", 12}}, 10},
        {"5 5", {{"All", 10}}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        const std::vector<Node> nodes = TreeText(QString::fromLatin1(c.tree)).Nodes();
        const clsEntities tree = TreeOf(nodes);
        clsContainers given;
        for (const auto& [name, capacity] : c.given) {
            given.Add(name, capacity);
        }
        const std::optional<DistributionResult> first =
            DistributionRun::Run(given, tree, SortMethod::LeastFree, QStringLiteral("Root"));
        ASSERT_TRUE(first.has_value());
        std::vector<double> left;
        for (const EntityPtr& e : first->Unsorted) {
            if (e->IsElement()) {
                left.push_back(e->EntitySize());
            }
        }
        const std::optional<FewestRun::Outcome> outcome = Fewest(tree, c.capacity, given);
        ASSERT_TRUE(outcome.has_value());
        const DistributionResult& r = outcome->result;
        ASSERT_EQ(r.ResultTable.size(), first->ResultTable.size() + outcome->proof.count);
        for (size_t i = 0; i < first->ResultTable.size(); ++i) {
            EXPECT_EQ(r.ResultTable[i].Cntnr->ContainerName(),
                      first->ResultTable[i].Cntnr->ContainerName());
            QStringList expected;
            QStringList got;
            for (const EntityPtr& e : first->ResultTable[i].CntnrEnts) {
                expected << e->EntityName();
            }
            for (const EntityPtr& e : r.ResultTable[i].CntnrEnts) {
                got << e->EntityName();
            }
            EXPECT_EQ(got, expected);
        }
        EXPECT_EQ(outcome->proof.count, left.empty() ? 0 : BruteForceBins(left, c.capacity));
        EXPECT_TRUE(outcome->proof.proven);
        ExpectSoundResult(nodes, r, c.capacity, first->ResultTable.size());
    }
}

// The units of a packing that opens only the folders larger than a disc.
void WholeUnits(const std::vector<Node>& nodes, const QString& parent, double capacity,
                std::vector<double>& units) {
    for (const Node& n : nodes) {
        if (n.parent != parent) {
            continue;
        }
        if (n.size <= capacity) {
            units.push_back(n.size);
        } else if (n.folder) {
            WholeUnits(nodes, n.name, capacity, units);
        }
    }
}

// Random trees of folders and files: never more discs than first-fit decreasing over the files,
// or over the folders kept whole.
TEST(FewestRun, RandomTreesNeedNoMoreDiscsThanFirstFitDecreasing) {
    std::mt19937 random(21);
    for (int round = 0; round < 60; ++round) {
        const double capacity = 1000.0 + static_cast<double>(random() % 4000);
        std::vector<Node> nodes;
        std::vector<QString> folders{QString()};
        const int count = 20 + static_cast<int>(random() % 150);
        for (int i = 0; i < count; ++i) {
            const QString parent = folders[random() % folders.size()];
            if (random() % 5 == 0) {
                nodes.push_back({parent + QStringLiteral("d%1/").arg(i), parent, 0.0, true});
                folders.push_back(nodes.back().name);
            } else {
                const double size = static_cast<double>(random() % static_cast<int>(capacity));
                nodes.push_back({parent + QStringLiteral("f%1").arg(i), parent, size, false});
            }
        }
        // Folder sizes from the bottom up, with a small own share.
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
            if (it->folder) {
                it->size += 7;
            }
            if (!it->parent.isEmpty()) {
                std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) {
                    return n.name == it->parent;
                })->size += it->size;
            }
        }
        SCOPED_TRACE(round);
        std::vector<double> files;
        for (const Node& n : nodes) {
            if (!n.folder) {
                files.push_back(n.size);
            }
        }
        std::vector<double> whole;
        WholeUnits(nodes, QString(), capacity, whole);
        const clsEntities tree = TreeOf(nodes);
        const std::optional<FewestRun::Outcome> outcome = Fewest(tree, capacity);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_LE(outcome->proof.count, FirstFitDecreasing(files, capacity));
        EXPECT_LE(outcome->proof.count, FirstFitDecreasing(whole, capacity));
        EXPECT_LE(outcome->proof.lowerBound, outcome->proof.count);
        EXPECT_EQ(outcome->proof.proven, outcome->proof.count == outcome->proof.lowerBound);
        ExpectSoundResult(nodes, outcome->result, capacity, 0);
    }
}

// Sizes the search cannot count in whole bytes are refused by name, before anything is placed.
TEST(FewestRun, SizesThatAreNoWholeBytesAreRefusedByName) {
    const struct {
        const char* what;
        std::function<clsEntities()> tree;
        int message;
        QStringList args;
    } cases[] = {
        {"a decimal size",
         [] { return TreeBuilder().Element("a", 1.5).Element("b", 2).Build(); },
         str::BatchFewestBadSize,
         {"a", "1.5"}},
        {"a negative size",
         [] { return TreeBuilder().Element("a", 3).Element("b", -2).Build(); },
         str::BatchFewestBadSize,
         {"b", "-2"}},
        {"a size that is not a number",
         [] { return TreeBuilder().Element("a", std::nan("")).Build(); },
         str::BatchFewestBadSize,
         {"a", "NAN"}},
        {"a folder smaller than what it holds",
         [] {
             return TreeBuilder()
                 .Group("G", {}, 5)
                 .Element("x", 4, "G")
                 .Element("y", 3, "G")
                 .Build();
         },
         str::BatchFewestFolderTooSmall,
         {"G", "5", "7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const clsEntities tree = c.tree();
        try {
            Fewest(tree, 10);
            ADD_FAILURE() << "not refused";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), c.message);
            EXPECT_EQ(e.Args(), c.args);
        }
    }
}

TEST(FewestRun, ACancelBeforeTheEndGivesNothing) {
    const clsEntities tree = TreeOf(TreeText("A/{3 3} B/{3 3} 4 5 6").Nodes());
    EXPECT_FALSE(
        FewestRun::Run({}, {QStringLiteral("Disc"), 10}, tree, QStringLiteral("Root"), 10.0, [] {
            return true;
        }).has_value());
}

}  // namespace
}  // namespace tarvex
