#pragma once

// A block cache over a growable byte vector owned by the caller, for streaming objects into memory
// and back. Writing grows the vector in whole 256-byte blocks; ending the write cursor sets its size.

#include "Runtime/Utilities/CacheBase.h"

#include <vector>

class MemoryCacher : public CacheBase
{
public:
    enum { kCacheSize = 256 };

    explicit MemoryCacher(std::vector<UInt8>& bytes) : m_Bytes(&bytes), m_Length(static_cast<int>(bytes.size())) {}

    void LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool read) override;
    void UnlockCacheBlock(int) override {}
    void Resize(int size) override;
    int GetFileLength() const override { return m_Length; }
    int GetPhysicalFileLength() const override { return m_Length; }
    void DirectRead(void* dst, int position, int size) override;
    void DirectWrite(void const* src, int position, int size) override;
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }

private:
    std::vector<UInt8>* m_Bytes;
    int m_Length;
};
