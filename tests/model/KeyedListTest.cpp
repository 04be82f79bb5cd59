#include <gtest/gtest.h>

#include "support/QStringPrinter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "model/KeyedList.h"
#include "support/NamesAndErrors.h"

namespace tarvex {
namespace {

using test::ErrorNumber;

struct Item {
    QString name;
};

// A member that has a name of its own, by which the list can key it without keeping the key.
struct NamedItem {
    QString name;
    QString EntityName() const { return name; }
};

// What the list should hold: each member's name and key, in order.
struct Expected {
    std::vector<QString> names;
    std::vector<QString> keys;  // empty for a member without a key
};

// 600 keys, in pairs that differ only in letter case.
std::vector<QString> KeyPool() {
    std::vector<QString> pool;
    for (int i = 0; i < 300; ++i) {
        pool.push_back(QStringLiteral("k%1").arg(i));
        pool.push_back(QStringLiteral("K%1").arg(i));
    }
    return pool;
}

// Every member in its place, every key leading to its member, and the keys of the pool that are
// no member's found nowhere.
template <typename T>
void Check(const KeyedList<T>& list, const Expected& expected, const std::vector<QString>& pool,
           KeyRule rule) {
    ASSERT_EQ(list.Count(), static_cast<int>(expected.names.size()));
    for (size_t i = 0; i < expected.names.size(); ++i) {
        const std::shared_ptr<T>& item = list.At(static_cast<int>(i) + 1);
        ASSERT_EQ(item->name, expected.names[i]) << "position " << i + 1;
        if (!expected.keys[i].isEmpty()) {
            ASSERT_EQ(list.At(expected.keys[i]).get(), item.get())
                << expected.keys[i].toStdString();
        }
    }
    const auto same = [rule](const QString& a, const QString& b) {
        return rule == KeyRule::Exact ? a == b : a.toCaseFolded() == b.toCaseFolded();
    };
    for (const QString& key : pool) {
        bool held = false;
        for (const QString& k : expected.keys) {
            held = held || (!k.isEmpty() && same(k, key));
        }
        ASSERT_EQ(list.ContainsKey(key), held) << key.toStdString();
        ASSERT_EQ(list.Find(key) != nullptr, held) << key.toStdString();
    }
}

// A long random sequence of appends, inserts, removals by position and by key, and refused
// duplicates, against a plain list of what the members should be: enough members that the table
// grows several times and its probes meet and wrap around, and keys that differ only in letter
// case. With seeds 4 and 5 the first 400 steps put members without keys only, which the list
// keeps without any keys until the first keyed one comes in among them.
TEST(KeyedList, KeepsOrderAndKeysThroughEveryEdit) {
    for (const KeyRule rule : {KeyRule::IgnoreCase, KeyRule::Exact}) {
        for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
            SCOPED_TRACE(testing::Message()
                         << "rule " << static_cast<int>(rule) << " seed " << seed);
            const int unkeyedSteps = seed >= 4 ? 400 : 0;
            std::mt19937 random(seed);
            std::vector<QString> pool = KeyPool();
            pool.push_back(QStringLiteral("\u00c4rger"));
            pool.push_back(QStringLiteral("\u00e4rger"));
            KeyedList<Item> list(rule);
            Expected expected;
            int made = 0;
            for (int step = 0; step < 3000; ++step) {
                const uint32_t op = random() % 10;
                const int count = list.Count();
                if (op < 6 || count == 0) {
                    // Put in, at the end or anywhere, with a key from the pool or none.
                    const QString key = random() % 8 == 0 || step < unkeyedSteps
                                            ? QString()
                                            : pool[random() % pool.size()];
                    const int position =
                        op < 3 ? count + 1 : static_cast<int>(random() % (count + 1)) + 1;
                    auto item = std::make_shared<Item>(Item{QStringLiteral("m%1").arg(made++)});
                    bool taken = false;
                    for (const QString& k : expected.keys) {
                        taken = taken ||
                                (!key.isEmpty() &&
                                 (rule == KeyRule::Exact ? k == key : k == key.toCaseFolded()));
                    }
                    const int error = ErrorNumber([&] {
                        if (position == count + 1 && op < 3) {
                            list.Append(item, key);
                        } else {
                            list.InsertAt(position, item, key);
                        }
                    });
                    ASSERT_EQ(error, taken ? str::DuplicateKey : 0) << key.toStdString();
                    if (!taken) {
                        const auto at = static_cast<std::ptrdiff_t>(position - 1);
                        expected.names.insert(expected.names.begin() + at, item->name);
                        expected.keys.insert(
                            expected.keys.begin() + at,
                            key.isEmpty() || rule == KeyRule::Exact ? key : key.toCaseFolded());
                    }
                } else if (op < 8) {
                    const int position = static_cast<int>(random() % count) + 1;
                    list.RemoveAt(position);
                    expected.names.erase(expected.names.begin() + position - 1);
                    expected.keys.erase(expected.keys.begin() + position - 1);
                } else {
                    const QString key = pool[random() % pool.size()];
                    size_t found = expected.keys.size();
                    for (size_t i = 0; i < expected.keys.size(); ++i) {
                        if (!expected.keys[i].isEmpty() &&
                            (rule == KeyRule::Exact ? expected.keys[i] == key
                                                    : expected.keys[i] == key.toCaseFolded())) {
                            found = i;
                        }
                    }
                    const int error = ErrorNumber([&] { list.Remove(key); });
                    ASSERT_EQ(error, found == expected.keys.size() ? str::MissingKey : 0)
                        << key.toStdString();
                    if (found != expected.keys.size()) {
                        expected.names.erase(expected.names.begin() +
                                             static_cast<std::ptrdiff_t>(found));
                        expected.keys.erase(expected.keys.begin() +
                                            static_cast<std::ptrdiff_t>(found));
                    }
                }
                if (step % 50 == 0 || step == 2999) {
                    Check(list, expected, pool, rule);
                }
            }
            list.Clear();
            Check(list, {}, pool, rule);
        }
    }
}

// Members keyed by their own names among members with kept keys and members without a key, some
// of those bearing a name that another member is keyed by: removing one of them must leave that
// other member's key alone. With seed 3 the first 400 steps put no kept key, so that the named
// members are keyed while the list keeps no keys at all.
TEST(KeyedList, KeysMembersByTheirNamesWithoutKeepingThem) {
    for (const KeyRule rule : {KeyRule::IgnoreCase, KeyRule::Exact}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message()
                         << "rule " << static_cast<int>(rule) << " seed " << seed);
            const int namedOnlySteps = seed == 3 ? 400 : 0;
            std::mt19937 random(seed);
            const std::vector<QString> pool = KeyPool();
            const auto fold = [rule](const QString& k) {
                return rule == KeyRule::Exact ? k : k.toCaseFolded();
            };
            KeyedList<NamedItem> list(rule);
            Expected expected;
            int made = 0;
            for (int step = 0; step < 3000; ++step) {
                const uint32_t op = random() % 10;
                const int count = list.Count();
                if (op < 6 || count == 0) {
                    // 0 and 1: keyed by its name; 2: a kept key; 3: no key, named like a key.
                    const uint32_t kind = step < namedOnlySteps ? random() % 2 : random() % 4;
                    const QString key = pool[random() % pool.size()];
                    auto item = std::make_shared<NamedItem>(
                        NamedItem{kind == 2 ? QStringLiteral("m%1").arg(made++) : key});
                    const bool keyed = kind != 3;
                    bool taken = false;
                    for (const QString& k : expected.keys) {
                        taken = taken || (keyed && k == fold(key));
                    }
                    const int error = ErrorNumber([&] {
                        if (kind < 2) {
                            list.AppendNamed(item);
                        } else {
                            list.Append(item, kind == 2 ? key : QString());
                        }
                    });
                    ASSERT_EQ(error, taken ? str::DuplicateKey : 0) << key.toStdString();
                    if (!taken) {
                        expected.names.push_back(item->name);
                        expected.keys.push_back(keyed ? fold(key) : QString());
                    }
                } else if (op < 8) {
                    const int position = static_cast<int>(random() % count) + 1;
                    list.RemoveAt(position);
                    expected.names.erase(expected.names.begin() + position - 1);
                    expected.keys.erase(expected.keys.begin() + position - 1);
                } else {
                    const QString key = pool[random() % pool.size()];
                    const auto found =
                        std::find(expected.keys.begin(), expected.keys.end(), fold(key));
                    const int error = ErrorNumber([&] { list.Remove(key); });
                    ASSERT_EQ(error, found == expected.keys.end() ? str::MissingKey : 0)
                        << key.toStdString();
                    if (found != expected.keys.end()) {
                        expected.names.erase(expected.names.begin() +
                                             (found - expected.keys.begin()));
                        expected.keys.erase(found);
                    }
                }
                if (step % 50 == 0 || step == 2999) {
                    Check(list, expected, pool, rule);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
