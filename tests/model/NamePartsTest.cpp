#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <QString>

#include <string>
#include <vector>

#include "model/NameParts.h"

namespace tarvex {
namespace {

// Names of every length around a block's end and past a whole block, ASCII and not, read back
// after the maker is gone; changing one leaves its neighbours as they were.
TEST(NameParts, NamesKeepTheirCharactersAfterTheMakerAndThroughChanges) {
    struct Case {
        const char* what;
        int count;
        int longest;  // names run from 1 to this many characters, round and round
    };
    for (const Case& c : {Case{"short names over several blocks", 20000, 12},
                          Case{"names longer than a block", 6, 70000},
                          Case{"empty and one-character names", 3, 1}}) {
        SCOPED_TRACE(c.what);
        std::vector<QString> expected;
        std::vector<QString> made;
        {
            NameParts parts;
            for (int i = 0; i < c.count; ++i) {
                const int length = i % c.longest + (c.longest > 1 ? 1 : i % 2);
                std::string ascii(static_cast<size_t>(length), static_cast<char>('a' + i % 26));
                if (i % 3 == 0) {
                    const QString wide = QString::fromStdString(ascii) + QStringLiteral("Ä€");
                    expected.push_back(wide);
                    made.push_back(parts.Add(wide));
                } else {
                    expected.push_back(QString::fromStdString(ascii));
                    made.push_back(parts.AddAscii(ascii));
                }
            }
        }
        ASSERT_EQ(made.size(), expected.size());
        for (size_t i = 0; i < made.size(); ++i) {
            ASSERT_EQ(made[i], expected[i]) << i;
        }
        made[0] += QStringLiteral("tail");
        made[0][0] = u'Z';
        if (made.size() > 1) {
            made[1].append(u'x');
        }
        expected[0] += QStringLiteral("tail");
        expected[0][0] = u'Z';
        if (expected.size() > 1) {
            expected[1].append(u'x');
        }
        for (size_t i = 0; i < made.size(); ++i) {
            ASSERT_EQ(made[i], expected[i]) << i;
        }
    }
}

}  // namespace
}  // namespace tarvex
