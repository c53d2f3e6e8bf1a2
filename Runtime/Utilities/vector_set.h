#pragma once

// A set kept as a sorted vector without duplicates: compact, lookups by binary search, elements
// contiguous in memory. Data files store it like a vector; a read takes the stored order as sorted
// (get_vector gives the readers the vector itself).

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

template<class T, class Compare = std::less<T>, class Allocator = std::allocator<T>>
class vector_set
{
public:
    typedef std::vector<T, Allocator> container;
    typedef T key_type;
    typedef T value_type;
    typedef Compare key_compare;
    typedef typename container::size_type size_type;
    typedef typename container::iterator iterator;
    typedef typename container::const_iterator const_iterator;

    vector_set() = default;
    explicit vector_set(Compare const& compare) : m_Compare(compare) {}
    vector_set(std::initializer_list<T> values, Compare const& compare = Compare()) : m_Compare(compare)
    {
        for (T const& value : values)
            insert(value);
    }

    iterator begin() { return m_Data.begin(); }
    iterator end() { return m_Data.end(); }
    const_iterator begin() const { return m_Data.begin(); }
    const_iterator end() const { return m_Data.end(); }
    size_type size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    void clear() { m_Data.clear(); }
    void reserve(size_type count) { m_Data.reserve(count); }
    key_compare key_comp() const { return m_Compare; }

    iterator lower_bound(T const& key) { return std::lower_bound(m_Data.begin(), m_Data.end(), key, m_Compare); }
    const_iterator lower_bound(T const& key) const
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key, m_Compare);
    }
    iterator upper_bound(T const& key) { return std::upper_bound(m_Data.begin(), m_Data.end(), key, m_Compare); }
    const_iterator upper_bound(T const& key) const
    {
        return std::upper_bound(m_Data.begin(), m_Data.end(), key, m_Compare);
    }

    iterator find(T const& key)
    {
        iterator it = lower_bound(key);
        return it != m_Data.end() && !m_Compare(key, *it) ? it : m_Data.end();
    }
    const_iterator find(T const& key) const
    {
        const_iterator it = lower_bound(key);
        return it != m_Data.end() && !m_Compare(key, *it) ? it : m_Data.end();
    }
    size_type count(T const& key) const { return find(key) != m_Data.end() ? 1 : 0; }

    // Inserts at its sorted place unless an equal element is present.
    std::pair<iterator, bool> insert(T const& value)
    {
        iterator it = lower_bound(value);
        if (it != m_Data.end() && !m_Compare(value, *it))
            return std::make_pair(it, false);
        return std::make_pair(m_Data.insert(it, value), true);
    }

    iterator erase(const_iterator position) { return m_Data.erase(position); }
    size_type erase(T const& key)
    {
        iterator it = find(key);
        if (it == m_Data.end())
            return 0;
        m_Data.erase(it);
        return 1;
    }

    // The sorted elements. Whoever changes them keeps them sorted.
    container& get_vector() { return m_Data; }
    container const& get_vector() const { return m_Data; }

    bool operator==(vector_set const& other) const { return m_Data == other.m_Data; }
    bool operator!=(vector_set const& other) const { return m_Data != other.m_Data; }

private:
    container m_Data;
    Compare m_Compare;
};
