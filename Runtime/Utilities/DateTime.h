#pragma once

// A serialized time stamp: 48 bits of seconds split in a high and a low part, and a fraction.

#include "Runtime/Utilities/Types.h"

struct DateTime
{
    UInt16 highSeconds;
    UInt16 fraction;
    UInt32 lowSeconds;

    DateTime() : highSeconds(0), fraction(0), lowSeconds(0) {}

    bool operator==(DateTime const& other) const
    {
        return highSeconds == other.highSeconds && fraction == other.fraction && lowSeconds == other.lowSeconds;
    }
    bool operator!=(DateTime const& other) const { return !(*this == other); }

    static char const* GetTypeString() { return "DateTime"; }

    // lowSeconds is stored as "UInt32", the type name of a 32-bit `unsigned long`.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(highSeconds, "highSeconds");
        transfer.Transfer(fraction, "fraction");
        unsigned long low = lowSeconds;
        transfer.Transfer(low, "lowSeconds");
        if (TransferFunction::ReadsData())
            lowSeconds = static_cast<UInt32>(low);
    }
};
