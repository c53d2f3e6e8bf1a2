#pragma once

// MemoryStream: the kit's byte stream over a growable buffer. Cooking writes a mesh into an empty stream,
// and the kit then reads it back from the start: reads and writes keep positions of their own. A stream
// can also be laid over bytes that the caller owns, for reading; writing into such a stream first moves
// the bytes into a buffer of the stream's own, and the caller's bytes are never freed or written.
// Reads are bounded by the capacity: one that does not fit copies nothing and fails.

#include "Platform/PhysicsKit/PhysicsStream.h"

class MemoryStream : public kit::Stream
{
public:
    // With data: reads the caller's size bytes. Without: owns a buffer of size bytes (possibly 0).
    MemoryStream(unsigned char* data, unsigned size);
    ~MemoryStream() override;
    MemoryStream(MemoryStream const&) = delete;
    MemoryStream& operator=(MemoryStream const&) = delete;

    bool ReadBuffer(void* destination, unsigned length) override;
    MemoryStream& StoreBuffer(void const* source, unsigned length) override;

    bool OwnsBuffer() const { return m_OwnsBuffer; }
    unsigned GetReadPosition() const { return m_ReadPosition; }
    unsigned GetWritePosition() const { return m_WritePosition; }
    unsigned GetCapacity() const { return m_Capacity; }
    unsigned char const* GetBuffer() const { return m_Buffer; }

private:
    bool m_OwnsBuffer;
    unsigned m_ReadPosition;
    unsigned m_WritePosition;
    unsigned m_Capacity;
    unsigned char* m_Buffer;
};
