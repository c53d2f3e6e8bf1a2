/*
 * Checks that stored bytes can be read into a type whose fields are missing, reordered, renamed,
 * retyped or of the other byte order. The usual path is to fill a source, get its bytes from
 * WriteStreamed and its layout from BuildTypeTree, then hand both to ReadSafe with a target.
 * Targets often start at a value that differs from the stored one, so a field that was left alone
 * can be told from one that was read. Where the root type name or a field's type string must be
 * chosen per call, the tests drive SafeBinaryRead by hand or pass the name through
 * TransferWithTypeString. Tests that convert basic types first call EnsureStdConverters.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"
#include "tests/Serialize/SerializeTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
// The static local makes the registration run once, at the first call, so each helper or test can
// call this freely and the tests can run alone or in any order.
void EnsureStdConverters()
{
    static bool done = [] {
        InitializeStdConverters();
        return true;
    }();
    (void)done;
}

// The type string is "Holder" whatever T is. A tree built from Holder<short> and a target
// Holder<int> thus agree on the root type and the field name, and differ only in the type of
// "value".
template<class T>
struct Holder
{
    T value{};
    static char const* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// Writes a Holder<From> and reads it tolerantly into a Holder<To> that starts at initial.
template<class From, class To>
To Convert(From stored, To initial, int flags = 0)
{
    EnsureStdConverters();
    Holder<From> source;
    source.value = stored;
    Bytes bytes = WriteStreamed(source);
    TypeTree tree = BuildTypeTree(source);
    // The swap comes after the tree is built because it needs the tree to find the width of each
    // value. The same flags go to the reader, which has to undo the swap.
    if (flags & kSwapEndianess)
        bytes = SwapStreamedBytes(tree, bytes);
    Holder<To> target;
    // When the reader finds no converter the field is not written, so the caller gets initial
    // back: Convert<int, float>(3, 5.0f) returns 5.
    target.value = initial;
    ReadSafe(tree, bytes, target, flags);
    return target.value;
}

// Three named ints; the names decide what the tolerant reader matches.
struct Names
{
    char const* typeName = "Names";
    char const* names[3] = {"a", "b", "c"};
    int values[3] = {0, 0, 0};
    bool reverse = false;
    char const* GetTypeStringOfInstance() const { return typeName; }
    static char const* GetTypeString() { return "Names"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < 3; i++)
        {
            // Reversing changes only the order of the requests (c, b, a); a name and its value
            // stay paired because both are indexed by k.
            int k = reverse ? 2 - i : i;
            transfer.Transfer(values[k], names[k]);
        }
    }
};

// Drives the reader by hand so that rootType can differ from the stored type name. Renames are
// looked up under the parent type name, so the same Names object can be read as a "RenderSettings"
// or as a "Camera".
void ReadNames(Names& stored, Names& wanted, char const* rootType = "Names")
{
    Bytes bytes = WriteStreamed(stored);
    TypeTree tree = BuildTypeTree(stored);
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    SafeBinaryRead reader;
    reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
    reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
    reader.TransferWithTypeString(wanted, "Base", rootType, 0);
    reader.GetCachedReader().End();
    // Once the root is done no node may be left current; one left over would mean that a begun
    // transfer was not ended.
    EXPECT_EQ(nullptr, reader.GetCurrentNode());
}

struct Vector3Like
{
    float x = 0, y = 0, z = 0;
    static char const* GetTypeString() { return "Vector3f"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

// Starts at -1 so that a refused conversion from "Vector3f" would show up as -1 instead of the
// stored 1 and 2.
struct Vector2Like
{
    float x = -1, y = -1;
    static char const* GetTypeString() { return "Vector2f"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Transfers no fields, so its stream is empty. SetVersion has to come before the two queries,
// since they compare the stored version with the declared one. Both flags are overwritten on each
// transfer.
struct VersionProbe
{
    int declared = 1;
    bool current = false, old1 = false;
    static char const* GetTypeString() { return "VersionProbe"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.SetVersion(declared);
        current = transfer.IsCurrentVersion();
        old1 = transfer.IsOldVersion(1);
    }
};

// The members start at 0, so a pathID of 0 after a read means that the reference was not accepted.
struct Words
{
    long fileID = 0, pathID = 0;
    static char const* GetTypeString() { return "PPtr<MonoBehaviour>"; }
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
    }
};

// Asks for a typeless block that the tree does not have. The starting size of 5 proves that the
// reader resets the outputs and does not merely leave them.
struct TypelessProbe
{
    int size = 5, position = 0;
    static char const* GetTypeString() { return "TypelessProbe"; }
    template<class T> void Transfer(T& transfer) { transfer.TransferTypeless(&size, &position, "missing"); }
};
} // namespace

TEST(SafeBinaryRead, RoundTripOfEveryFamilyNativeAndSwapped)
{
    Sample sample = Sample::Filled();
    Bytes native = WriteStreamed(sample);
    TypeTree tree = BuildTypeTree(sample);
    Sample back;
    ReadSafe(tree, native, back);
    EXPECT_TRUE(sample == back);

    // Uses the tree of the native data, since byte order changes neither the layout nor the sizes.
    // The result must equal the same sample as the native read.
    Bytes swapped = SwapStreamedBytes(tree, native);
    Sample fromSwapped;
    ReadSafe(tree, swapped, fromSwapped, kReadWriteFromSerializedFile | kSwapEndianess);
    EXPECT_TRUE(sample == fromSwapped);
}

TEST(SafeBinaryRead, MissingExtraAndReorderedFields)
{
    Names stored;
    stored.names[1] = "x";
    stored.values[0] = 1;
    stored.values[1] = 2;
    stored.values[2] = 3;
    Names wanted;
    wanted.values[1] = 99;
    ReadNames(stored, wanted);
    EXPECT_EQ(1, wanted.values[0]);
    EXPECT_EQ(99, wanted.values[1]); // "b" is not stored: keeps its value
    EXPECT_EQ(3, wanted.values[2]);  // "x" was skipped by its size

    Names ordered;
    ordered.values[0] = 10;
    ordered.values[1] = 20;
    ordered.values[2] = 30;
    Names reversed;
    // The fields are requested as c, b, a while they are stored as a, b, c, so the lookup has to
    // find fields that lie before the last one read.
    reversed.reverse = true;
    ReadNames(ordered, reversed);
    EXPECT_EQ(10, reversed.values[0]);
    EXPECT_EQ(20, reversed.values[1]);
    EXPECT_EQ(30, reversed.values[2]);
}

TEST(SafeBinaryRead, RenamesApplyUnderTheirParentTypeName)
{
    SafeBinaryRead::RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    Names stored;
    stored.names[1] = "m_Ambient";
    stored.values[1] = 7;
    Names wanted;
    wanted.names[1] = "m_AmbientLight";
    ReadNames(stored, wanted, "RenderSettings");
    EXPECT_EQ(7, wanted.values[1]);

    // Same stored data, but under "Camera" the rename does not apply: "m_AmbientLight" is not
    // found and the value stays 0 instead of becoming 7.
    Names other;
    other.names[1] = "m_AmbientLight";
    ReadNames(stored, other, "Camera");
    EXPECT_EQ(0, other.values[1]);

    // Both names stored; the new one is not found by the first search (the reader asked for "z"
    // first), so the second search takes whichever is stored first: the old one.
    Names both;
    both.names[0] = "m_Ambient";
    both.names[1] = "m_AmbientLight";
    both.names[2] = "z";
    both.values[0] = 1;
    both.values[1] = 3;
    both.values[2] = 5;
    Names reader;
    reader.names[0] = "unused";
    reader.names[1] = "m_AmbientLight";
    reader.names[2] = "z";
    reader.reverse = true;
    ReadNames(both, reader, "RenderSettings");
    // The 1 is the value stored under "m_Ambient"; a 3 would mean that the exact name had won.
    EXPECT_EQ(1, reader.values[1]);
    EXPECT_EQ(5, reader.values[2]);
}

TEST(SafeBinaryRead, BasicTypeConverters)
{
    // Narrowing keeps the low bits: -2 as a short is 0xFFFE, whose low byte 0xFE is 254, while all
    // 16 bits read as unsigned give 65534.
    EXPECT_EQ(254, (Convert<short, unsigned char>(-2, 0)));
    EXPECT_EQ(65534, (Convert<short, unsigned short>(-2, 0)));
    EXPECT_EQ(-2, (Convert<short, long>(-2, 0)));
    EXPECT_TRUE((Convert<short, bool>(-2, false)));
    // The low 32 bits are all ones, which reads as -1 in a signed int or short and as 65535 in an
    // unsigned short.
    EXPECT_EQ(-1, (Convert<unsigned long, int>(4294967295UL, 0)));
    EXPECT_EQ(-1, (Convert<unsigned long, short>(4294967295UL, 0)));
    EXPECT_EQ(65535, (Convert<unsigned long, unsigned short>(4294967295UL, 0)));
    // 300 is 0x12C, and its low byte 0x2C is 44.
    EXPECT_EQ(44, (Convert<long, unsigned char>(300, 0)));
    EXPECT_EQ(44, (Convert<long, signed char>(300, 0)));
    // The low byte of 256 is 0, so a true result shows that the whole value is tested against zero
    // and not cut to a byte first.
    EXPECT_TRUE((Convert<long, bool>(256, false)));
    // The same byte 0xff widens by the signedness of the stored type: a char gives -1, an unsigned
    // char 255.
    EXPECT_EQ(-1, (Convert<char, long>(static_cast<char>(0xff), 0)));
    EXPECT_EQ(255, (Convert<unsigned char, long>(0xff, 0)));
    EXPECT_EQ(-1, (Convert<long, long>(-1, 0)));
    EXPECT_EQ(static_cast<float>(0.1), (Convert<double, float>(0.1, 0.0f)));
    EXPECT_EQ(static_cast<double>(1.1f), (Convert<float, double>(1.1f, 0.0)));
    EXPECT_EQ(5.0f, (Convert<int, float>(3, 5.0f))); // no converter: unchanged
    EXPECT_EQ(5, (Convert<float, int>(3.0f, 5)));
    // 0x0102 is 258. If the swap were skipped, the bytes would read as 0x0201, which is 513.
    EXPECT_EQ(258, (Convert<unsigned short, int>(0x0102, 0, kSwapEndianess)));
}

TEST(SafeBinaryRead, StoredBoolByteIsTakenUnchanged)
{
    EnsureStdConverters();
    // A stored bool whose byte is 2.
    Holder<bool> source;
    TypeTree tree = BuildTypeTree(source);
    // Written by hand because storing a C++ bool would not give a byte of 2. Read as an int it
    // must stay 2 and not be normalised to 1.
    Bytes bytes{2};
    Holder<int> asInt;
    ReadSafe(tree, bytes, asInt);
    EXPECT_EQ(2, asInt.value);
    Holder<bool> asBool;
    ReadSafe(tree, bytes, asBool);
    EXPECT_TRUE(asBool.value);
}

TEST(SafeBinaryRead, AcceptedTypeNames)
{
    EnsureStdConverters();
    Holder<Vector3Like> stored;
    stored.value = {1, 2, 3};
    Bytes bytes = WriteStreamed(stored);
    TypeTree tree = BuildTypeTree(stored);
    Holder<Vector2Like> wanted;
    // x and y are matched by name; the stored z is never asked for.
    ReadSafe(tree, bytes, wanted);
    EXPECT_EQ(1, wanted.value.x);
    EXPECT_EQ(2, wanted.value.y);

    Holder<std::set<int>> set;
    // A set is written in its sorted order, so the vector receives 1, 2, 3 and not the order of
    // this initialiser.
    set.value = {3, 1, 2};
    Bytes setBytes = WriteStreamed(set);
    Holder<std::vector<int>> vector;
    ReadSafe(BuildTypeTree(set), setBytes, vector);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), vector.value);

    Holder<std::vector<int>> asVector;
    asVector.value = {5, 4};
    Bytes vectorBytes = WriteStreamed(asVector);
    Holder<std::set<int>> notASet;
    notASet.value = {9};
    // A stored "vector" is not accepted for a field declared "set".
    ReadSafe(BuildTypeTree(asVector), vectorBytes, notASet);
    EXPECT_EQ((std::set<int>{9}), notASet.value);
}

TEST(SafeBinaryRead, ScriptReferenceAcceptsAnyStoredReference)
{
    Holder<Words> stored;
    stored.value.fileID = 1;
    stored.value.pathID = 5;
    Bytes bytes = WriteStreamed(stored);
    TypeTree tree = BuildTypeTree(stored);

    // Reads the same bytes under the type string given. Words is new on each call, so a refused
    // type returns 0 and not the result of an earlier read.
    auto read = [&](char const* requested) {
        Words words;
        MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
        SafeBinaryRead reader;
        reader.Init(tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
        reader.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        // Opens the root so that "value" is looked up among its children; EndTransfer must close
        // it before the reader is finished.
        reader.BeginTransfer("Base", "Holder", nullptr);
        reader.TransferWithTypeString(words, "value", requested);
        reader.EndTransfer();
        reader.GetCachedReader().End();
        return words.pathID;
    };
    EXPECT_EQ(5, read("PPtr<$MyScript>"));
    EXPECT_EQ(0, read("PPtr<Texture>"));
}

TEST(SafeBinaryRead, ArraysOfConvertedAndUnconvertibleElements)
{
    EnsureStdConverters();
    Holder<std::vector<short>> shorts;
    shorts.value = {-1, 2, -3};
    Holder<std::vector<int>> ints;
    Bytes shortBytes = WriteStreamed(shorts);
    ReadSafe(BuildTypeTree(shorts), shortBytes, ints);
    EXPECT_EQ((std::vector<int>{-1, 2, -3}), ints.value);

    Holder<std::vector<float>> floats;
    floats.value = {1.5f, 2.5f};
    Bytes floatBytes = WriteStreamed(floats);
    Holder<std::vector<int>> keep;
    // The stored count is applied before the elements are tried. Four elements shrink to two, and
    // since float has no converter to int the two that remain keep their 7.
    keep.value = {7, 7, 7, 7};
    ReadSafe(BuildTypeTree(floats), floatBytes, keep);
    EXPECT_EQ((std::vector<int>{7, 7}), keep.value);
}

TEST(SafeBinaryRead, MapsKeepTheFirstDuplicate)
{
    Holder<std::multimap<int, int>> stored;
    stored.value = {{1, 10}, {1, 11}};
    Bytes bytes = WriteStreamed(stored);
    TypeTree tree = BuildTypeTree(stored);
    Holder<std::map<int, int>> map;
    ReadSafe(tree, bytes, map);
    // Both stored entries have key 1. The map keeps 10, so the later 11 is dropped and does not
    // overwrite it.
    EXPECT_EQ((std::map<int, int>{{1, 10}}), map.value);
    Holder<std::multimap<int, int>> multi;
    ReadSafe(tree, bytes, multi);
    EXPECT_EQ(stored.value, multi.value);
}

TEST(SafeBinaryRead, VersionsAndMissingTypeless)
{
    VersionProbe stored;
    TypeTree tree = BuildTypeTree(stored); // version 1
    Bytes bytes;
    VersionProbe probe;
    // The tree holds version 1 and the code declares 2, so the data counts as old version 1 and
    // not as current.
    probe.declared = 2;
    ReadSafe(tree, bytes, probe);
    EXPECT_FALSE(probe.current);
    EXPECT_TRUE(probe.old1);

    TypelessProbe typeless;
    // Reuses the tree of the version probe because it has no field called "missing".
    ReadSafe(tree, bytes, typeless);
    EXPECT_EQ(0, typeless.size);
    EXPECT_EQ(-6666, typeless.position);
}

TEST(SafeBinaryRead, ArrayWithoutElementNodeKeepsResizedElements)
{
    Holder<std::vector<int>> stored;
    stored.value = {1, 2};
    Bytes bytes = WriteStreamed(stored);
    TypeTree tree = BuildTypeTree(stored);
    // Drop the "data" node: the array holds its count only.
    TypeTree& array = tree.m_Children.front().m_Children.front();
    array.m_Children.pop_back();
    Holder<std::vector<int>> target;
    target.value = {5};
    ReadSafe(tree, bytes, target);
    // The count of 2 is still read and resizes the vector: the 5 survives and the new element is
    // zero.
    EXPECT_EQ((std::vector<int>{5, 0}), target.value);
    // A count that the element lookup cannot cover still leaves the stack balanced.
    array.m_Children.front().m_Name = "size";
    // Refers to the same node as array. It gets back a second child, but one whose name is not
    // that of an element, so the lookup has to fail by name this time.
    TypeTree& otherArray = tree.m_Children.front().m_Children.front();
    otherArray.AddChild() = TypeTree();
    otherArray.m_Children.back().m_Name = "other";
    otherArray.m_Children.back().m_TypeName = "int";
    otherArray.m_Children.back().m_ByteSize = 4;
    Holder<std::vector<int>> resized;
    ReadSafe(tree, bytes, resized);
    EXPECT_EQ((std::vector<int>{0, 0}), resized.value);
}

TEST(SafeBinaryRead, OversizedStoredCountIsRefused)
{
    Holder<std::vector<int>> stored;
    stored.value = {1, 2};
    Bytes bytes = WriteStreamed(stored);
    // Sets the top byte of the little-endian count. At 4 bytes per element 0x40000002 needs
    // 0x100000008 bytes, which cut to 32 bits is 8, just the size of the two stored ints; a size
    // check done in 32 bits would let it through.
    bytes[3] = 0x40; // count 0x40000002
    TypeTree tree = BuildTypeTree(stored);
    LogRecorder log;
    Holder<std::vector<int>> target;
    target.value = {5};
    ReadSafe(tree, bytes, target);
    // The refused array ends up empty; it does not keep the 5 it started with.
    EXPECT_TRUE(target.value.empty());
    EXPECT_GE(log.Count("corrupted"), 1u);
}

namespace
{
// A field of type F inside a buffer filled with kFill: converters must write sizeof(F) bytes, no more.
UInt8 const kFill = 0xAB;
template<class F>
struct GuardedField
{
    // Aligned to 8 so that the widest field tested can start at byte 0. That field takes 8 of the
    // 16 bytes, so at least 8 guard bytes always follow.
    alignas(8) UInt8 bytes[16];
    char const* requested;
    explicit GuardedField(char const* type) : requested(type) { std::memset(bytes, kFill, sizeof(bytes)); }
    F& Field() { return *reinterpret_cast<F*>(bytes); }
    static char const* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The type string is independent of F, so the converter is chosen for one type while the
        // memory behind it has the width of another.
        transfer.TransferWithTypeString(Field(), "value", requested);
    }
};

template<class... T> struct TypeList {};
typedef TypeList<long, unsigned long, int, unsigned int, unsigned short, short, unsigned char, signed char, char, bool>
    ConvertedIntegers;

// Every integer converter pair (stored S, requested R) into fields of 1, 2, 4 and 8 bytes. The value
// expected is the one a field of R's own type gets, in the field's width.
template<class S, class R, class F>
void CheckConverterWidth()
{
    if (std::is_same<S, R>::value)
        return; // read directly, not converted
    Holder<S> source;
    // The high bits of -2 are set, so sign extension, zero extension and truncation give different
    // results. A bool can hold only 1 here.
    source.value = std::is_same<S, bool>::value ? S(1) : static_cast<S>(-2);
    Bytes bytes = WriteStreamed(source);
    TypeTree tree = BuildTypeTree(source);
    GuardedField<F> target(BasicTypeTraits<R>::GetTypeString());
    ReadSafe(tree, bytes, target);
    std::string pair = std::string(BasicTypeTraits<S>::GetTypeString()) + " -> " + BasicTypeTraits<R>::GetTypeString() +
                       " into " + std::to_string(sizeof(F)) + " bytes";
    // Goes through R first and then to the width of F: a short -2 requested as unsigned char is
    // 254, which stays 254 in an int field but becomes -2 in a signed char field.
    F expected = static_cast<F>(Convert<S, R>(source.value, R()));
    EXPECT_EQ(expected, target.Field()) << pair;
    for (size_t i = sizeof(F); i < sizeof(target.bytes); i++)
        ASSERT_EQ(kFill, target.bytes[i]) << pair << ": byte " << i << " written";
}

template<class S, class R>
void CheckIntoEveryWidth()
{
    CheckConverterWidth<S, R, signed char>();
    CheckConverterWidth<S, R, short>();
    CheckConverterWidth<S, R, int>();
    CheckConverterWidth<S, R, long long>();
}

// S is named by the caller while R... is deduced from the list argument; the fold then runs one
// check for each R.
template<class S, class... R>
void CheckFrom(TypeList<R...>)
{
    (CheckIntoEveryWidth<S, R>(), ...);
}

template<class... S>
void CheckEveryPair(TypeList<S...> list)
{
    (CheckFrom<S>(list), ...);
}
} // namespace

TEST(SafeBinaryRead, ConvertersWriteExactlyTheFieldWidth)
{
    EnsureStdConverters();
    // Ten stored types by ten requested types by four widths make 400 calls, of which the 40 with
    // equal types return at once.
    CheckEveryPair(ConvertedIntegers());
    // Floating-point pairs into fields of the other width.
    GuardedField<float> narrow("double");
    Holder<float> single;
    single.value = 1.5f;
    Bytes singleBytes = WriteStreamed(single);
    ReadSafe(BuildTypeTree(single), singleBytes, narrow);
    EXPECT_EQ(1.5f, narrow.Field());
    EXPECT_EQ(kFill, narrow.bytes[4]);
    // The opposite case: writing only a 4-byte float would leave fill bytes in the other half and
    // the value would not be 2.25.
    GuardedField<double> wide("float");
    Holder<double> twice;
    twice.value = 2.25;
    Bytes twiceBytes = WriteStreamed(twice);
    ReadSafe(BuildTypeTree(twice), twiceBytes, wide);
    EXPECT_EQ(2.25, wide.Field());
}

TEST(SafeBinaryRead, RootStoredUnderAnotherNameIsReadWithAnError)
{
    Holder<int> stored;
    stored.value = 7;
    Bytes bytes = WriteStreamed(stored);
    TypeTree tree = BuildTypeTree(stored);
    // Only the root name is changed. The mismatch must be logged exactly once, yet the read goes
    // on and the field still gets its 7.
    tree.m_Name = "Other";
    LogRecorder log;
    Holder<int> read;
    ReadSafe(tree, bytes, read);
    EXPECT_EQ(1u, log.Count("name != m_OldBaseType->m_Name"));
    EXPECT_EQ(7, read.value);
}

namespace
{
// A field read under the type name the test gives.
template<class T>
struct Requested
{
    T value{};
    char const* type = "";
    static char const* GetTypeString() { return "Holder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(value, "value", type);
    }
};

// Stores value under storedType and reads it back as requestedType into a field starting at initial.
template<class Stored, class Wanted>
Wanted ReadUnder(Stored const& value, char const* storedType, char const* requestedType, Wanted initial)
{
    EnsureStdConverters();
    Holder<Stored> source;
    source.value = value;
    Bytes bytes = WriteStreamed(source);
    TypeTree tree = BuildTypeTree(source);
    // Changes the type name in the tree but not the bytes, so the result depends only on whether
    // the reader accepts storedType for requestedType. The front child is "value", the single
    // field of Holder.
    tree.m_Children.front().m_TypeName = storedType;
    Requested<Wanted> target;
    target.value = initial;
    target.type = requestedType;
    ReadSafe(tree, bytes, target);
    return target.value;
}

struct Identifier
{
    UInt32 data[4] = {0, 0, 0, 0};
    static char const* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};
} // namespace

TEST(SafeBinaryRead, StandardAcceptedTypeNames)
{
    // Out of order on purpose: a vector must come back as 3, 1, 2 even when the stored name is
    // "set", while a real set sorts the values.
    std::vector<int> stored = {3, 1, 2};
    for (char const* old : {"list", "deque", "set"})
        EXPECT_EQ(stored, ReadUnder(stored, old, "vector", std::vector<int>{9})) << old;
    EXPECT_EQ((std::set<int>{1, 2, 3}), ReadUnder(stored, "vector_set", "set", std::set<int>{9}));
    EXPECT_EQ((std::set<int>{9}), ReadUnder(stored, "vector", "set", std::set<int>{9})) << "no such pair";
    // A vector of pairs supplies the entries of a map; key 2 comes first, so the map has to order
    // them itself.
    std::vector<std::pair<int, int>> pairs = {{2, 20}, {1, 10}};
    EXPECT_EQ((std::map<int, int>{{1, 10}, {2, 20}}), ReadUnder(pairs, "vector_map", "map", std::map<int, int>{}));

    Identifier identifier;
    identifier.data[0] = 0xDEADBEEF;
    identifier.data[3] = 7;
    Identifier read = ReadUnder(identifier, "UniqueIdentifier", "GUID", Identifier());
    EXPECT_EQ(0xDEADBEEFu, read.data[0]);
    EXPECT_EQ(7u, read.data[3]);

    struct Case
    {
        char const* stored;
        char const* requested;
        long pathID; // 0: not accepted
    };
    // The first six pairs are accepted. The last two are refused, and the final one shows that
    // acceptance works in one direction only, since its reverse is the first entry.
    Case const cases[] = {
        {"PPtr<TransformComponent>", "PPtr<Transform>", 5}, {"PPtr<FileTexture>", "PPtr<Texture2D>", 5},
        {"PPtr<FileTexture>", "PPtr<Texture>", 5},          {"PPtr<Animation>", "PPtr<AnimationClip>", 5},
        {"PPtr<GOComponent>", "PPtr<Component>", 5},        {"PPtr<Script>", "PPtr<TextAsset>", 5},
        {"PPtr<FileTexture>", "PPtr<Mesh>", 0},             {"PPtr<Transform>", "PPtr<TransformComponent>", 0},
    };
    Words reference;
    reference.fileID = 1;
    reference.pathID = 5;
    for (Case const& c : cases)
        EXPECT_EQ(c.pathID, ReadUnder(reference, c.stored, c.requested, Words()).pathID)
            << c.stored << " as " << c.requested;
}
