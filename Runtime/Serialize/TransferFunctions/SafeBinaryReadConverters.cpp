/*
 * Converts stored basic values to a field's present type and registers the conversions by type
 * name. A converter reads the value in its stored type through a sub-reader, turns it into the
 * target type and writes it at the field's actual width. InitializeStdConverters fills the tables
 * that BeginTransfer consults, so it has to run before data that needs them is read.
 */
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"

#include <cstring>
#include <type_traits>

namespace
{
// A stored bool is its byte, taken unchanged: read it as a byte so that 2 stays 2.
template<class From> struct ConversionSource { typedef From type; };
template<> struct ConversionSource<bool> { typedef unsigned char type; };

// Conversion to bool tests the whole value, so 256 gives true although its low byte is zero.
template<class From, class To>
To ConvertValue(From value)
{
    if constexpr (std::is_same<To, bool>::value)
        return value != 0;
    else if constexpr (std::is_floating_point<To>::value)
        return static_cast<To>(value);
    else
    {
        // Widened by the source's signedness, then only the stored width of To is kept.
        typedef typename BasicTypeTraits<To>::StoredType Stored;
        // Narrowing keeps the low bits: 300 to unsigned char gives 44, and -1 from a signed char
        // to unsigned short gives 65535.
        return static_cast<To>(static_cast<Stored>(value));
    }
}

// Stores a converted value into a field of size bytes: integers (and bool) widened by the signedness of
// To or cut to the field's width, floating-point values as the float or double the width holds.
template<class To>
bool StoreInField(To value, void* data, size_t size)
{
    // The width decides which type is written, because data carries no type; a width that fits
    // neither float nor double writes nothing and returns false.
    if constexpr (std::is_floating_point<To>::value)
    {
        if (size == sizeof(float))
        {
            float stored = static_cast<float>(value);
            std::memcpy(data, &stored, sizeof stored);
        }
        else if (size == sizeof(double))
        {
            double stored = static_cast<double>(value);
            std::memcpy(data, &stored, sizeof stored);
        }
        else
            return false;
        return true;
    }
    else
    {
        // Signedness matters when the field is wider than To: a short of -2 in a 4-byte field
        // stays -2, while an unsigned short of 65534 stays 65534.
        typedef typename std::conditional<std::is_signed<To>::value, SInt64, UInt64>::type Wide;
        Wide wide = static_cast<Wide>(value);
        switch (size)
        {
        case 1: { UInt8 stored = static_cast<UInt8>(wide); std::memcpy(data, &stored, 1); return true; }
        case 2: { UInt16 stored = static_cast<UInt16>(wide); std::memcpy(data, &stored, 2); return true; }
        case 4: { UInt32 stored = static_cast<UInt32>(wide); std::memcpy(data, &stored, 4); return true; }
        case 8: { UInt64 stored = static_cast<UInt64>(wide); std::memcpy(data, &stored, 8); return true; }
        default: return false;
        }
    }
}
} // namespace

// Runs while the transfer's current node is the stored value, and leaves that node for the caller
// to end.
template<class From, class To>
bool StdTemplateConversionFunction(void* data, size_t dataSize, SafeBinaryRead& transfer)
{
    typedef typename ConversionSource<From>::type Source;
    char const* name = transfer.GetCurrentNode()->node->m_Name.c_str();
    SafeBinaryRead reader;
    // The node becomes the root of the sub-reader, and a root is accepted without a type check, so
    // reading it cannot lead back into a converter. Passing the node's own name satisfies the
    // root's name check.
    reader.Init(transfer);
    Source value = 0;
    reader.TransferWithTypeString(value, name, BasicTypeTraits<From>::GetTypeString());
    reader.GetCachedReader().End();
    // The sub-reader keeps its own read end, which would be lost with it; handing it over lets a
    // truncated value show in the outer reader.
    transfer.NoteReadEnd(reader.GetReadEnd());
    return StoreInField(ConvertValue<Source, To>(value), data, dataSize);
}

namespace
{
// Registers one stored type against ten requested names. Pairs with equal names do no harm, as
// BeginTransfer accepts those before it looks for a converter.
template<class From>
void RegisterConvertersFrom()
{
    char const* from = BasicTypeTraits<From>::GetTypeString();
    SafeBinaryRead::RegisterConverter(from, "SInt32", &StdTemplateConversionFunction<From, long>);
    SafeBinaryRead::RegisterConverter(from, "UInt32", &StdTemplateConversionFunction<From, unsigned long>);
    SafeBinaryRead::RegisterConverter(from, "int", &StdTemplateConversionFunction<From, int>);
    SafeBinaryRead::RegisterConverter(from, "unsigned int", &StdTemplateConversionFunction<From, unsigned int>);
    SafeBinaryRead::RegisterConverter(from, "UInt16", &StdTemplateConversionFunction<From, unsigned short>);
    SafeBinaryRead::RegisterConverter(from, "SInt16", &StdTemplateConversionFunction<From, short>);
    SafeBinaryRead::RegisterConverter(from, "UInt8", &StdTemplateConversionFunction<From, unsigned char>);
    SafeBinaryRead::RegisterConverter(from, "SInt8", &StdTemplateConversionFunction<From, signed char>);
    SafeBinaryRead::RegisterConverter(from, "char", &StdTemplateConversionFunction<From, char>);
    SafeBinaryRead::RegisterConverter(from, "bool", &StdTemplateConversionFunction<From, bool>);
}
} // namespace

void InitializeStdConverters()
{
    // The stored name comes first, the requested one second. Entries are not chained: a stored
    // "vector_set" is accepted as "set" and a stored "set" as "vector", but "vector_set" is not
    // accepted as "vector".
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<TransformComponent>", "PPtr<Transform>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture2D>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<FileTexture>", "PPtr<Texture>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<Animation>", "PPtr<AnimationClip>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<GOComponent>", "PPtr<Component>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("PPtr<Script>", "PPtr<TextAsset>");
    SafeBinaryRead::RegisterAllowTypeNameConversion("UniqueIdentifier", "GUID");
    SafeBinaryRead::RegisterAllowTypeNameConversion("Vector3f", "Vector2f");
    SafeBinaryRead::RegisterAllowTypeNameConversion("vector_set", "set");
    SafeBinaryRead::RegisterAllowTypeNameConversion("vector_map", "map");
    SafeBinaryRead::RegisterAllowTypeNameConversion("set", "vector");
    SafeBinaryRead::RegisterAllowTypeNameConversion("list", "vector");
    SafeBinaryRead::RegisterAllowTypeNameConversion("deque", "vector");

    // Floating-point types convert only to each other here. A stored float requested as an integer
    // finds no converter in this set, and the field then keeps its value.
    SafeBinaryRead::RegisterConverter("float", "double", &StdTemplateConversionFunction<float, double>);
    SafeBinaryRead::RegisterConverter("double", "float", &StdTemplateConversionFunction<double, float>);

    RegisterConvertersFrom<long>();
    RegisterConvertersFrom<unsigned long>();
    RegisterConvertersFrom<int>();
    RegisterConvertersFrom<unsigned int>();
    RegisterConvertersFrom<unsigned short>();
    RegisterConvertersFrom<short>();
    RegisterConvertersFrom<unsigned char>();
    RegisterConvertersFrom<signed char>();
    RegisterConvertersFrom<char>();
    RegisterConvertersFrom<bool>();
}
