#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "sources/ListedPaths.h"

namespace tarvex {
namespace {

constexpr int32_t kNone = ListedPaths::kNone;

std::vector<std::string> NamesOf(const ListedPaths& paths, int32_t node) {
    std::vector<std::string> names;
    for (const int32_t child : paths.ChildrenOf(node)) {
        names.emplace_back(paths.NameOf(child));
    }
    return names;
}

// A name is one node per folder, found again under the same folder only, and it points into the
// bytes it was given.
TEST(ListedPaths, ANameIsOneNodePerFolder) {
    const std::string text = "a b a c";
    ListedPaths paths;
    const std::string_view a1(text.data(), 1);
    const std::string_view a2(text.data() + 4, 1);
    const int32_t top = paths.FindOrAdd(kNone, a1);
    const int32_t b = paths.FindOrAdd(top, std::string_view(text.data() + 2, 1));
    const int32_t inB = paths.FindOrAdd(b, a2);
    EXPECT_EQ(paths.FindOrAdd(kNone, a2), top);
    EXPECT_NE(inB, top);
    EXPECT_EQ(paths.Find(top, "b"), b);
    EXPECT_EQ(paths.Find(b, "a"), inB);
    EXPECT_EQ(paths.Find(top, "a"), kNone);
    EXPECT_EQ(paths.Find(kNone, "c"), kNone);
    EXPECT_EQ(paths.Count(), 3u);
    EXPECT_EQ(paths[inB].name, text.data() + 4);
    EXPECT_EQ(paths[inB].parent, b);
    EXPECT_EQ(ListedPaths().Find(kNone, "a"), kNone);
}

// Growing the table keeps every node where it can be found, and the children of each node come in
// byte order of their names, bytes above 127 after the others.
TEST(ListedPaths, ManyNamesStayFoundAndChildrenComeInByteOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        names.push_back("n" + std::to_string((i * 7919) % 5000));
    }
    names.emplace_back("\xc3\xa4");
    names.emplace_back("Z");
    names.emplace_back("a");
    ListedPaths paths;
    const int32_t top = paths.FindOrAdd(kNone, "top");
    std::vector<int32_t> nodes;
    for (const std::string& name : names) {
        nodes.push_back(paths.FindOrAdd(top, name));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(paths.Find(top, names[i]), nodes[i]) << names[i];
    }
    paths.SortChildren();
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(NamesOf(paths, top), sorted);
    EXPECT_EQ(sorted.front(), "Z");
    EXPECT_EQ(sorted.back(), "\xc3\xa4");
    EXPECT_TRUE(NamesOf(paths, nodes[0]).empty());

    // Without the table of names the walk is the same, and nothing is found by name.
    paths.ForgetNames();
    EXPECT_EQ(NamesOf(paths, top), sorted);
    EXPECT_EQ(paths.Count(), names.size() + 1);
    EXPECT_EQ(paths.Find(top, names[0]), kNone);
    EXPECT_EQ(paths.NameOf(nodes[0]), names[0]);
}

// Once the names are kept on their own, the bytes they came from may change or go: every name,
// the empty one and names that share bytes included, and the walk are as before.
TEST(ListedPaths, KeptNamesOutliveTheBytesTheyCameFrom) {
    std::string text = "photos/trip/a.jpg photos/b.jpg x";
    ListedPaths paths;
    const auto part = [&text](size_t at, size_t length) {
        return std::string_view(text.data() + at, length);
    };
    const int32_t photos = paths.FindOrAdd(kNone, part(0, 6));
    const int32_t trip = paths.FindOrAdd(photos, part(7, 4));
    const int32_t a = paths.FindOrAdd(trip, part(12, 5));
    const int32_t b = paths.FindOrAdd(paths.FindOrAdd(kNone, part(18, 6)), part(25, 5));
    const int32_t empty = paths.FindOrAdd(kNone, part(31, 0));
    const int32_t x = paths.FindOrAdd(photos, part(31, 1));
    paths.SortChildren();
    const std::vector<std::string> before = NamesOf(paths, photos);
    paths.KeepNames();
    std::fill(text.begin(), text.end(), '?');
    text = std::string();
    EXPECT_EQ(paths.NameOf(photos), "photos");
    EXPECT_EQ(paths.NameOf(trip), "trip");
    EXPECT_EQ(paths.NameOf(a), "a.jpg");
    EXPECT_EQ(paths.NameOf(b), "b.jpg");
    EXPECT_EQ(paths.NameOf(empty), "");
    EXPECT_EQ(paths.NameOf(x), "x");
    EXPECT_EQ(NamesOf(paths, photos), before);
    EXPECT_EQ(before, (std::vector<std::string>{"b.jpg", "trip", "x"}));
}

}  // namespace
}  // namespace tarvex
