#pragma once

// A map kept as a vector of (key, value) pairs sorted by key, without duplicate keys: compact,
// lookups by binary search. Data files store it like a vector of pairs; a read takes the stored
// order as sorted (get_vector gives the readers the vector itself).

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

template<class Key, class T, class Compare = std::less<Key>, class Allocator = std::allocator<std::pair<Key, T>>>
class vector_map
{
public:
    typedef std::pair<Key, T> value_type;
    typedef std::vector<value_type, Allocator> container;
    typedef Key key_type;
    typedef T mapped_type;
    typedef Compare key_compare;
    typedef typename container::size_type size_type;
    typedef typename container::iterator iterator;
    typedef typename container::const_iterator const_iterator;

    vector_map() = default;
    explicit vector_map(Compare const& compare) : m_Compare(compare) {}
    vector_map(std::initializer_list<value_type> values, Compare const& compare = Compare()) : m_Compare(compare)
    {
        for (value_type const& value : values)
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

    iterator lower_bound(Key const& key)
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key, KeyBefore{m_Compare});
    }
    const_iterator lower_bound(Key const& key) const
    {
        return std::lower_bound(m_Data.begin(), m_Data.end(), key, KeyBefore{m_Compare});
    }

    iterator find(Key const& key)
    {
        iterator it = lower_bound(key);
        return it != m_Data.end() && !m_Compare(key, it->first) ? it : m_Data.end();
    }
    const_iterator find(Key const& key) const
    {
        const_iterator it = lower_bound(key);
        return it != m_Data.end() && !m_Compare(key, it->first) ? it : m_Data.end();
    }
    size_type count(Key const& key) const { return find(key) != m_Data.end() ? 1 : 0; }

    // Inserts at its key's sorted place unless the key is present.
    std::pair<iterator, bool> insert(value_type const& value)
    {
        iterator it = lower_bound(value.first);
        if (it != m_Data.end() && !m_Compare(value.first, it->first))
            return std::make_pair(it, false);
        return std::make_pair(m_Data.insert(it, value), true);
    }

    T& operator[](Key const& key) { return insert(value_type(key, T())).first->second; }

    iterator erase(const_iterator position) { return m_Data.erase(position); }
    size_type erase(Key const& key)
    {
        iterator it = find(key);
        if (it == m_Data.end())
            return 0;
        m_Data.erase(it);
        return 1;
    }

    // The pairs sorted by key. Whoever changes them keeps them sorted.
    container& get_vector() { return m_Data; }
    container const& get_vector() const { return m_Data; }

    bool operator==(vector_map const& other) const { return m_Data == other.m_Data; }
    bool operator!=(vector_map const& other) const { return m_Data != other.m_Data; }

private:
    struct KeyBefore
    {
        Compare const& compare;
        bool operator()(value_type const& element, Key const& key) const { return compare(element.first, key); }
    };

    container m_Data;
    Compare m_Compare;
};
