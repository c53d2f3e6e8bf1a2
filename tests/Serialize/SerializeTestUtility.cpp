/*
 * Support code for the serialization tests: it captures log messages, converts between hex text
 * and bytes, turns a native stream into one of the other byte order, and supplies filled samples
 * and input buffers. The byte swap walks the type tree and the stream together, so tree and bytes
 * must describe the same object. Log capture goes through one static pointer, so only one recorder
 * can be active at a time.
 */
#include "tests/Serialize/SerializeTestUtility.h"

#include "Runtime/Utilities/EndianHelper.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <cstring>

LogRecorder* LogRecorder::s_Active = nullptr;

LogRecorder::LogRecorder()
{
    // Set before the callback is registered, so the first message already finds a recorder. The
    // destructor goes in the reverse order.
    s_Active = this;
    RegisterLogToConsole(&LogRecorder::Callback);
}

LogRecorder::~LogRecorder()
{
    RegisterLogToConsole(nullptr);
    s_Active = nullptr;
}

void LogRecorder::Callback(std::string const& message, int, char const*, int, int, Object const*, int)
{
    if (s_Active != nullptr)
        s_Active->m_Messages.push_back(message);
}

// Counts messages, not occurrences: a message that contains text twice counts once.
size_t LogRecorder::Count(std::string const& text) const
{
    return static_cast<size_t>(std::count_if(m_Messages.begin(), m_Messages.end(),
                                             [&](std::string const& m) { return m.find(text) != std::string::npos; }));
}

Bytes HexBytes(char const* hex)
{
    Bytes bytes;
    unsigned value;
    int consumed;
    // %n stores the characters used and does not add to the return value, so 1 means that a byte
    // was read. "0a ff" uses 2 characters, then 3 with the space; the loop stops at the end of the
    // text or at a character that is not hex.
    while (std::sscanf(hex, " %2x%n", &value, &consumed) == 1)
    {
        bytes.push_back(static_cast<UInt8>(value));
        hex += consumed;
    }
    return bytes;
}

std::string ToHex(Bytes const& bytes)
{
    std::string text;
    // Fits the longest piece: a space, two digits and the terminating zero.
    char buffer[4];
    for (size_t i = 0; i < bytes.size(); i++)
    {
        std::snprintf(buffer, sizeof(buffer), i == 0 ? "%02x" : " %02x", bytes[i]);
        text += buffer;
    }
    return text;
}

namespace
{
void Reverse(Bytes& bytes, long long position, int size)
{
    // A value that does not lie wholly inside the buffer is left as it is.
    if (position < 0 || position + size > static_cast<long long>(bytes.size()))
        return;
    std::reverse(bytes.begin() + position, bytes.begin() + position + size);
}

void SwapNode(TypeTree const& node, Bytes const& native, Bytes& swapped, long long& position)
{
    if (node.m_IsArray)
    {
        SInt32 count = 0;
        // Taken from native because the copy in swapped is about to be reversed: a count of 2
        // would read there as 0x02000000.
        std::memcpy(&count, native.data() + position, 4);
        Reverse(swapped, position, 4);
        position += 4;
        TypeTree const& element = node.m_Children.back();
        for (SInt32 i = 0; i < count; i++)
        {
            // Typeless data is plain bytes with no order to swap, so only the position moves on.
            if (node.m_TypeName == "TypelessData")
                position += 1;
            else
                SwapNode(element, native, swapped, position);
        }
    }
    else if (node.m_Children.empty())
    {
        if (node.m_ByteSize > 1)
            Reverse(swapped, position, node.m_ByteSize);
        position += node.m_ByteSize;
    }
    else
    {
        for (TypeTree const& child : node.m_Children)
            SwapNode(child, native, swapped, position);
    }
    // Runs after the node and its children, and rounds the position up to a multiple of 4: 5
    // becomes 8, while 8 stays.
    if (node.m_MetaFlags & kAlignBytesFlag)
        position = (position + 3) & ~3LL;
}
} // namespace

// The input must be in native order, since the array counts that steer the walk are read from it.
Bytes SwapStreamedBytes(TypeTree const& tree, Bytes const& bytes)
{
    Bytes swapped = bytes;
    long long position = 0;
    SwapNode(tree, bytes, swapped, position);
    return swapped;
}

Sample Sample::Filled()
{
    Sample s;
    s.i = -123456;
    s.f = 1.5f;
    s.b = true;
    s.u8 = 200;
    s.s = -2;
    s.d = 0.1;
    s.ll = -1234567890123LL;
    s.l = -7;
    s.ul = 4000000000UL;
    // Five characters here, six entries in bytes and five in blob are not multiples of 4, so
    // reading them back depends on correct alignment.
    s.name = "abcde";
    s.floats = {1.0f, -2.5f, 3.25f};
    s.bytes = {1, 2, 3, 4, 5, 6};
    s.names = {"x", "", "longer name"};
    s.table = {{"one", 1}, {"two", 2}};
    s.multi = {{1, 10}, {1, 11}, {2, 20}};
    s.numbers = {5, -3, 9};
    s.pair = {7, 0.75f};
    s.inner.a = 42;
    s.inner.text = "in";
    s.inners = {SampleInner{1, "a"}, SampleInner{2, "bcd"}};
    s.blob = {9, 8, 7, 6, 5};
    return s;
}

void AppendFolderFiles(std::string const& folder, std::vector<Bytes>& inputs)
{
    std::error_code error;
    // With the error code overload a folder that cannot be opened gives an empty loop instead of
    // an exception, so nothing is added.
    for (auto const& entry : std::filesystem::directory_iterator(folder, error))
    {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
}

void AppendPrefixes(std::vector<Bytes>& inputs, size_t step)
{
    // Fixed before the loop because inputs grows inside it; otherwise prefixes would be cut from
    // prefixes. An input of 10 bytes with step 4 adds lengths 1, 5 and 9. The step must not be 0,
    // or cut would never advance.
    size_t const count = inputs.size();
    for (size_t i = 0; i < count; ++i)
        for (size_t cut = 1; cut < inputs[i].size(); cut += step)
            inputs.emplace_back(inputs[i].begin(), inputs[i].begin() + long(cut));
}
