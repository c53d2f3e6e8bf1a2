#pragma once

// A stored 32-bit mask of layers ("BitField" with one field m_Bits): culling masks of cameras and lights.

#include "Runtime/Serialize/TransferFunctions/SerializeTraits.h"
#include "Runtime/Utilities/Types.h"

struct BitField
{
    UInt32 m_Bits = 0xFFFFFFFFu;

    BitField() = default;
    explicit BitField(UInt32 bits) : m_Bits(bits) {}

    DECLARE_SERIALIZE_NO_PPTR
    static char const* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        unsigned int bits = m_Bits;
        transfer.Transfer(bits, "m_Bits");
        m_Bits = bits;
    }
};
