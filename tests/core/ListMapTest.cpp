/*
 * Checks a list that is filled through the pointer append returns, and a map that iterates in key
 * order. The map is a search tree whose nodes also carry priorities. It is tried with a few chosen
 * keys, then given the same random insertions as a std::map, after which its structure and its
 * contents are compared separately.
 */
#include <tessera/container/List.h>
#include <tessera/container/Map.h>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace tessera;

TEST(ListTest, AppendIterateClear)
{
    List<int> list;
    EXPECT_EQ(list.getClassName(), "Object:List");
    *list.append() = 1;
    EXPECT_EQ(list.getFirst(), list.getLast());
    EXPECT_EQ(list.getFirst()->previous, nullptr);
    *list.append() = 2;
    *list.append() = 3;
    std::vector<int> seen;
    for (int v : list)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.getCount(), 3);
    // The last node is followed by the end marker, not by null, which is why getFirst of a cleared
    // list equals getEnd while getLast is null.
    EXPECT_EQ(list.getLast()->next, list.getEnd());
    list.clear();
    EXPECT_EQ(list.getFirst(), list.getEnd());
    EXPECT_EQ(list.getLast(), nullptr);
    EXPECT_EQ(list.getCount(), 0);
    *list.append() = 4;
    EXPECT_EQ(*list.begin(), 4);
}

TEST(MapTest, OrderReplacementAndLookup)
{
    Map<int, int> map;
    EXPECT_EQ(map.getClassName(), "Object:Map");
    map.set(5, 50);
    map.set(1, 10);
    map.set(3, 30);
    // Setting a present key replaces its value, so four calls leave three nodes.
    map.set(3, 33);
    EXPECT_EQ(map.getCount(), 3);
    std::vector<int> keys;
    for (auto& node : map)
        keys.push_back(node.key);
    EXPECT_EQ(keys, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(*map.lookup(3), 33);
    EXPECT_EQ(map.lookup(4), nullptr);
    map.clear();
    EXPECT_EQ(map.getCount(), 0);
    EXPECT_EQ(map.getRoot(), nullptr);
}

namespace {

// Checks the search-tree order, the heap order of priorities and the parent links below node.
int checkTreap(Map<int, int>::Node* node, Map<int, int>::Node* parent)
{
    // An absent child counts as 0, so the result is the number of nodes in the subtree, which the
    // caller compares with getCount.
    if (!node)
        return 0;
    EXPECT_EQ(node->parent, parent);
    if (parent) {
        // Equal priorities may sit above each other, but the key comparisons below are strict
        // because a key occurs once.
        EXPECT_LE(node->priority, parent->priority);
    }
    if (node->smaller) {
        EXPECT_LT(node->smaller->key, node->key);
    }
    if (node->larger) {
        EXPECT_GT(node->larger->key, node->key);
    }
    return 1 + checkTreap(node->smaller, node) + checkTreap(node->larger, node);
}

} // namespace

TEST(MapTest, AgreesWithStdMapOnRandomKeys)
{
    Map<int, int> map;
    std::map<int, int> reference;
    std::mt19937 random(7);
    for (int i = 0; i < 5000; ++i) {
        // Keys run from -1000 to 999, so 5000 insertions must repeat some of the 2000 possible
        // keys and exercise replacement too. The remainder is taken before the cast, which keeps
        // the value within int.
        int key = static_cast<int>(random() % 2000) - 1000;
        map.set(key, i);
        reference[key] = i;
    }
    EXPECT_EQ(map.getCount(), static_cast<int>(reference.size()));
    EXPECT_EQ(checkTreap(map.getRoot(), nullptr), map.getCount());
    auto it = reference.begin();
    for (auto& node : map) {
        // This has to stop the test, since the next lines dereference the iterator.
        ASSERT_NE(it, reference.end());
        EXPECT_EQ(node.key, it->first);
        EXPECT_EQ(node.value, it->second);
        ++it;
    }
    EXPECT_EQ(it, reference.end());
}
