#include <gtest/gtest.h>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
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
        // Classes, ranges and escapes in a set; a set never matches "/".
        {"[[:digit:]]*.jpg", "2024.jpg", false, true},
        {"[[:digit:]]*.jpg", "x2024.jpg", false, false},
        {"[[:upper:][:digit:]]", "Q", false, true},
        {"[!a-z]", "Q", false, true},
        {"[a\\-]", "-", false, true},
        {"a[/]b", "a/b", false, false},
        {"[\\]]", "]", false, true},
        // Many stars match as they should, where a regular expression engine gives up.
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaac",
         false, true},
        {"*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
         false, false},
        {"**/**/**/**/**/**/**/**/**/**/z", "a/b/c/d/e/f/g/h/i/j/k/l/m/n/y", false, false},
        {"**/**/**/**/**/**/**/**/**/**/z", "a/b/c/d/e/f/g/h/i/j/k/l/m/n/z", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
        EXPECT_EQ(ExcludePatterns({QString::fromUtf8(c.pattern)})
                      .Matches(QString::fromUtf8(c.path), c.isDirectory),
                  c.matches);
    }
}

// A range that runs backwards or a class that does not exist is no pattern: it is refused, named
// as it was given, rather than matching nothing.
TEST(ExcludePatterns, APatternThatIsNotValidIsRefusedNamingIt) {
    const struct {
        const char* pattern;
        int number;
        QStringList args;
    } cases[] = {
        {"[z-a]", str::BatchPatternBackwardRange, {"[z-a]", "z-a"}},
        {"/top/[9-0]*/", str::BatchPatternBackwardRange, {"/top/[9-0]*/", "9-0"}},
        {"[[:letter:]]",
         str::BatchPatternUnknownClass,
         {"[[:letter:]]", "[:letter:]",
          "alnum, alpha, blank, cntrl, digit, graph, lower, print, punct, space, upper, xdigit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        try {
            ExcludePatterns({"*.o", QString::fromUtf8(c.pattern)});
            ADD_FAILURE() << "accepted";
        } catch (const TarvexError& e) {
            EXPECT_EQ(e.StringNumber(), c.number);
            EXPECT_EQ(e.Args(), c.args);
        }
    }
    // A set that no "]" closes is no set, and no fault: its "[" stands for itself.
    EXPECT_TRUE(ExcludePatterns({"[z-a"}).Matches("[z-a", false));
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
