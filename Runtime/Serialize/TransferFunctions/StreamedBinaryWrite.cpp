/*
 * Writes a raw block in two steps: its size first, then its bytes at the position handed back.
 */
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

void StreamedBinaryWrite<false>::TransferTypeless(int* byteSize, int* position, char const*, int)
{
    SInt32 size = *byteSize;
    WriteStored(size);
    *position = m_Cursor.GetPosition();
}

void StreamedBinaryWrite<false>::TransferTypelessData(int position, int offset, int byteSize, void* data, int)
{
    m_Cursor.SetPosition(position + offset);
    if (byteSize > 0 && data != nullptr)
        m_Cursor.Write(data, byteSize);
    // Set explicitly because null data writes nothing, yet the block still takes byteSize bytes
    // before the padding.
    m_Cursor.SetPosition(position + offset + byteSize);
    m_Cursor.Align4Write();
}
