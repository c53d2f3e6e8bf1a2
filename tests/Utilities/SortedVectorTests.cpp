// The sorted vector containers: order, duplicates, lookups and removal; the in-place stable sort.

#include "Runtime/Utilities/InsertionSort.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

TEST(vector_set, KeepsElementsSortedAndUnique)
{
    vector_set<int> set;
    // Six inserts with 1 and 5 repeated leave four elements.
    for (int value : {5, 1, 3, 1, 5, 4})
        set.insert(value);
    EXPECT_EQ((std::vector<int>{1, 3, 4, 5}), set.get_vector());
    EXPECT_FALSE(set.insert(3).second);
    EXPECT_EQ(1u, set.count(4));
    EXPECT_EQ(0u, set.count(2));
    EXPECT_EQ(set.end(), set.find(2));
    // 2 is absent, so the lower bound is the next larger element, 3; the upper bound of 3 skips 3
    // itself and gives 4.
    EXPECT_EQ(3, *set.lower_bound(2));
    EXPECT_EQ(4, *set.upper_bound(3));
    EXPECT_EQ(1u, set.erase(3));
    EXPECT_EQ(0u, set.erase(3));
    EXPECT_EQ((std::vector<int>{1, 4, 5}), set.get_vector());

    vector_set<int, std::greater<int>> descending{2, 9, 4};
    EXPECT_EQ((std::vector<int>{9, 4, 2}), descending.get_vector());
    // The lookup has to follow the container's own comparator; searching this descending vector as
    // if it ascended could miss 4.
    EXPECT_NE(descending.end(), descending.find(4));
}

TEST(vector_map, KeepsPairsSortedByUniqueKeys)
{
    vector_map<std::string, int> map{{"b", 2}, {"a", 1}, {"b", 7}};
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ("a", map.begin()->first);
    EXPECT_EQ(2, map.find("b")->second) << "the first of equal keys stays";
    // Indexing inserts a missing key ("c") but refers to the stored value of a present one, so "a"
    // becomes 1 + 10 = 11.
    map["c"] = 3;
    map["a"] += 10;
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"a", 11}, {"b", 2}, {"c", 3}}), map.get_vector());
    EXPECT_EQ(map.end(), map.find("d"));
    EXPECT_EQ(1u, map.erase("b"));
    EXPECT_EQ(0u, map.count("b"));
    map.erase(map.begin());
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"c", 3}}), map.get_vector());
}

// The in-place stable sort against the library's: the same order, equal keys in their first order.
TEST(StableInsertionSort, SortsAsTheLibrarysStableSortDoes)
{
    // The fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (size_t length : {0u, 1u, 2u, 5u, 17u, 64u})
    {
        std::vector<std::pair<int, int>> items;
        // Keys run from 0 to 3, so five or more items must contain ties. The second member records
        // the original position.
        for (size_t i = 0; i < length; i++)
            items.emplace_back(int(random() % 4), int(i));
        // Compares keys alone. The equality check on whole pairs further down includes the
        // position, so two tied items in swapped order fail the test.
        auto const byKey = [](std::pair<int, int> const& a, std::pair<int, int> const& b) { return a.first < b.first; };
        std::vector<std::pair<int, int>> expected = items;
        std::stable_sort(expected.begin(), expected.end(), byKey);
        StableInsertionSort(items.begin(), items.end(), byKey);
        EXPECT_EQ(items, expected) << length << " items";
    }
    // Without a comparator the elements are ordered by their own less-than.
    std::vector<int> plain{3, 1, 2, 1};
    StableInsertionSort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (std::vector<int>{1, 1, 2, 3}));
}
