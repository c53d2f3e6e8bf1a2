#pragma once

// A map kept as a vector of (key, value) pairs sorted by key, without duplicate keys: compact,
// lookups by binary search. Data files store it like a vector of pairs; a read takes the stored
// order as sorted (get_vector gives the readers the vector itself).

#include "Runtime/Utilities/sorted_vector.h"

#include <functional>
#include <memory>
#include <utility>

namespace sorted_vector_detail
{
struct First
{
    template<class P> typename P::first_type const& operator()(P const& pair) const { return pair.first; }
};
} // namespace sorted_vector_detail

template<class Key, class T, class Compare = std::less<Key>, class Allocator = std::allocator<std::pair<Key, T>>>
class vector_map : public sorted_vector<std::pair<Key, T>, Key, sorted_vector_detail::First, Compare, Allocator>
{
    typedef sorted_vector<std::pair<Key, T>, Key, sorted_vector_detail::First, Compare, Allocator> Base;

public:
    typedef T mapped_type;

    vector_map() = default;
    explicit vector_map(Compare const& compare) : Base(compare) {}
    vector_map(std::initializer_list<std::pair<Key, T>> values, Compare const& compare = Compare())
        : Base(values, compare)
    {
    }

    T& operator[](Key const& key) { return this->insert(std::pair<Key, T>(key, T())).first->second; }
};
