#pragma once

// Per-type rules of the transfer protocol: the type string of every serialized type and what its
// transfer does with a transfer kind. A class or value type takes part by declaring
//     static char const* GetTypeString();
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// Basic values go to the kind's TransferBasicData, sequences (the sorted vectors vector_set and
// vector_map among them) to TransferSTLStyleArray, sets and maps to TransferSTLStyleMap.
//
// Integer widths: `long` and `unsigned long` stand for the stored 32-bit "SInt32" and "UInt32" (the
// platform's `long` is wider; only the low 32 bits are stored). `int64_t` is `long` here as well, so
// 64-bit fields are declared `SInt64` (`long long`), never `int64_t`.

#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/Types.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class ProxyTransfer;
class SafeBinaryRead;
class RemapPPtrTransfer;
template<bool kSwap> class StreamedBinaryRead;
template<bool kSwap> class StreamedBinaryWrite;

// Basic value types: type string and the integer type of their stored bytes.
template<class T> struct BasicTypeTraits { static const bool kIsBasic = false; };

#define KRELO_BASIC_TYPE(T, NAME, STORED)                  \
    template<> struct BasicTypeTraits<T>                   \
    {                                                      \
        static const bool kIsBasic = true;                 \
        typedef STORED StoredType;                         \
        static char const* GetTypeString() { return NAME; } \
    };
KRELO_BASIC_TYPE(bool, "bool", UInt8)
KRELO_BASIC_TYPE(char, "char", char)
KRELO_BASIC_TYPE(signed char, "SInt8", signed char)
KRELO_BASIC_TYPE(unsigned char, "UInt8", unsigned char)
KRELO_BASIC_TYPE(short, "SInt16", short)
KRELO_BASIC_TYPE(unsigned short, "UInt16", unsigned short)
KRELO_BASIC_TYPE(int, "int", int)
KRELO_BASIC_TYPE(unsigned int, "unsigned int", unsigned int)
KRELO_BASIC_TYPE(long, "SInt32", SInt32)
KRELO_BASIC_TYPE(unsigned long, "UInt32", UInt32)
KRELO_BASIC_TYPE(SInt64, "SInt64", SInt64)
KRELO_BASIC_TYPE(float, "float", float)
KRELO_BASIC_TYPE(double, "double", double)
#undef KRELO_BASIC_TYPE

// Converts the stored integer of a basic value to the value (bool takes any non-zero byte as true).
template<class T, class Stored>
inline T FromStoredValue(Stored stored)
{
    return static_cast<T>(stored);
}
template<>
inline bool FromStoredValue<bool, UInt8>(UInt8 stored)
{
    return stored != 0;
}

namespace serialize_detail
{
template<class T, class = void> struct HasAllowTransferOptimization : std::false_type {};
template<class T>
struct HasAllowTransferOptimization<T, std::void_t<decltype(T::kAllowTransferOptimization)>>
    : std::integral_constant<bool, T::kAllowTransferOptimization> {};

template<class T, class = void> struct HasNoReferences : std::false_type {};
template<class T>
struct HasNoReferences<T, std::void_t<decltype(T::kTransferHoldsNoReferences)>>
    : std::integral_constant<bool, T::kTransferHoldsNoReferences> {};
} // namespace serialize_detail

// True for element types laid out in memory exactly as in streamed data, so that the native reader
// fills an array of them with one copy. Value types opt in with DECLARE_SERIALIZE_OPTIMIZE_TRANSFER.
namespace serialize_detail
{
template<class T, bool kIsBasic = BasicTypeTraits<T>::kIsBasic> struct BasicOptimizable : std::false_type {};
template<class T>
struct BasicOptimizable<T, true>
    : std::integral_constant<bool, !std::is_same<T, bool>::value &&
                                       sizeof(T) == sizeof(typename BasicTypeTraits<T>::StoredType)> {};
} // namespace serialize_detail

template<class T>
struct AllowTransferOptimization
    : std::integral_constant<bool, serialize_detail::BasicOptimizable<T>::value ||
                                       serialize_detail::HasAllowTransferOptimization<T>::value> {};
template<> struct AllowTransferOptimization<long> : std::integral_constant<bool, sizeof(long) == 4> {};
template<> struct AllowTransferOptimization<unsigned long> : std::integral_constant<bool, sizeof(long) == 4> {};

// False for types that can hold no object reference: the remapping pass skips them.
template<class T>
struct TransferMayHoldReferences
    : std::integral_constant<bool, !BasicTypeTraits<T>::kIsBasic && !serialize_detail::HasNoReferences<T>::value> {};
template<> struct TransferMayHoldReferences<std::string> : std::false_type {};
template<class T, class A> struct TransferMayHoldReferences<std::vector<T, A>> : TransferMayHoldReferences<T> {};
template<class T, class C, class A> struct TransferMayHoldReferences<std::set<T, C, A>> : TransferMayHoldReferences<T> {};
template<class K, class V, class C, class A>
struct TransferMayHoldReferences<std::map<K, V, C, A>>
    : std::integral_constant<bool, TransferMayHoldReferences<K>::value || TransferMayHoldReferences<V>::value> {};
template<class K, class V, class C, class A>
struct TransferMayHoldReferences<std::multimap<K, V, C, A>>
    : std::integral_constant<bool, TransferMayHoldReferences<K>::value || TransferMayHoldReferences<V>::value> {};
template<class T, class C, class A>
struct TransferMayHoldReferences<vector_set<T, C, A>> : TransferMayHoldReferences<T> {};
template<class K, class V, class C, class A>
struct TransferMayHoldReferences<vector_map<K, V, C, A>>
    : std::integral_constant<bool, TransferMayHoldReferences<K>::value || TransferMayHoldReferences<V>::value> {};
template<class A, class B>
struct TransferMayHoldReferences<std::pair<A, B>>
    : std::integral_constant<bool, TransferMayHoldReferences<A>::value || TransferMayHoldReferences<B>::value> {};

// In a value type's body: its type string and Transfer declaration.
#define DECLARE_SERIALIZE(TypeName)                                   \
    static char const* GetTypeString() { return #TypeName; }         \
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
// The same for a type whose memory layout equals its streamed layout.
#define DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(TypeName)                 \
    static constexpr bool kAllowTransferOptimization = true;          \
    DECLARE_SERIALIZE(TypeName)
// Marks a value type that holds no object reference.
#define DECLARE_SERIALIZE_NO_PPTR static constexpr bool kTransferHoldsNoReferences = true;

// Resizes a vector so that its capacity equals its size when the size changes.
template<class C>
void resize_trimmed(C& vector, unsigned int count)
{
    typedef typename C::value_type value_type;
    if (count > vector.size())
    {
        if (vector.capacity() == count)
            vector.resize(count, value_type());
        else
        {
            C grown;
            grown.reserve(count);
            grown.assign(vector.begin(), vector.end());
            grown.resize(count, value_type());
            vector.swap(grown);
        }
    }
    else if (count < vector.size())
    {
        C trimmed(vector.begin(), vector.begin() + count);
        vector.swap(trimmed);
    }
}

// Classes and value types with a Transfer member.
template<class T, class Enable = void>
struct SerializeTraits
{
    typedef T value_type;
    static char const* GetTypeString(void* = nullptr) { return T::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<class T>
struct SerializeTraits<T, typename std::enable_if<BasicTypeTraits<T>::kIsBasic>::type>
{
    typedef T value_type;
    static char const* GetTypeString(void* = nullptr) { return BasicTypeTraits<T>::GetTypeString(); }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

template<>
struct SerializeTraits<std::string>
{
    typedef std::string value_type;
    typedef char element_type;
    static char const* GetTypeString(void* = nullptr) { return "string"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
    static void ResizeSTLStyleArray(value_type& data, int count) { data.resize(static_cast<size_t>(count)); }
};

template<class T, class A>
struct SerializeTraits<std::vector<T, A>>
{
    typedef std::vector<T, A> value_type;
    typedef T element_type;
    static char const* GetTypeString(void* = nullptr) { return "vector"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
        if (std::is_same<T, unsigned char>::value)
            transfer.Align();
    }
    static void ResizeSTLStyleArray(value_type& data, int count) { resize_trimmed(data, static_cast<unsigned>(count)); }
};

// The sorted vectors are stored as sequences under the set and map type strings. Readers resize
// them plainly (new places value-initialised) and take the stored order as sorted.
template<class T, class C, class A>
struct SerializeTraits<vector_set<T, C, A>>
{
    typedef vector_set<T, C, A> value_type;
    typedef T element_type;
    static char const* GetTypeString(void* = nullptr) { return "set"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
    static void ResizeSTLStyleArray(value_type& data, int count) { data.get_vector().resize(static_cast<size_t>(count)); }
};

template<class K, class V, class C, class A>
struct SerializeTraits<vector_map<K, V, C, A>>
{
    typedef vector_map<K, V, C, A> value_type;
    typedef std::pair<K, V> element_type;
    static char const* GetTypeString(void* = nullptr) { return "map"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferMetaFlags);
    }
    static void ResizeSTLStyleArray(value_type& data, int count) { data.get_vector().resize(static_cast<size_t>(count)); }
};

template<class T, class C, class A>
struct SerializeTraits<std::set<T, C, A>>
{
    typedef std::set<T, C, A> value_type;
    typedef T element_type;
    static char const* GetTypeString(void* = nullptr) { return "set"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferMetaFlags);
    }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::map<K, V, C, A>>
{
    typedef std::map<K, V, C, A> value_type;
    typedef std::pair<K, V> element_type;
    static char const* GetTypeString(void* = nullptr) { return "map"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferMetaFlags);
    }
};

template<class K, class V, class C, class A>
struct SerializeTraits<std::multimap<K, V, C, A>>
{
    typedef std::multimap<K, V, C, A> value_type;
    typedef std::pair<K, V> element_type;
    static char const* GetTypeString(void* = nullptr) { return "map"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferMetaFlags);
    }
};

template<class A, class B>
struct SerializeTraits<std::pair<A, B>>
{
    typedef std::pair<A, B> value_type;
    static char const* GetTypeString(void* = nullptr) { return "pair"; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

// Element type of a container as the readers fill it (map elements as non-const pairs).
template<class C> struct ContainerElement { typedef typename C::value_type type; };
template<class K, class V, class C, class A> struct ContainerElement<std::map<K, V, C, A>> { typedef std::pair<K, V> type; };
template<class K, class V, class C, class A> struct ContainerElement<std::multimap<K, V, C, A>> { typedef std::pair<K, V> type; };

// Inserts one read element: std::set and std::map keep the first of equal keys, multimaps keep all.
template<class C, class E>
inline void InsertReadElement(C& container, E const& element)
{
    container.insert(element);
}
template<class K, class V, class C, class A, class E>
inline void InsertReadElement(std::multimap<K, V, C, A>& container, E const& element)
{
    container.insert(container.upper_bound(element.first), element);
}
