#pragma once

// An ordered set whose changes are queued: add_delayed and remove_delayed only record the request, and
// apply_delayed performs the recorded requests in order. Code that walks the set may thus ask for
// changes while it walks (the behaviour managers and the GUI element lists).

#include <functional>
#include <set>
#include <utility>
#include <vector>

template <class T, class Compare = std::less<T>>
class delayed_set
{
public:
    typedef std::set<T, Compare> container;
    typedef typename container::const_iterator const_iterator;
    typedef typename container::size_type size_type;

    const_iterator begin() const { return m_Set.begin(); }
    const_iterator end() const { return m_Set.end(); }
    size_type size() const { return m_Set.size(); }
    bool empty() const { return m_Set.empty(); }
    size_type count(T const& value) const { return m_Set.count(value); }
    const_iterator find(T const& value) const { return m_Set.find(value); }

    void add_delayed(T const& value) { m_Pending.push_back(std::make_pair(true, value)); }
    void remove_delayed(T const& value) { m_Pending.push_back(std::make_pair(false, value)); }

    // In request order: an add of a present value and a remove of an absent one change nothing.
    void apply_delayed()
    {
        for (typename PendingList::const_iterator it = m_Pending.begin(); it != m_Pending.end(); ++it)
        {
            if (it->first)
                m_Set.insert(it->second);
            else
                m_Set.erase(it->second);
        }
        m_Pending.clear();
    }

private:
    typedef std::vector<std::pair<bool, T>> PendingList;

    container m_Set;
    PendingList m_Pending;
};
