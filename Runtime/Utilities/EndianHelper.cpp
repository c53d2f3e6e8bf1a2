/*
 * Swaps the bytes of an array in place, element by element, for widths of 2 and 4 only. Each value
 * is copied out and back with memcpy, so data needs no particular alignment.
 */
#include "Runtime/Utilities/EndianHelper.h"

#include "Runtime/Utilities/Types.h"

void SwapEndianArray(void* data, int elementSize, int count)
{
    if (data == nullptr || count <= 0)
        return;
    unsigned char* bytes = static_cast<unsigned char*>(data);
    if (elementSize == 2)
    {
        for (int i = 0; i < count; ++i, bytes += 2)
        {
            UInt16 value;
            std::memcpy(&value, bytes, 2);
            SwapEndianBytes(value);
            std::memcpy(bytes, &value, 2);
        }
    }
    else if (elementSize == 4)
    {
        for (int i = 0; i < count; ++i, bytes += 4)
        {
            UInt32 value;
            std::memcpy(&value, bytes, 4);
            SwapEndianBytes(value);
            std::memcpy(bytes, &value, 4);
        }
    }
}
