/*
 * Checks the list of containers, whose positions start at 1: adding with and without a key,
 * reading by position or key, removing and putting back. Calls that must throw are followed by a
 * look at the list, which has to be as it was before.
 */
#include <gtest/gtest.h>

#include "base/StringNumbers.h"
#include "base/TarvexError.h"
#include "model/clsContainers.h"

namespace tarvex {
namespace {

TEST(clsContainers, KeepsContainersOfTheSameNameInOrder) {
    clsContainers list;
    list.Add("Disc", 700.0);
    list.Add("Disc", 650.0);
    list.Add("Empty", 0.0);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1)->ContainerCapacity(), 700.0);
    EXPECT_EQ(list.Item(2)->ContainerCapacity(), 650.0);
    EXPECT_EQ(list.Item(3)->ContainerCapacity(), 0.0);
}

TEST(clsContainers, RemoveClosesTheGap) {
    clsContainers list;
    list.Add("A", 1.0);
    list.Add("B", 2.0);
    list.Add("C", 3.0);
    list.Remove(2);
    ASSERT_EQ(list.Count(), 2);
    // C moves from position 3 to 2, so positions stay without holes.
    EXPECT_EQ(list.Item(2)->ContainerName(), "C");
}

TEST(clsContainers, InsertPutsTheSameContainerBackAtItsPlace) {
    for (int position = 1; position <= 3; ++position) {
        SCOPED_TRACE(position);
        clsContainers list;
        list.Add("A", 1.0);
        list.Add("A", 2.0);
        list.Add("C", 3.0);
        const ContainerPtr c = list.Item(position);
        list.Remove(position);
        list.Insert(position, c);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Item(position), c);
        // Two containers are named A, so the order is told by capacity, weighted by position: 1*1
        // + 2*2 + 3*3 = 14. Swapping the first two would give 2 + 2 + 9 = 13.
        EXPECT_EQ(list.Item(1)->ContainerCapacity() + 2 * list.Item(2)->ContainerCapacity() +
                      3 * list.Item(3)->ContainerCapacity(),
                  14.0);
    }
    clsContainers list;
    // An empty list takes an insert at position 1 at most, one past its end.
    EXPECT_THROW(list.Insert(2, std::make_shared<clsContainer>()), TarvexError);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(clsContainers, KeyedAddRefusesADuplicateAndPositionsAreChecked) {
    clsContainers list;
    list.Add("A", 1.0, "k");
    // The keys k and K count as the same, so B is refused and k still leads to A.
    EXPECT_THROW(list.Add("B", 2.0, "K"), TarvexError);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item("k")->ContainerName(), "A");
    EXPECT_THROW(list.Item(2), TarvexError);
    EXPECT_THROW(list.Remove(0), TarvexError);
    EXPECT_EQ(list.Count(), 1);
}

TEST(clsContainer, StartsEmpty) {
    const clsContainer c;
    EXPECT_TRUE(c.ContainerName().isEmpty());
    EXPECT_EQ(c.ContainerCapacity(), 0.0);
}

}  // namespace
}  // namespace tarvex
