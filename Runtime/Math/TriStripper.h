#pragma once

#include "Runtime/Utilities/Types.h"
#include <vector>

// A strip s of n indices describes the triangles (s[i], s[i+1], s[i+2]), i = 0 .. n - 3, with the
// first two indices swapped for odd i to keep one winding. A triangle with two equal indices is
// degenerate and describes nothing.

// Number of non-degenerate triangles in the strip.
int CountTrianglesInStrip(const UInt16* strip, int count);
int CountTrianglesInStrip(const UInt32* strip, int count);

// Appends the strip's non-degenerate triangles to out, after its previous contents.
void Destripify(const UInt16* strip, int count, std::vector<UInt32>* out);
void Destripify(const UInt32* strip, int count, std::vector<UInt32>* out);

// Builds one strip, joined by degenerate triangles, out of count / 3 triangles. False, out unchanged,
// when the mesh has an edge shared by three or more triangles.
bool Stripify(const UInt32* triangles, int count, std::vector<UInt32>* out);

// Makes the vector's capacity exactly n (at least its size).
template <class T, class A>
void reserve_trimmed(std::vector<T, A>& v, std::size_t n)
{
    if (v.capacity() == n)
        return;
    std::vector<T, A> trimmed(v.get_allocator());
    trimmed.reserve(n < v.size() ? v.size() : n);
    trimmed.assign(v.begin(), v.end());
    v.swap(trimmed);
}
