/*
 * Accumulates meta flags on a stack: each entry includes those below it, so a pop just rereads the
 * top, and the bottom zero stays.
 */
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"

RemapPPtrTransfer::RemapPPtrTransfer(int flags) : m_GenerateIDFunctor(nullptr), m_CachedMetaFlags(0), m_Flags(flags)
{
    m_MetaFlags.push_back(0);
}

void RemapPPtrTransfer::PushMetaFlag(int flag)
{
    m_CachedMetaFlags |= flag;
    m_MetaFlags.push_back(m_CachedMetaFlags);
}

void RemapPPtrTransfer::PopMetaFlag()
{
    if (m_MetaFlags.size() > 1)
        m_MetaFlags.pop_back();
    m_CachedMetaFlags = m_MetaFlags.back();
}
