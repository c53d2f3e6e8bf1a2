#pragma once

// A set kept as a sorted vector without duplicates: compact, lookups by binary search, elements
// contiguous in memory. Data files store it like a vector; a read takes the stored order as sorted
// (get_vector gives the readers the vector itself).

#include "Runtime/Utilities/sorted_vector.h"

#include <functional>
#include <memory>

namespace sorted_vector_detail
{
struct Identity
{
    template<class T> T const& operator()(T const& value) const { return value; }
};
} // namespace sorted_vector_detail

template<class T, class Compare = std::less<T>, class Allocator = std::allocator<T>>
class vector_set : public sorted_vector<T, T, sorted_vector_detail::Identity, Compare, Allocator>
{
    typedef sorted_vector<T, T, sorted_vector_detail::Identity, Compare, Allocator> Base;

public:
    vector_set() = default;
    explicit vector_set(Compare const& compare) : Base(compare) {}
    vector_set(std::initializer_list<T> values, Compare const& compare = Compare()) : Base(values, compare) {}
};
