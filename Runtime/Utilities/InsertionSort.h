#pragma once

// A stable sort in place for short sequences sorted every frame: std::stable_sort takes a buffer from
// the heap on each call, this takes none.

#include <iterator>
#include <utility>

template <class Iterator, class Less>
void StableInsertionSort(Iterator first, Iterator last, Less less)
{
    if (first == last)
        return;
    for (Iterator i = std::next(first); i != last; ++i)
    {
        typename std::iterator_traits<Iterator>::value_type value = std::move(*i);
        Iterator j = i;
        for (Iterator k = j; j != first && less(value, *--k); --j)
            *j = std::move(*k);
        *j = std::move(value);
    }
}

template <class Iterator>
void StableInsertionSort(Iterator first, Iterator last)
{
    StableInsertionSort(first, last, [](auto const& a, auto const& b) { return a < b; });
}
