/*
 * Sorts keys by permuting indices, leaving the values in place. One read counts all four bytes and
 * tests whether the current ranks already order the input. If not, up to four passes scatter the
 * indices from m_Ranks to m_Ranks2, lowest byte first, and swap the two arrays. A pointer from
 * GetRanks must be fetched again after Sort, since a swap or a reallocation changes which buffer
 * holds the result.
 */
#include "Runtime/Math/RadixSort.h"

#include <cstring>
#include <utility>

RadixSorter::RadixSorter() : m_CurrentSize(0), m_Count(0)
{
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    std::memset(m_Offset, 0, sizeof(m_Offset));
}

void RadixSorter::ResetRanks(UInt32 count)
{
    UInt32* ranks = m_Ranks.get();
    for (UInt32 i = 0; i < count; ++i)
        ranks[i] = i;
}

RadixSorter& RadixSorter::Sort(const UInt32* values, UInt32 count, bool signedValues)
{
    // Returns before m_Count changes, so ranks and count still describe the last non-empty call.
    if (count == 0)
        return *this;

    if (count > m_CurrentSize)
    {
        // Growing discards the previous order. m_Ranks2 needs no initial values, as a pass fills
        // it before the swap.
        m_Ranks.reset(new UInt32[count]);
        m_Ranks2.reset(new UInt32[count]);
        m_CurrentSize = count;
        ResetRanks(count);
    }
    else if (count != m_Count)
    {
        // Ranks of a different number of values would index outside this input.
        ResetRanks(count);
    }
    m_Count = count;

    // Histograms of the four bytes, and whether the current order is already sorted.
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    UInt32* h0 = m_Histogram;
    UInt32* h1 = m_Histogram + 256;
    UInt32* h2 = m_Histogram + 512;
    UInt32* h3 = m_Histogram + 768;
    const UInt32* ranks = m_Ranks.get();
    bool sorted = true;
    if (signedValues)
    {
        SInt32 previous = SInt32(values[ranks[0]]);
        for (UInt32 i = 0; i < count; ++i)
        {
            const UInt32 v = values[ranks[i]];
            if (SInt32(v) < previous)
                sorted = false;
            previous = SInt32(v);
            h0[v & 0xFF]++;
            h1[(v >> 8) & 0xFF]++;
            h2[(v >> 16) & 0xFF]++;
            h3[v >> 24]++;
        }
    }
    else
    {
        UInt32 previous = values[ranks[0]];
        for (UInt32 i = 0; i < count; ++i)
        {
            const UInt32 v = values[ranks[i]];
            if (v < previous)
                sorted = false;
            previous = v;
            h0[v & 0xFF]++;
            h1[(v >> 8) & 0xFF]++;
            h2[(v >> 16) & 0xFF]++;
            h3[v >> 24]++;
        }
    }
    if (sorted)
        return *this;

    for (int j = 0; j < 4; ++j)
    {
        const UInt32* counters = m_Histogram + j * 256;
        const int shift = j * 8;

        // Every value shares this byte: the pass would not change the order.
        if (counters[(values[0] >> shift) & 0xFF] == count)
            continue;

        // Top bytes 128 to 255 belong to negative keys and must come first. For 5, -1, -3 there
        // are two negatives, so byte 0 starts at slot 2 and byte 255 at slot 0.
        if (j == 3 && signedValues)
        {
            UInt32 negatives = 0;
            for (int b = 128; b < 256; ++b)
                negatives += counters[b];
            m_Offset[0] = negatives;
            for (int b = 1; b < 128; ++b)
                m_Offset[b] = m_Offset[b - 1] + counters[b - 1];
            m_Offset[128] = 0;
            for (int b = 129; b < 256; ++b)
                m_Offset[b] = m_Offset[b - 1] + counters[b - 1];
        }
        else
        {
            // Each offset is the number of keys with a smaller byte, that is, the first output
            // slot for byte b.
            m_Offset[0] = 0;
            for (int b = 1; b < 256; ++b)
                m_Offset[b] = m_Offset[b - 1] + counters[b - 1];
        }

        const UInt32* in = m_Ranks.get();
        UInt32* out = m_Ranks2.get();
        for (UInt32 i = 0; i < count; ++i)
        {
            const UInt32 id = in[i];
            // The increment gives equal bytes successive slots in input order; this stability
            // preserves the order made by the lower bytes.
            out[m_Offset[(values[id] >> shift) & 0xFF]++] = id;
        }
        std::swap(m_Ranks, m_Ranks2);
    }
    return *this;
}
