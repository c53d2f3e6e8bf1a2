#include "Runtime/Utilities/LinkedList.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
typedef ListNode<int> IntNode;

std::vector<int> Contents(List& list)
{
    std::vector<int> values;
    for (ListNode_& node : list)
        values.push_back(static_cast<IntNode&>(node).GetData());
    // The backward links agree with the forward ones.
    std::vector<int> backwards;
    for (ListNode_* node = list.prev; node != &list; node = node->prev)
        backwards.insert(backwards.begin(), static_cast<IntNode*>(node)->GetData());
    EXPECT_EQ(values, backwards);
    return values;
}

TEST(List, InsertPushBackAndIterate)
{
    List list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    EXPECT_EQ(&list, list.next);
    EXPECT_EQ(&list, list.prev);

    IntNode a(1), b(2), c(3), d(4);
    list.push_back(a);
    list.push_back(b);
    List::insert(list, c);       // before the root: appends
    List::insert(*list.next, d); // before the first: prepends
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3}), Contents(list));
    EXPECT_EQ(4u, list.size());

    List::insert(a, c); // moves c within the list
    EXPECT_EQ((std::vector<int>{4, 3, 1, 2}), Contents(list));
    list.push_back(list.back()); // re-appending the last element keeps the order
    list.push_front(d);
    EXPECT_EQ((std::vector<int>{4, 3, 1, 2}), Contents(list));
    list.clear();
}

TEST(List, RemoveAndSelfUnlink)
{
    List list;
    IntNode a(1), b(2), c(3), loose(9);
    list.push_back(a);
    list.push_back(b);
    list.push_back(c);

    List::RemoveNode(b);
    EXPECT_EQ(nullptr, b.prev);
    EXPECT_EQ(nullptr, b.next);
    EXPECT_FALSE(b.IsInList());
    List::RemoveNode(b); // a node in no list: nothing
    List::RemoveNode(loose);
    EXPECT_EQ((std::vector<int>{1, 3}), Contents(list));

    a.RemoveFromList();
    EXPECT_EQ((std::vector<int>{3}), Contents(list));
    c.RemoveFromList();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(&list, list.next);

    // Erasing while iterating: take the next link before unlinking.
    IntNode nodes[5] = {IntNode(0), IntNode(1), IntNode(2), IntNode(3), IntNode(4)};
    for (IntNode& node : nodes)
        list.push_back(node);
    for (List::iterator it = list.begin(); it != list.end();)
    {
        ListNode_& node = *it++;
        if (static_cast<IntNode&>(node).GetData() % 2 == 1)
            List::RemoveNode(node);
    }
    EXPECT_EQ((std::vector<int>{0, 2, 4}), Contents(list));
    list.clear();
    for (IntNode& node : nodes)
        EXPECT_FALSE(node.IsInList());
    EXPECT_TRUE(list.empty());
}

TEST(List, PushBackMovesANodeBetweenLists)
{
    // The nodes outlive the lists: a list unlinks its nodes when it goes.
    IntNode a(1), b(2), c(3);
    List first, second;
    first.push_back(a);
    first.push_back(b);
    second.push_back(c);
    second.push_back(a);
    EXPECT_EQ((std::vector<int>{2}), Contents(first));
    EXPECT_EQ((std::vector<int>{3, 1}), Contents(second));

    IntNode copy(a); // a copy is in no list
    EXPECT_FALSE(copy.IsInList());
    EXPECT_EQ(1, copy.GetData());
    b = a; // assignment keeps b's own links
    EXPECT_EQ((std::vector<int>{1}), Contents(first));
}

TEST(List, DestroyedListLeavesNoDanglingLinks)
{
    IntNode a(1), b(2);
    {
        List list;
        list.push_back(a);
        list.push_back(b);
    }
    EXPECT_FALSE(a.IsInList());
    EXPECT_FALSE(b.IsInList());
    List::RemoveNode(a); // safe: a points at nothing
}
} // namespace
