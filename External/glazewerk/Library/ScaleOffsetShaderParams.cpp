// Scale-and-offset parameter updates.

#include "External/glazewerk/Library/ScaleOffsetShaderParams.h"

namespace Glazewerk
{

void ScaleOffsetShaderParams::SetValue(int index, const float* value)
{
    // Entries without a parameter carry -1 too, so without this exit the value would land in all
    // of them.
    if (index == -1)
        return;
    // A count of 20 scans 16 entries, -3 none.
    int n = count < 0 ? 0 : (count > kMaxEntries ? kMaxEntries : count);
    for (int i = 0; i < n; ++i)
        if (entries[i].paramIndex == index)
            for (int k = 0; k < 4; ++k)
                entries[i].value[k] = value[k];
}

} // namespace Glazewerk
