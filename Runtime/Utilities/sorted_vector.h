/*
 * Keeps values in one contiguous vector ordered by key, and finds them by binary search through
 * lower_bound and upper_bound. Lookup, insertion and erasure by key build on lower_bound, and they
 * are right only while the order holds. Keys are compared with Compare alone, which must be a
 * strict weak ordering; two keys are equal when neither comes before the other. Inserting and
 * erasing shift the values behind the place, so they take linear time and invalidate iterators as
 * a vector does.
 */
#pragma once

// The common part of vector_set and vector_map: values kept in a vector sorted by their key without
// duplicate keys, found by binary search. KeyOf gives a value's key.

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

template<class Value, class Key, class KeyOf, class Compare, class Allocator>
class sorted_vector
{
public:
    typedef std::vector<Value, Allocator> container;
    typedef Key key_type;
    typedef Value value_type;
    typedef Compare key_compare;
    typedef typename container::size_type size_type;
    typedef typename container::iterator iterator;
    typedef typename container::const_iterator const_iterator;

    sorted_vector() = default;
    explicit sorted_vector(Compare const& compare) : m_Compare(compare) {}
    // Values may come in any order; of several with equal keys the first is kept.
    sorted_vector(std::initializer_list<Value> values, Compare const& compare) : m_Compare(compare)
    {
        for (Value const& value : values)
            insert(value);
    }

    // Values can be changed through this iterator, but a change to the key part must not alter the
    // order.
    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_type size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void reserve(size_type count) { m_Data.reserve(count); }
    key_compare key_comp() const { return m_Compare; }

    iterator lower_bound(Key const& key) { return std::lower_bound(m_Data.begin(), m_Data.end(), key, Before{m_Compare}); }
    const_iterator lower_bound(Key const& key) const
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key, Before{m_Compare});
    }
    iterator upper_bound(Key const& key) { return std::upper_bound(m_Data.begin(), m_Data.end(), key, After{m_Compare}); }
    const_iterator upper_bound(Key const& key) const
    {
        return std::upper_bound(m_Data.begin(), m_Data.end(), key, After{m_Compare});
    }

    iterator find(Key const& key)
    {
        iterator it = lower_bound(key);
        // lower_bound stops at the first key not less than the one sought, so one reversed
        // comparison settles equality. With keys 2 and 5, finding 3 lands on 5, and 3 < 5 gives
        // end().
        return it != m_Data.end() && !m_Compare(key, KeyOf()(*it)) ? it : m_Data.end();
    }
    const_iterator find(Key const& key) const
    {
        const_iterator it = lower_bound(key);
        return it != m_Data.end() && !m_Compare(key, KeyOf()(*it)) ? it : m_Data.end();
    }
    size_type count(Key const& key) const { return find(key) != m_Data.end() ? 1 : 0; }

    // Inserts at its key's sorted place unless the key is present.
    std::pair<iterator, bool> insert(Value const& value)
    {
        iterator it = lower_bound(KeyOf()(value));
        // A present key leaves the stored value untouched and returns its position with false.
        if (it != m_Data.end() && !m_Compare(KeyOf()(value), KeyOf()(*it)))
            return std::make_pair(it, false);
        // Inserting before the first greater key, or at the end, keeps the order.
        return std::make_pair(m_Data.insert(it, value), true);
    }

    iterator erase(const_iterator position) { return m_Data.erase(position); }
    size_type erase(Key const& key)
    {
        iterator it = find(key);
        if (it == m_Data.end())
            return 0;
        m_Data.erase(it);
        return 1;
    }

    // The sorted values. Whoever changes them keeps them sorted.
    container& get_vector() { return m_Data; }
    container const& get_vector() const { return m_Data; }

    // Compares whole values with their own ==, so a map's mapped parts count too, and Compare
    // plays no role.
    bool operator==(sorted_vector const& other) const { return m_Data == other.m_Data; }
    bool operator!=(sorted_vector const& other) const { return m_Data != other.m_Data; }

private:
    // std::lower_bound calls its predicate as (element, key) and std::upper_bound as (key,
    // element), hence two functors. Each borrows m_Compare just for the duration of the search.
    struct Before
    {
        Compare const& compare;
        bool operator()(Value const& value, Key const& key) const { return compare(KeyOf()(value), key); }
    };
    struct After
    {
        Compare const& compare;
        bool operator()(Key const& key, Value const& value) const { return compare(key, KeyOf()(value)); }
    };

    container m_Data;
    Compare m_Compare;
};
