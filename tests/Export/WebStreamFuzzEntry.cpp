// Feeds fuzz input to a web stream in growing prefixes and reads every member it makes available.

#include "tests/Export/WebStreamFuzzEntry.h"

#include "Runtime/Export/KreloWebStream.h"

#include <algorithm>

KreloWebStream* FeedFuzzWebStream(uint8_t const* data, size_t size)
{
    if (size == 0)
        return nullptr;
    // Small caps keep a hostile size field from taking the fuzzer's memory.
    WebStreamLimits limits;
    limits.maxUncompressedSize = 8u << 20;
    limits.maxDictionarySize = 8u << 20;
    SetWebStreamLimits(limits);

    size_t parts = 2 + (data[0] & 1);
    size_t shift = data[0] >> 1; // moves the first cut by up to 127 bytes
    UInt8 const* container = data + 1;
    size_t length = size - 1;

    KreloWebStream* stream = new KreloWebStream();
    stream->Retain();
    size_t prefix = 0;
    for (size_t part = 1; part <= parts; ++part)
    {
        // Prefixes only grow, as a download buffer does.
        size_t cut = part == parts ? length : std::min(length, length * part / parts + (part == 1 ? shift : 0));
        prefix = std::max(prefix, cut);
        stream->UpdateProgress(container, prefix, part == parts);
    }
    SetWebStreamLimits(WebStreamLimits());
    return stream;
}

void FuzzWebStream(uint8_t const* data, size_t size)
{
    KreloWebStream* stream = FeedFuzzWebStream(data, size);
    if (stream == nullptr)
        return;
    if (DecompressedLZMAFile* file = stream->GetCompressedFile())
    {
        volatile UInt8 sum = 0;
        for (DecompressedDataFile::FileMap::value_type const& member : file->GetFiles())
            for (SInt32 i = 0; i < member.second.size; ++i)
                sum = UInt8(sum + member.second.data[i]);
        (void)sum;
    }
    stream->Release();
}
