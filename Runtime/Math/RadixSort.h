#pragma once

#include "Runtime/Utilities/Types.h"
#include <memory>

// Stable four-pass LSB radix sort of 32-bit keys. The result is a rank array: value indices in
// ascending order of value. Ranks persist between calls on the same number of values, so a sort
// starts from the previous order (sorting by several keys in turn sorts by the last key first) and
// returns at once when that order is already sorted.
class RadixSorter
{
public:
    RadixSorter();

    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    // signedValues compares the keys as signed 32-bit integers.
    RadixSorter& Sort(const UInt32* values, UInt32 count, bool signedValues = true);

    const UInt32* GetRanks() const { return m_Ranks.get(); }
    UInt32 GetCount() const { return m_Count; }

private:
    void ResetRanks(UInt32 count);

    UInt32 m_Histogram[4 * 256];
    UInt32 m_Offset[256];
    UInt32 m_CurrentSize; // number of values the rank arrays hold
    UInt32 m_Count;       // number of values of the previous call
    std::unique_ptr<UInt32[]> m_Ranks;
    std::unique_ptr<UInt32[]> m_Ranks2;
};
