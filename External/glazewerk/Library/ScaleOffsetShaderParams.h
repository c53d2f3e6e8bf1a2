#pragma once

// The graphics device's small table of texture scale-and-offset program parameters.

#include "Runtime/Utilities/Types.h"

namespace Glazewerk
{

struct ScaleOffsetShaderParams
{
    enum { kMaxEntries = 16 };
    struct Entry
    {
        SInt32 program;
        SInt32 kind;
        SInt32 paramIndex; // -1: none
        float value[4];
    };

    ScaleOffsetShaderParams() : count(0) {}
    // Every entry among the first count with that parameter index takes the value; -1: nothing.
    void SetValue(int index, const float* value);

    Entry entries[kMaxEntries];
    SInt32 count;
};

} // namespace Glazewerk
