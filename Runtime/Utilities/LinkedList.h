#pragma once

// Intrusive, circular, doubly linked list. The node lives inside the listed object, so linking and
// unlinking never allocate. A node in no list has both links null. Destroying a node does not
// unlink it: owners call RemoveNode in their destructors.

#include <cstddef>
#include <iterator>

class ListNode_
{
public:
    ListNode_() : prev(nullptr), next(nullptr) {}
    // A copy is in no list; assignment keeps the node's own links.
    ListNode_(ListNode_ const&) : prev(nullptr), next(nullptr) {}
    ListNode_& operator=(ListNode_ const&) { return *this; }

    bool IsInList() const { return prev != nullptr; }
    inline void RemoveFromList();

    ListNode_* prev;
    ListNode_* next;
};

// Node of a list of T: the links, then the listed object (usually a pointer to the owner).
template <class T>
class ListNode : public ListNode_
{
public:
    ListNode() : m_Data() {}
    explicit ListNode(T const& data) : m_Data(data) {}

    T& GetData() { return m_Data; }
    T const& GetData() const { return m_Data; }
    void SetData(T const& data) { m_Data = data; }

    T m_Data;
};

// The list is its own sentinel: next is the first element, prev the last; empty when both point at
// the list itself.
class List : public ListNode_
{
public:
    class iterator
    {
    public:
        typedef std::bidirectional_iterator_tag iterator_category;
        typedef ListNode_ value_type;
        typedef std::ptrdiff_t difference_type;
        typedef ListNode_* pointer;
        typedef ListNode_& reference;

        explicit iterator(ListNode_* node = nullptr) : m_Node(node) {}
        ListNode_& operator*() const { return *m_Node; }
        ListNode_* operator->() const { return m_Node; }
        iterator& operator++() { m_Node = m_Node->next; return *this; }
        iterator operator++(int) { iterator old = *this; m_Node = m_Node->next; return old; }
        iterator& operator--() { m_Node = m_Node->prev; return *this; }
        iterator operator--(int) { iterator old = *this; m_Node = m_Node->prev; return old; }
        bool operator==(iterator const& other) const { return m_Node == other.m_Node; }
        bool operator!=(iterator const& other) const { return m_Node != other.m_Node; }

    private:
        ListNode_* m_Node;
    };

    List() { prev = next = this; }
    // Unlinks the remaining elements so that none points at the destroyed root.
    ~List() { clear(); }
    List(List const&) = delete;
    List& operator=(List const&) = delete;

    iterator begin() { return iterator(next); }
    iterator end() { return iterator(this); }
    bool empty() const { return next == this; }
    // Walks the list: O(n).
    size_t size() const
    {
        size_t count = 0;
        for (ListNode_ const* node = next; node != this; node = node->next)
            ++count;
        return count;
    }
    ListNode_& front() { return *next; }
    ListNode_& back() { return *prev; }

    // Appends node, first taking it out of any list it is in.
    void push_back(ListNode_& node) { insert(*this, node); }
    void push_front(ListNode_& node) { insert(*next, node); }

    // Links node immediately before pos, first taking it out of any list it is in.
    static void insert(ListNode_& pos, ListNode_& node)
    {
        if (&node == &pos)
            return;
        RemoveNode(node);
        node.prev = pos.prev;
        pos.prev->next = &node;
        pos.prev = &node;
        node.next = &pos;
    }

    // Unlinks node; nothing for a node in no list.
    static void RemoveNode(ListNode_& node)
    {
        if (node.prev == nullptr)
            return;
        node.next->prev = node.prev;
        node.prev->next = node.next;
        node.prev = nullptr;
        node.next = nullptr;
    }

    // Unlinks every element.
    void clear()
    {
        ListNode_* node = next;
        while (node != this)
        {
            ListNode_* following = node->next;
            node->prev = nullptr;
            node->next = nullptr;
            node = following;
        }
        prev = next = this;
    }
};

inline void ListNode_::RemoveFromList()
{
    List::RemoveNode(*this);
}
