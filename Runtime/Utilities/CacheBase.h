#pragma once

// A byte stream divided into equal blocks, read (and for growable sinks written) block by block.

#include "Runtime/Utilities/Types.h"

#include <string>

class CacheBase
{
public:
    virtual ~CacheBase() {}

    // Makes block resident and pins it. begin is its first byte, dataEnd the end of its valid data,
    // blockEnd begin plus the block size.
    virtual void LockCacheBlock(int block, UInt8** begin, UInt8** dataEnd, UInt8** blockEnd, bool read) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual void Resize(int size) = 0;
    virtual int GetFileLength() const = 0;
    virtual int GetPhysicalFileLength() const = 0;
    virtual void DirectRead(void* dst, int position, int size) = 0;
    virtual void DirectWrite(void const* src, int position, int size) = 0;
    virtual int GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
};

// Copies [position, position + size) out of the cache block by block; bytes beyond the end of the
// data are left unwritten.
void ReadFileCache(CacheBase& cache, void* dst, int position, int size);
