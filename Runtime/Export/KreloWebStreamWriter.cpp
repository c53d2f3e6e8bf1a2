#include "Runtime/Export/KreloWebStreamWriter.h"

#include "Runtime/Export/KreloWebStreamPaths.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

namespace
{
void PutBigEndian(std::vector<UInt8>& out, SInt32 value)
{
    UInt32 v = static_cast<UInt32>(value);
    UInt8 bytes[4] = {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

void PutLittleEndian(std::vector<UInt8>& out, UInt64 value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        out.push_back(UInt8(value >> (8 * i)));
}

void PutString(std::vector<UInt8>& out, std::string const& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

bool FitsInt32(UInt64 value)
{
    return value <= UInt64(std::numeric_limits<SInt32>::max());
}

// Raw LZMA1 without end marker (the size is stored beside the data): properties, size, data.
std::string CompressBody(std::vector<UInt8> const& decoded, UInt32 preset, std::vector<UInt8>& body)
{
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, std::min<UInt32>(preset, 9)))
        return "Unsupported compression preset.";
    options.dict_size = std::max<UInt32>(LZMA_DICT_SIZE_MIN, std::min<UInt64>(options.dict_size, decoded.size()));
    options.ext_flags = 0;
    options.ext_size_low = 0;
    options.ext_size_high = 0;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    body.push_back(UInt8((options.pb * 5 + options.lp) * 9 + options.lc));
    PutLittleEndian(body, options.dict_size, 4);
    PutLittleEndian(body, decoded.size(), 8);

    lzma_stream encoder = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&encoder, filters) != LZMA_OK)
        return "LZMA compression failed.";
    encoder.next_in = decoded.data();
    encoder.avail_in = decoded.size();
    lzma_ret ret = LZMA_OK;
    while (ret == LZMA_OK)
    {
        size_t written = body.size();
        body.resize(written + (size_t(1) << 16));
        encoder.next_out = body.data() + written;
        encoder.avail_out = body.size() - written;
        ret = lzma_code(&encoder, LZMA_FINISH);
        body.resize(body.size() - encoder.avail_out);
    }
    lzma_end(&encoder);
    return ret == LZMA_STREAM_END ? std::string() : std::string("LZMA compression failed.");
}
} // namespace

std::string WriteKreloWebStream(std::vector<WebStreamMember> const& members, WebStreamWriteOptions const& options,
                                std::vector<UInt8>& out)
{
    out.clear();

    // Check names and levels; order the files by level, keeping the given order within a level.
    std::vector<WebStreamMember const*> ordered;
    std::set<std::string> names;
    SInt32 levelCount = 1;
    for (WebStreamMember const& member : members)
    {
        if (!IsValidWebStreamMemberName(member.name))
            return "Invalid web stream file name: \"" + member.name + "\".";
        if (!names.insert(member.name).second)
            return "Two web stream files are named \"" + member.name + "\".";
        // The reader waits for at most kMaxWebStreamHeaderSize bytes of header.
        if (member.level < 0 || SInt64(member.level) * 8 >= kMaxWebStreamHeaderSize / 2)
            return "Invalid level of web stream file \"" + member.name + "\".";
        levelCount = std::max(levelCount, member.level + 1);
        ordered.push_back(&member);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](WebStreamMember const* a, WebStreamMember const* b) { return a->level < b->level; });

    // The decoded body: file table, then the files.
    UInt64 tableSize = 4;
    for (WebStreamMember const* member : ordered)
        tableSize += member->name.size() + 1 + 8;
    UInt64 offset = tableSize;
    std::vector<UInt64> offsets;
    std::vector<SInt32> levelEnds(size_t(levelCount), 0);
    for (WebStreamMember const* member : ordered)
    {
        offsets.push_back(offset);
        offset += member->data.size();
        if (!FitsInt32(offset))
            return "The web stream is larger than 2 GB.";
        levelEnds[size_t(member->level)] = SInt32(offset);
    }
    // A level without files of its own completes with the one before it (or with the table).
    SInt32 previousEnd = SInt32(tableSize);
    for (SInt32& end : levelEnds)
        previousEnd = end = std::max(end, previousEnd);

    std::vector<UInt8> decoded;
    decoded.reserve(size_t(offset));
    PutBigEndian(decoded, SInt32(ordered.size()));
    for (size_t i = 0; i < ordered.size(); ++i)
    {
        PutString(decoded, ordered[i]->name);
        PutBigEndian(decoded, SInt32(offsets[i]));
        PutBigEndian(decoded, SInt32(ordered[i]->data.size()));
    }
    for (WebStreamMember const* member : ordered)
        decoded.insert(decoded.end(), member->data.begin(), member->data.end());

    std::vector<std::pair<SInt32, SInt32>> levels;
    for (SInt32 end : levelEnds)
        levels.push_back(std::make_pair(0, end));
    return WriteKreloWebStreamBody(decoded, levels, options, out);
}

std::string WriteKreloWebStreamBody(std::vector<UInt8> const& decoded,
                                    std::vector<std::pair<SInt32, SInt32>> const& levels,
                                    WebStreamWriteOptions const& options, std::vector<UInt8>& out)
{
    out.clear();
    for (std::string const* text : {&options.storedText1, &options.storedText2})
        if (text->find('\0') != std::string::npos)
            return "Web stream header texts cannot hold a zero byte.";
    if (!FitsInt32(decoded.size()))
        return "The web stream is larger than 2 GB.";
    SInt32 levelCount = SInt32(std::min<size_t>(levels.size(), kMaxWebStreamHeaderSize));
    if (options.levelsNeeded > levelCount)
        return "More levels needed than the stream has.";

    std::vector<UInt8> header;
    PutString(header, "KreloWeb");
    PutBigEndian(header, options.storedValue1);
    PutString(header, options.storedText1);
    PutString(header, options.storedText2);
    PutBigEndian(header, options.storedValue2);
    UInt64 headerSize = header.size() + 12 + 8 * UInt64(levelCount);
    if (headerSize > UInt64(kMaxWebStreamHeaderSize))
        return "The web stream header is too large.";

    std::vector<UInt8> body;
    std::string error = CompressBody(decoded, options.preset, body);
    if (!error.empty())
        return error;
    if (!FitsInt32(headerSize + body.size()))
        return "The web stream is larger than 2 GB.";

    PutBigEndian(header, SInt32(headerSize));
    PutBigEndian(header, options.levelsNeeded < 0 ? levelCount : options.levelsNeeded);
    PutBigEndian(header, levelCount);
    for (std::pair<SInt32, SInt32> const& level : levels)
    {
        PutBigEndian(header, level.first);
        PutBigEndian(header, level.second);
    }

    out.swap(header);
    out.insert(out.end(), body.begin(), body.end());
    return std::string();
}
