#pragma once

// Read-only view of a caller's buffer in 4 KB blocks; nothing is copied. The buffer must outlive it.

#include "Runtime/Utilities/CacheBase.h"

class MemoryCacherRead : public CacheBase
{
public:
    enum { kCacheSize = 4096 };

    // A null buffer reads as an empty one.
    MemoryCacherRead(UInt8* data, int length);

    void LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool read) override;
    void UnlockCacheBlock(int) override {}
    void Resize(int) override {}
    int GetFileLength() const override { return m_Length; }
    int GetPhysicalFileLength() const override { return m_Length; }
    void DirectRead(void* dst, int position, int size) override;
    void DirectWrite(void const*, int, int) override {}
    int GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "none"; }

private:
    UInt8* m_Data;
    int m_Length;
};
