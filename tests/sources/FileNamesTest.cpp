#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include "sources/FileNames.h"

namespace tarvex {
namespace {

// A name leads back to its file only when its bytes are UTF-8 that reads back to the same bytes.
TEST(FileNames, OnlyNamesThatReadBackToTheirBytesAreUtf8) {
    const struct {
        std::string_view bytes;
        bool utf8;
    } cases[] = {
        {"plain.txt", true},         {"", true},
        {"\xc3\xa4rger", true},      {"\xf0\x9f\x8e\xb5 music", true},
        {"bad\xff", false},          {"\xc3", false},  // cut short
        {"\xc0\xaf", false},                           // "/" written long
        {"\xed\xa0\x80", false},                       // a lone surrogate
        {"\xf4\x90\x80\x80", false},                   // beyond U+10FFFF
        {"latin1 \xe4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bytes));
        EXPECT_EQ(FileNames::IsUtf8(c.bytes), c.utf8);
        EXPECT_EQ(FileNames::Bytes(c.bytes).size(), static_cast<qsizetype>(c.bytes.size()));
    }
    EXPECT_EQ(FileNames::Text("\xc3\xa4rger"), QString::fromUtf8("\xc3\xa4rger"));
}

}  // namespace
}  // namespace tarvex
