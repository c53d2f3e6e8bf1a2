#pragma once

// Helpers of the serialization tests: a log recorder, streamed round trips through memory, and a
// sample type that uses every family of the transfer protocol.

#include "Runtime/Serialize/TransferFunctions/MemoryCacher.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Records every message that reaches the logging function while it lives.
class LogRecorder
{
public:
    LogRecorder();
    ~LogRecorder();
    std::vector<std::string> const& Messages() const { return m_Messages; }
    size_t Count() const { return m_Messages.size(); }
    // Messages that contain the text.
    size_t Count(std::string const& text) const;
    void Clear() { m_Messages.clear(); }

private:
    static void Callback(std::string const& message, int, char const*, int, int, Object const*, int);
    std::vector<std::string> m_Messages;
    static LogRecorder* s_Active;
};

typedef std::vector<UInt8> Bytes;

Bytes HexBytes(char const* hex);
std::string ToHex(Bytes const& bytes);
// Appends the bytes of every file of the folder (none when it is missing): kept fuzz inputs.
void AppendFolderFiles(std::string const& folder, std::vector<Bytes>& inputs);
// Appends every step-th prefix of each input present so far: truncated inputs are the common bad input.
void AppendPrefixes(std::vector<Bytes>& inputs, size_t step);

template<class T>
Bytes WriteStreamed(T& value, int flags = 0)
{
    Bytes bytes;
    MemoryCacher cache(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(flags);
    writer.GetCachedWriter().InitWrite(cache, 0);
    writer.Transfer(value, "Base");
    writer.GetCachedWriter().End();
    return bytes;
}

// Reads value from [start, start + size) of bytes; returns the end position.
template<bool kSwap, class T>
int ReadStreamed(Bytes& bytes, T& value, int flags = 0, int start = 0, int size = -1)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    StreamedBinaryRead<kSwap> reader;
    reader.Init(flags);
    reader.GetCachedReader().InitRead(cache, start, size < 0 ? static_cast<int>(bytes.size()) - start : size);
    reader.Transfer(value, "Base");
    return reader.GetCachedReader().End();
}

template<class T>
TypeTree BuildTypeTree(T& value, int flags = 0)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, flags, &value, static_cast<int>(sizeof(T)));
    proxy.Transfer(value, "Base", 0);
    return tree;
}

template<class T>
void ReadSafe(TypeTree const& stored, Bytes& bytes, T& value, int flags = 0)
{
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    SafeBinaryRead reader;
    reader.Init(stored, 0, static_cast<int>(bytes.size()), nullptr, flags);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    reader.TransferWithTypeString(value, "Base", SerializeTraits<T>::GetTypeString(&value), 0);
    reader.GetCachedReader().End();
}

// Reverses every stored value of 2, 4 or 8 bytes (counts included) of data laid out by tree: the same
// object as a data file of the other byte order holds it. Typeless bytes stay as they are.
Bytes SwapStreamedBytes(TypeTree const& tree, Bytes const& bytes);

struct SampleInner
{
    int a = 0;
    std::string text;
    bool operator==(SampleInner const& o) const { return a == o.a && text == o.text; }
    DECLARE_SERIALIZE(SampleInner)
};

template<class TransferFunction>
void SampleInner::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(a, "a");
    transfer.Transfer(text, "text");
}

struct Sample
{
    int i = 0;
    float f = 0;
    bool b = false;
    UInt8 u8 = 0;
    short s = 0;
    double d = 0;
    long long ll = 0;
    long l = 0;
    unsigned long ul = 0;
    std::string name;
    std::vector<float> floats;
    std::vector<UInt8> bytes;
    std::vector<std::string> names;
    std::map<std::string, int> table;
    std::multimap<int, int> multi;
    std::set<int> numbers;
    std::pair<int, float> pair{0, 0.0f};
    SampleInner inner;
    std::vector<SampleInner> inners;
    std::vector<UInt8> blob;

    bool operator==(Sample const& o) const
    {
        return i == o.i && f == o.f && b == o.b && u8 == o.u8 && s == o.s && d == o.d && ll == o.ll && l == o.l &&
               ul == o.ul && name == o.name && floats == o.floats && bytes == o.bytes && names == o.names &&
               table == o.table && multi == o.multi && numbers == o.numbers && pair == o.pair && inner == o.inner &&
               inners == o.inners && blob == o.blob;
    }

    static Sample Filled();
    DECLARE_SERIALIZE(Sample)
};

template<class TransferFunction>
void Sample::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(i, "i");
    transfer.Transfer(f, "f");
    transfer.Transfer(b, "b");
    transfer.Transfer(u8, "u8");
    transfer.Align();
    transfer.Transfer(s, "s");
    transfer.Align();
    transfer.Transfer(d, "d");
    transfer.Transfer(ll, "ll");
    transfer.Transfer(l, "l");
    transfer.Transfer(ul, "ul");
    transfer.Transfer(name, "name");
    transfer.Transfer(floats, "floats");
    transfer.Transfer(bytes, "bytes");
    transfer.Transfer(names, "names");
    transfer.Transfer(table, "table");
    transfer.Transfer(multi, "multi");
    transfer.Transfer(numbers, "numbers");
    transfer.Transfer(pair, "pair");
    transfer.Transfer(inner, "inner");
    transfer.Transfer(inners, "inners");

    int size = static_cast<int>(blob.size());
    int position = 0;
    transfer.TransferTypeless(&size, &position, "blob");
    if (TransferFunction::ReadsData())
        blob.resize(static_cast<size_t>(size));
    transfer.TransferTypelessData(position, 0, size, blob.empty() ? nullptr : blob.data());
}
