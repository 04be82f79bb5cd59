#include <gtest/gtest.h>

#include "batch/ExcludePatterns.h"

namespace tarvex {
namespace {

TEST(ExcludePatterns, PatternsMatchAsRsyncAndTarReadThem) {
    const struct {
        const char* pattern;
        const char* path;
        bool isDirectory;
        bool matches;
    } cases[] = {
        // Without "/": the name at any depth.
        {"*.tmp", "a.tmp", false, true},
        {"*.tmp", "deep/er/a.tmp", false, true},
        {"*.tmp", "a.tmp.keep", false, false},
        {"cache", "x/cache", true, true},
        {"cache", "x/cache", false, true},
        {"cache", "x/cache2", true, false},
        {"?.jpg", "trip/b.jpg", false, true},
        {"?.jpg", "trip/bb.jpg", false, false},
        {"[ab].txt", "b.txt", false, true},
        {"[!ab].txt", "b.txt", false, false},
        {"[^ab].txt", "c.txt", false, true},
        {"[a-c]*", "d/beta", false, true},
        {"[]x]", "]", false, true},
        {"[ab", "[ab", false, true},
        {"\\*", "*", false, true},
        {"\\*", "a", false, false},
        {".*", ".git", true, true},
        // With "/": the whole path below the start directory.
        {"trip/*.jpg", "trip/b.jpg", false, true},
        {"trip/*.jpg", "old/trip/b.jpg", false, false},
        {"trip/*.jpg", "trip/x/b.jpg", false, false},
        {"/top.txt", "top.txt", false, true},
        {"/top.txt", "sub/top.txt", false, false},
        // "**" crosses folders; "**/" may stand for no folder at all.
        {"build/**/*.o", "build/a/b/c.o", false, true},
        {"build/**/*.o", "build/c.o", false, true},
        {"build/**/*.o", "src/build/c.o", false, false},
        {"**/cache", "cache", true, true},
        {"**/cache", "a/b/cache", true, true},
        {"a/**", "a/b/c", false, true},
        {"**.bak", "x/y.bak", false, true},
        // A trailing "/": folders only.
        {"cache/", "x/cache", true, true},
        {"cache/", "x/cache", false, false},
        {"x/cache/", "x/cache", true, true},
        // Characters that mean something to a regular expression stand for themselves.
        {"a+b (1).txt", "a+b (1).txt", false, true},
        {"a.b", "axb", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
        EXPECT_EQ(ExcludePatterns({QString::fromUtf8(c.pattern)})
                      .Matches(QString::fromUtf8(c.path), c.isDirectory),
                  c.matches);
    }
}

TEST(ExcludePatterns, AnyOfSeveralPatternsExcludes) {
    const ExcludePatterns patterns({"*.o", "tmp/"});
    EXPECT_TRUE(patterns.Matches("src/a.o", false));
    EXPECT_TRUE(patterns.Matches("tmp", true));
    EXPECT_FALSE(patterns.Matches("tmp", false));
    EXPECT_FALSE(patterns.Matches("src/a.c", false));
    EXPECT_TRUE(ExcludePatterns().IsEmpty());
    EXPECT_FALSE(ExcludePatterns().Matches("a", false));
}

}  // namespace
}  // namespace tarvex
