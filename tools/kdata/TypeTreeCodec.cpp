// Object data as JSON, both ways, driven by a type tree (TypeTreeCodec.h): the decoder and the
// encoder walk the tree as the streamed reader does; type trees themselves as JSON; the default value
// of a tree; a description's fields laid over a value; hex text for raw bytes.
//
// Sections (each marked "[SECTION] name" below):
//   Nodes and places
//   The decoder
//   The encoder
//   Type trees as JSON
//   Values
//   Overlays
//   Hex text

#include "tools/kdata/TypeTreeCodec.h"

#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/EndianHelper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <limits>

namespace kdata
{
// [SECTION] Nodes and places

namespace
{
// Translates between serialized object bytes and JSON by walking a type tree. Decoder and Encoder
// classify each node with the same predicates and in the same order (reference, array, leaf, text,
// container, compound), so a change to one side needs its match on the other. Alignment flags are
// applied after a node's value on both sides. DefaultValue builds a starting value from a tree,
// OverlayValue lays a description's fields over it, and the encoder makes the final type and range
// checks. Place carries the path for error messages through the recursion.
enum LeafKind { kLeafBool, kLeafFloat, kLeafDouble, kLeafSigned, kLeafUnsigned, kLeafRaw };

// Chooses how a leaf is stored from its type name and size together; a name such as "bool" counts
// only with its expected size.
LeafKind KindOf(TypeTree const& node)
{
    std::string const& type = node.m_TypeName;
    int size = node.m_ByteSize;
    // Sizes without a matching scalar, negative ones included, become raw; the Leaf methods then
    // refuse a negative size.
    if (size != 1 && size != 2 && size != 4 && size != 8)
        return kLeafRaw;
    if (type == "bool" && size == 1)
        return kLeafBool;
    if (type == "float" && size == 4)
        return kLeafFloat;
    if (type == "double" && size == 8)
        return kLeafDouble;
    // Unsigned types are known by their prefix, as in "UInt16" or "unsigned int"; whatever is left
    // is read as signed.
    if (type.compare(0, 1, "U") == 0 || type.compare(0, 8, "unsigned") == 0)
        return kLeafUnsigned;
    return kLeafSigned;
}

bool IsLeaf(TypeTree const& node)
{
    return node.m_Children.empty() && !node.m_IsArray;
}

bool IsByteElement(TypeTree const& node)
{
    // Bools are left out so that an array of them becomes a JSON list of true and false instead of
    // hex text.
    return IsLeaf(node) && node.m_ByteSize == 1 && KindOf(node) != kLeafBool;
}

bool IsReference(TypeTree const& node)
{
    // Both children must be signed integer leaves with exactly these names; a node that differs in
    // any way is handled as an ordinary compound.
    if (node.m_TypeName.compare(0, 5, "PPtr<") != 0 || node.m_Children.size() != 2)
        return false;
    TypeTree const& file = node.m_Children.front();
    TypeTree const& path = node.m_Children.back();
    return file.m_Name == "m_FileID" && path.m_Name == "m_PathID" && IsLeaf(file) && IsLeaf(path) &&
           KindOf(file) == kLeafSigned && KindOf(path) == kLeafSigned;
}

// A container: its one child is the counted "Array" node.
TypeTree const* ContainerArray(TypeTree const& node)
{
    // The result points into the tree passed in, and null means the node is not a container.
    if (node.m_IsArray || node.m_Children.size() != 1)
        return nullptr;
    TypeTree const& child = node.m_Children.front();
    return child.m_IsArray && child.m_Name == "Array" ? &child : nullptr;
}

bool IsText(TypeTree const& node)
{
    // Text is also a container, so callers have to test for text before they test for a container.
    TypeTree const* array = ContainerArray(node);
    return node.m_TypeName == "string" && array != nullptr && array->m_Children.size() == 2 &&
           IsByteElement(array->m_Children.back());
}

// Decides whether bytes can be a JSON string. Each lead byte gives the number of continuation
// bytes and the smallest code that length may hold. For C3 A9, the lead leaves 3, and (3 << 6) |
// 0x29 is 0xE9, which is at least 0x80 and so valid.
bool IsValidUTF8(UInt8 const* text, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        UInt8 c = text[i];
        size_t extra;
        UInt32 minimum;
        if (c < 0x80)
        {
            i++;
            continue;
        }
        else if ((c & 0xE0) == 0xC0) { extra = 1; minimum = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; minimum = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; minimum = 0x10000; }
        else
            return false;
        // The sequence needs extra + 1 bytes, so a character cut off by the end of the text is
        // refused before its bytes are read.
        if (size - i <= extra)
            return false;
        // The mask keeps the lead byte's payload: 0x1F for one continuation byte, 0x0F for two,
        // 0x07 for three.
        UInt32 code = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; k++)
        {
            if ((text[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (text[i + k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 gives 0, below 0x80), codes past the Unicode range and
        // surrogate halves.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string Child(std::string const& where, std::string const& name)
{
    // An empty parent adds no dot, so a path from the top of an object starts with the field's
    // name.
    return where.empty() ? name : where + "." + name;
}

std::string Index(std::string const& where, size_t i)
{
    return where + "[" + std::to_string(i) + "]";
}

// Where a value lies below the place its caller names ("m_Component[2].second"): a chain of steps on the
// stack, made text only for a message, since a scene's arrays have thousands of elements.
class Place
{
public:
    // Only addresses are kept: the root text, the parent and the name must all outlive this step.
    // That holds while steps are passed down the recursion, but a Place must not be stored.
    explicit Place(std::string const& root) : m_Root(&root) {}
    Place(Place const& parent, std::string const& name) : m_Parent(&parent), m_Name(&name) {}
    Place(Place const& parent, size_t index) : m_Parent(&parent), m_Index(index) {}

    std::string Text() const
    {
        // No parent marks the root, and a null name marks an index step; the recursion builds the
        // text from the root downwards.
        if (m_Parent == nullptr)
            return *m_Root;
        return m_Name != nullptr ? Child(m_Parent->Text(), *m_Name) : Index(m_Parent->Text(), m_Index);
    }

private:
    std::string const* m_Root = nullptr;
    Place const* m_Parent = nullptr;
    std::string const* m_Name = nullptr;
    size_t m_Index = 0;
};

Json FloatToJson(double value)
{
    // JSON has no number for these values, so they travel as strings that the encoder's FloatOf
    // turns back.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

// [SECTION] The decoder

class Decoder
{
public:
    // The origin is where data[0] lies in the larger stream; it affects alignment only, while
    // positions and bounds count from the start of data.
    Decoder(UInt8 const* data, size_t size, long long origin, bool swap)
        : m_Data(data), m_Size(size), m_Position(0), m_Origin(origin), m_Swap(swap)
    {
    }

    size_t Position() const { return m_Position; }

    // Reads one node and moves the position past it. The order of the tests matters: a reference
    // would otherwise become a plain compound with its two field names, and text would be read as
    // an ordinary container.
    Json Value(TypeTree const& node, Place const& where)
    {
        Json value;
        if (IsReference(node))
        {
            Json file = Leaf(node.m_Children.front(), where);
            Json id = Leaf(node.m_Children.back(), where);
            value = Json::object({{"file", file}, {"id", id}});
        }
        else if (node.m_IsArray)
            value = Array(node, false, where);
        else if (node.m_Children.empty())
            value = Leaf(node, where);
        else if (IsText(node))
            value = Value(node.m_Children.front(), where, true);
        else if (TypeTree const* array = ContainerArray(node))
            value = Value(*array, where);
        else
        {
            value = Json::object();
            // Children are read in tree order, because the bytes carry no names and each value
            // starts where the previous one ended.
            for (TypeTree const& child : node.m_Children)
                value[child.m_Name] = Value(child, Place(where, child.m_Name));
        }
        if (node.m_MetaFlags & kAlignBytesFlag)
            Align();
        return value;
    }

private:
    // Reads the array node inside a text value. It applies that node's own alignment flag, which
    // the public Value would otherwise do; the caller then applies the text node's flag.
    Json Value(TypeTree const& arrayNode, Place const& where, bool asText)
    {
        Json value = Array(arrayNode, asText, where);
        if (arrayNode.m_MetaFlags & kAlignBytesFlag)
            Align();
        return value;
    }

    void Need(size_t bytes, Place const& where)
    {
        // Compares with what remains instead of adding to the position, which could overflow. The
        // subtraction cannot wrap, since the position never passes m_Size.
        if (bytes > m_Size - m_Position)
            throw Error(where.Text() + ": the data ends at byte " + std::to_string(m_Size) + " of the object, " +
                        std::to_string(bytes) + " more bytes needed at byte " + std::to_string(m_Position));
    }

    void Align()
    {
        long long absolute = m_Origin + static_cast<long long>(m_Position);
        // Pads to a multiple of 4 in the stream, not in the object. With origin 5 and position 2
        // the absolute offset is 7, so the padding is (4 - 3) & 3 = 1; at an aligned offset it is
        // 0.
        size_t padding = static_cast<size_t>((4 - (absolute & 3)) & 3);
        // Padding past the end is not read: the engine's cursor only moves there.
        m_Position = std::min(m_Size, m_Position + padding);
    }

    template<class T>
    T Read(Place const& where)
    {
        Need(sizeof(T), where);
        T value;
        // Copied bytewise because the position need not be aligned for T.
        std::memcpy(&value, m_Data + m_Position, sizeof(T));
        if (m_Swap)
            SwapEndianBytes(value);
        m_Position += sizeof(T);
        return value;
    }

    Json Leaf(TypeTree const& node, Place const& where)
    {
        int size = node.m_ByteSize;
        switch (KindOf(node))
        {
        case kLeafBool: return Read<UInt8>(where) != 0;
        case kLeafFloat: return FloatToJson(Read<float>(where));
        case kLeafDouble: return FloatToJson(Read<double>(where));
        case kLeafSigned:
            if (size == 1) return Read<SInt8>(where);
            if (size == 2) return Read<SInt16>(where);
            if (size == 4) return Read<SInt32>(where);
            return Read<SInt64>(where);
        case kLeafUnsigned:
            if (size == 1) return Read<UInt8>(where);
            if (size == 2) return Read<UInt16>(where);
            if (size == 4) return Read<UInt32>(where);
            return Read<UInt64>(where);
        case kLeafRaw:
            break;
        }
        if (size < 0)
            throw Error(where.Text() + ": field '" + node.m_Name + "' of type '" + node.m_TypeName +
                        "' has no children and no fixed size");
        // Checked before ToHex reads from the buffer.
        Need(static_cast<size_t>(size), where);
        std::string hex = ToHex(m_Data + m_Position, static_cast<size_t>(size));
        m_Position += static_cast<size_t>(size);
        return hex;
    }

    Json Array(TypeTree const& node, bool asText, Place const& where)
    {
        if (node.m_Children.size() < 2 || !IsLeaf(node.m_Children.front()))
            throw Error(where.Text() + ": array '" + node.m_Name + "' lacks its size or element node");
        // The count is read by its own node's type, so it may have any integer width; the next
        // test refuses counts that came out as bools, floats or hex.
        Json countValue = Leaf(node.m_Children.front(), where);
        if (!countValue.is_number_integer() || countValue.get<long long>() < 0)
            throw Error(where.Text() + ": array '" + node.m_Name + "' has a negative or invalid count");
        unsigned long long count = countValue.get<unsigned long long>();
        TypeTree const& element = node.m_Children.back();
        // At least 1, which avoids a division by zero and bounds the count by the remaining bytes.
        // With 10 bytes left and elements of at least 4, a count of 3 is refused because 10 / 4 =
        // 2, before any element is built.
        unsigned long long minimum = static_cast<unsigned long long>(std::max(1, GetMinimumStreamedSize(element)));
        if (count > (m_Size - m_Position) / minimum)
            throw Error(where.Text() + ": array '" + node.m_Name + "' counts " + std::to_string(count) +
                        " elements, more than the object's remaining " + std::to_string(m_Size - m_Position) +
                        " bytes can hold");

        if (IsByteElement(element))
        {
            UInt8 const* bytes = m_Data + m_Position;
            // Needs no further check: the count was just shown to be no more than the bytes left.
            m_Position += static_cast<size_t>(count);
            // Text that is not valid UTF-8 becomes {"hex": ...} instead, so its bytes survive and
            // the encoder can tell it from ordinary text. Byte arrays that are not text are plain
            // hex strings.
            if (asText && IsValidUTF8(bytes, static_cast<size_t>(count)))
                return std::string(reinterpret_cast<char const*>(bytes), static_cast<size_t>(count));
            std::string hex = ToHex(bytes, static_cast<size_t>(count));
            if (asText)
                return Json::object({{"hex", hex}});
            return hex;
        }
        Json elements = Json::array();
        for (unsigned long long i = 0; i < count; i++)
            elements.push_back(Value(element, Place(where, static_cast<size_t>(i))));
        return elements;
    }

    UInt8 const* m_Data;
    size_t m_Size;
    size_t m_Position;
    long long m_Origin;
    bool m_Swap;
};

// [SECTION] The encoder

class Encoder
{
public:
    Encoder(bool swap, ReferenceResolver const& resolve, std::vector<UInt8>& out)
        : m_Swap(swap), m_Resolve(resolve), m_Out(out)
    {
    }

    // Appends one node's bytes to the output. An error part way leaves what was already appended,
    // so the output is usable only if the call returns.
    void Value(TypeTree const& node, Json const& value, Place const& where)
    {
        if (IsReference(node))
        {
            // A resolver can turn a description's form of a reference into the stored pair;
            // without one the value must already be that pair.
            Json const stored = m_Resolve ? m_Resolve(value, node.m_TypeName, where.Text()) : value;
            if (!stored.is_object() || !stored.contains("id"))
                throw Error(where.Text() + ": a reference is {\"file\": ..., \"id\": ...}");
            // A missing "file" is written as 0, while "id" is required.
            Leaf(node.m_Children.front(), stored.contains("file") ? stored["file"] : Json(0), where);
            Leaf(node.m_Children.back(), stored["id"], where);
        }
        else if (node.m_IsArray)
            Array(node, value, false, where);
        else if (node.m_Children.empty())
            Leaf(node, value, where);
        else if (IsText(node))
        {
            Array(node.m_Children.front(), value, true, where);
            // Text calls Array directly, so the array node's alignment is applied here and the
            // text node's own below. With a 4-byte count, "abc" takes 7 bytes and is padded to 8.
            if (node.m_Children.front().m_MetaFlags & kAlignBytesFlag)
                Align();
        }
        else if (TypeTree const* array = ContainerArray(node))
            Value(*array, value, where);
        else
        {
            if (!value.is_object())
                throw Error(where.Text() + ": expected an object of the fields of '" + node.m_TypeName + "'");
            // The tree sets the order and the set of fields. A missing field is an error, but
            // extra keys in the value are not looked at here; OverlayAt is what refuses unknown
            // names in a compound.
            for (TypeTree const& child : node.m_Children)
            {
                Place const at(where, child.m_Name);
                Json::const_iterator found = value.find(child.m_Name);
                if (found == value.end())
                    throw Error(at.Text() + ": missing");
                Value(child, *found, at);
            }
        }
        if (node.m_MetaFlags & kAlignBytesFlag)
            Align();
    }

private:
    void Align()
    {
        // Alignment counts from the start of the output vector, including bytes that were there
        // before this call. A size of 5 gets three zero bytes and becomes 8.
        while (m_Out.size() & 3)
            m_Out.push_back(0);
    }

    template<class T>
    void Write(T value)
    {
        AppendScalarBytes(m_Out, value, m_Swap);
    }

    static double FloatOf(Json const& value, Place const& where)
    {
        // Besides numbers, only the three strings made by FloatToJson are accepted.
        if (value.is_number())
            return value.get<double>();
        if (value == "nan")
            return std::numeric_limits<double>::quiet_NaN();
        if (value == "inf")
            return std::numeric_limits<double>::infinity();
        if (value == "-inf")
            return -std::numeric_limits<double>::infinity();
        throw Error(where.Text() + ": expected a number");
    }

    template<class T>
    void WriteInteger(Json const& value, Place const& where)
    {
        // A bool is accepted for an integer field and stored as 1 or 0.
        if (value.is_boolean())
        {
            Write(static_cast<T>(value.get<bool>() ? 1 : 0));
            return;
        }
        if (!value.is_number_integer())
            throw Error(where.Text() + ": expected an integer");
        bool fits;
        // The library keeps signed and unsigned integers apart, so each is compared in its own
        // type; 300 for a UInt8 fails here as 300 > 255.
        if (value.is_number_unsigned())
            fits = value.get<UInt64>() <= static_cast<UInt64>(std::numeric_limits<T>::max());
        else
        {
            // The test for v < 0 keeps a negative number from being cast to a huge unsigned one.
            // For an unsigned T the minimum is 0, so -1 already fails the first comparison.
            SInt64 v = value.get<SInt64>();
            fits = v >= static_cast<SInt64>(std::numeric_limits<T>::min()) &&
                   (v < 0 || static_cast<UInt64>(v) <= static_cast<UInt64>(std::numeric_limits<T>::max()));
        }
        if (!fits)
            throw Error(where.Text() + ": " + value.dump() + " does not fit in " + std::to_string(sizeof(T)) + " bytes");
        if (value.is_number_unsigned())
            Write(static_cast<T>(value.get<UInt64>()));
        else
            Write(static_cast<T>(value.get<SInt64>()));
    }

    void Leaf(TypeTree const& node, Json const& value, Place const& where)
    {
        int size = node.m_ByteSize;
        switch (KindOf(node))
        {
        case kLeafBool:
            // Integers are accepted too, and any value other than zero is stored as 1.
            if (!value.is_boolean() && !value.is_number_integer())
                throw Error(where.Text() + ": expected true or false");
            Write<UInt8>(value.is_boolean() ? (value.get<bool>() ? 1 : 0) : (value.get<SInt64>() != 0 ? 1 : 0));
            return;
        case kLeafFloat:
        {
            // A finite number past a float's range would be stored as infinity
            double const number = FloatOf(value, where);
            if (std::isfinite(number) && std::fabs(number) > double(std::numeric_limits<float>::max()))
                throw Error(where.Text() + ": " + value.dump() + " is past the range of a float (at most about 3.4e38)");
            Write(static_cast<float>(number));
            return;
        }
        case kLeafDouble: Write(FloatOf(value, where)); return;
        case kLeafSigned:
            if (size == 1) WriteInteger<SInt8>(value, where);
            else if (size == 2) WriteInteger<SInt16>(value, where);
            else if (size == 4) WriteInteger<SInt32>(value, where);
            else WriteInteger<SInt64>(value, where);
            return;
        case kLeafUnsigned:
            if (size == 1) WriteInteger<UInt8>(value, where);
            else if (size == 2) WriteInteger<UInt16>(value, where);
            else if (size == 4) WriteInteger<UInt32>(value, where);
            else WriteInteger<UInt64>(value, where);
            return;
        case kLeafRaw:
            break;
        }
        if (size < 0)
            throw Error(where.Text() + ": field '" + node.m_Name + "' of type '" + node.m_TypeName +
                        "' has no children and no fixed size");
        if (!value.is_string())
            throw Error(where.Text() + ": expected " + std::to_string(size) + " bytes in hex");
        std::vector<UInt8> bytes = FromHex(value.get<std::string>(), where.Text());
        // Each byte takes two digits, so a 12-byte field needs exactly 24.
        if (bytes.size() != static_cast<size_t>(size))
            throw Error(where.Text() + ": expected " + std::to_string(size) + " bytes in hex");
        m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
    }

    void Count(TypeTree const& sizeNode, size_t count, Place const& where)
    {
        if (count > 0x7fffffff)
            throw Error(where.Text() + ": too many elements");
        // Goes through Leaf so that the count is also checked against its node's width: 300
        // elements do not fit a one-byte signed count.
        Leaf(sizeNode, Json(static_cast<SInt64>(count)), where);
    }

    void Array(TypeTree const& node, Json const& value, bool asText, Place const& where)
    {
        if (node.m_Children.size() < 2 || !IsLeaf(node.m_Children.front()))
            throw Error(where.Text() + ": array '" + node.m_Name + "' lacks its size or element node");
        TypeTree const& element = node.m_Children.back();
        // A byte array may be a string or a {"hex": ...} object; a JSON list of numbers falls
        // through to the loop below and is written element by element.
        if (IsByteElement(element) && (value.is_string() || value.is_object()))
        {
            std::vector<UInt8> bytes;
            if (value.is_object())
            {
                if (!value.contains("hex") || !value["hex"].is_string())
                    throw Error(where.Text() + ": expected {\"hex\": \"...\"}");
                bytes = FromHex(value["hex"].get<std::string>(), where.Text());
            }
            else if (asText)
            {
                // Text is stored as its UTF-8 bytes, so the count written is in bytes, not
                // characters.
                std::string const& text = value.get_ref<std::string const&>();
                bytes.assign(text.begin(), text.end());
            }
            else
                bytes = FromHex(value.get<std::string>(), where.Text());
            Count(node.m_Children.front(), bytes.size(), where);
            m_Out.insert(m_Out.end(), bytes.begin(), bytes.end());
            return;
        }
        if (!value.is_array())
            throw Error(where.Text() + (asText ? ": expected a string" : ": expected an array"));
        Count(node.m_Children.front(), value.size(), where);
        for (size_t i = 0; i < value.size(); i++)
            Value(element, value[i], Place(where, i));
    }

    bool m_Swap;
    // Held by reference, like the output, so both must outlive the encoder.
    ReferenceResolver const& m_Resolve;
    std::vector<UInt8>& m_Out;
};

// [SECTION] Type trees as JSON

void ReadTreeNode(Json const& json, TypeTree& node, int depth, std::string const& where)
{
    // Tested before the node is read, which bounds the recursion on nested input; the root is
    // level 1.
    if (depth > kMaxTypeTreeDepth)
        throw Error(where + ": the type tree nests deeper than " + std::to_string(kMaxTypeTreeDepth) + " levels");
    if (!json.is_object() || !json.contains("type") || !json.contains("name") || !json.contains("size"))
        throw Error(where + ": a type tree node needs \"type\", \"name\" and \"size\"");
    // A key of the wrong type makes the JSON library throw its own exception, which is turned into
    // an Error that names the node.
    try
    {
        node.m_TypeName = json["type"].get<std::string>();
        node.m_Name = json["name"].get<std::string>();
        node.m_ByteSize = json["size"].get<SInt32>();
        // This and the three below are optional and take these defaults; type, name and size were
        // required above.
        node.m_Index = json.value("index", -1);
        node.m_IsArray = json.value("isArray", 0);
        node.m_Version = json.value("version", 1);
        node.m_MetaFlags = json.value("flags", 0);
    }
    catch (nlohmann::json::exception const& error)
    {
        throw Error(where + ": " + error.what());
    }
    if (!json.contains("children"))
        return;
    Json const& children = json["children"];
    if (!children.is_array() || children.size() > kMaxTypeTreeChildren)
        throw Error(where + ": \"children\" must be an array of at most " + std::to_string(kMaxTypeTreeChildren) +
                    " nodes");
    // Each child is added and filled completely before the next one is added.
    for (size_t i = 0; i < children.size(); i++)
        ReadTreeNode(children[i], node.AddChild(), depth + 1, Index(where + ".children", i));
}
} // namespace

Json TypeTreeToJson(TypeTree const& tree)
{
    Json node = Json::object({{"type", tree.m_TypeName},
                              {"name", tree.m_Name},
                              {"size", tree.m_ByteSize},
                              {"index", tree.m_Index},
                              {"isArray", tree.m_IsArray},
                              {"version", tree.m_Version},
                              {"flags", tree.m_MetaFlags}});
    // A leaf gets no "children" key, which ReadTreeNode reads back as a node without children.
    if (!tree.m_Children.empty())
    {
        Json children = Json::array();
        for (TypeTree const& child : tree.m_Children)
            children.push_back(TypeTreeToJson(child));
        node["children"] = std::move(children);
    }
    return node;
}

void JsonToTypeTree(Json const& json, TypeTree& out)
{
    // Cleared first because reading appends children to the node it is given.
    out = TypeTree();
    ReadTreeNode(json, out, 1, "tree");
}

// [SECTION] Values

Json DecodeValue(TypeTree const& tree, UInt8 const* data, size_t size, long long origin, bool swap, size_t* consumed)
{
    Decoder decoder(data, size, origin, swap);
    // Place keeps only the address of its root text, so the string must live through the whole
    // decode.
    std::string const top;
    Json value = decoder.Value(tree, Place(top));
    // Lets a caller compare the bytes read with the object's size; trailing bytes are not an error
    // here.
    if (consumed != nullptr)
        *consumed = decoder.Position();
    return value;
}

void EncodeValue(TypeTree const& tree, Json const& value, bool swap, ReferenceResolver const& resolve,
                 std::vector<UInt8>& out, std::string const& where)
{
    Encoder(swap, resolve, out).Value(tree, value, Place(where));
}

Json DefaultValue(TypeTree const& tree)
{
    // Tested in the decoder's order, so the defaults have the shapes that decoding would give and
    // can be encoded directly.
    if (IsReference(tree))
        return Json::object({{"file", 0}, {"id", 0}});
    if (IsText(tree))
        return "";
    if (tree.m_IsArray || ContainerArray(tree) != nullptr)
    {
        TypeTree const& array = tree.m_IsArray ? tree : *ContainerArray(tree);
        // Bytes default to a string, as the decoder gives them, and other arrays to an empty list.
        if (array.m_Children.size() >= 2 && IsByteElement(array.m_Children.back()))
            return "";
        return Json::array();
    }
    if (tree.m_Children.empty())
    {
        switch (KindOf(tree))
        {
        case kLeafBool: return false;
        case kLeafFloat:
        case kLeafDouble: return 0.0;
        // Two zero digits per byte, so a 3-byte field gives "000000"; a negative size is taken as
        // 0.
        case kLeafRaw: return std::string(static_cast<size_t>(std::max(0, tree.m_ByteSize)) * 2, '0');
        default: return 0;
        }
    }
    Json value = Json::object();
    for (TypeTree const& child : tree.m_Children)
        value[child.m_Name] = DefaultValue(child);
    if (tree.m_TypeName == "AnimationCurve")
        SetNewCurveWrapCodes(value);
    return value;
}

// [SECTION] Overlays

// A 32-bit colour ("ColorRGBA" holding one "rgba" word) given as [r, g, b] or [r, g, b, a] in 0..1: each
// channel clamped and rounded to a byte, packed r, g, b, a from the low byte up; alpha defaults to 1.
bool IsPackedColor(TypeTree const& tree)
{
    return tree.m_TypeName == "ColorRGBA" && tree.m_Children.size() == 1 && tree.m_Children.front().m_Name == "rgba";
}

Json PackedColor(Json const& overlay, std::string const& where)
{
    if (overlay.size() != 3 && overlay.size() != 4)
        throw Error(where + ": expected [r, g, b] or [r, g, b, a], not " + std::to_string(overlay.size()) + " numbers");
    unsigned long long packed = 0;
    for (size_t i = 0; i < 4; i++)
    {
        double channel = 1.0;
        if (i < overlay.size())
        {
            if (!overlay[i].is_number())
                throw Error(Index(where, i) + ": expected a number");
            channel = overlay[i].get<double>();
        }
        // Written so that a NaN would fail the first comparison and become 0.
        channel = channel > 0.0 ? (channel < 1.0 ? channel : 1.0) : 0.0;
        // Adding 0.5 before the cast rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. So [1, 0.5,
        // 0] packs to 0xFF0080FF, with red in the low byte and the default alpha in the high one.
        packed |= static_cast<unsigned long long>(channel * 255.0 + 0.5) << (8 * i);
    }
    Json value = Json::object();
    value["rgba"] = packed;
    return value;
}

namespace
{
// Vectors, quaternions, rectangles and colours: compounds of numbers that are given whole.
bool IsWholeValue(TypeTree const& tree)
{
    static char const* const kTypes[] = {"Vector2f", "Vector3f", "Vector4f", "Quaternionf", "Rectf", "ColorRGBA"};
    if (std::find(std::begin(kTypes), std::end(kTypes), tree.m_TypeName) == std::end(kTypes))
        return false;
    // The name alone is not enough: a packed "ColorRGBA" with an integer word fails here and has
    // its fields merged like any other compound.
    for (TypeTree const& child : tree.m_Children)
        if (!IsLeaf(child) || (KindOf(child) != kLeafFloat && KindOf(child) != kLeafDouble))
            return false;
    return !tree.m_Children.empty();
}

// The value of a whole compound from an object of every component or an array in component order; a
// colour's alpha defaults to 1. The place and the component list are spelled out only for an error.
Json WholeValue(TypeTree const& tree, Json const& overlay, Place const& place)
{
    auto names = [&tree] {
        std::string list;
        for (TypeTree const& child : tree.m_Children)
            list += (list.empty() ? "" : ", ") + child.m_Name;
        return list;
    };
    bool const color = tree.m_TypeName == "ColorRGBA" && tree.m_Children.size() == 4;
    Json value = Json::object();
    if (overlay.is_array())
    {
        size_t const count = tree.m_Children.size();
        // The array must match the component count, except that a four-component colour may leave
        // out its alpha.
        if (overlay.size() != count && !(color && overlay.size() == 3))
            throw Error(place.Text() + ": expected [" + names() + "]" + (color ? " or [r, g, b]" : "") + ", not " +
                        std::to_string(overlay.size()) + " numbers");
        size_t i = 0;
        for (TypeTree const& child : tree.m_Children)
        {
            // The 1.0 is reached only for a colour given as three numbers, where it becomes the
            // alpha.
            value[child.m_Name] = i < overlay.size() ? overlay[i] : Json(1.0);
            i++;
        }
    }
    else
    {
        // Unknown names are refused before missing ones, so a misspelt component is reported under
        // the name that was typed.
        for (auto const& entry : overlay.items())
        {
            bool known = false;
            for (TypeTree const& child : tree.m_Children)
                known = known || child.m_Name == entry.key();
            if (!known)
                throw Error(Child(place.Text(), entry.key()) + ": '" + tree.m_TypeName + "' has no component '" + entry.key() +
                            "' (components: " + names() + ")");
        }
        for (TypeTree const& child : tree.m_Children)
        {
            if (overlay.contains(child.m_Name))
                value[child.m_Name] = overlay[child.m_Name];
            else if (color && child.m_Name == "a")
                value["a"] = 1.0;
            else
                throw Error(place.Text() + ": '" + tree.m_TypeName + "' needs every component (" + names() + "); '" +
                            child.m_Name + "' is missing");
        }
    }
    // Accepts the same values as the encoder's FloatOf, but reports a wrong one while the
    // description is being applied.
    for (TypeTree const& child : tree.m_Children)
    {
        Json const& component = value[child.m_Name];
        if (!component.is_number() && component != "nan" && component != "inf" && component != "-inf")
            throw Error(Child(place.Text(), child.m_Name) + ": expected a number");
    }
    return value;
}

// Changes base in place according to the node's kind. Special forms come first, then whole values,
// which replace base, then compounds, which are merged field by field, then arrays. The order
// matters: whole values would otherwise be merged, and {"x": 1} on a vector would keep the old y
// and z instead of being refused.
void OverlayAt(TypeTree const& tree, Json& base, Json const& overlay, Place const& where)
{
    if (IsPackedColor(tree) && overlay.is_array())
    {
        base = PackedColor(overlay, where.Text());
        return;
    }
    // Must come before the compound case, which would look for the description's keys among the
    // stored fields and refuse them.
    if (IsCurveDescription(tree, overlay))
    {
        base = CurveDescriptionToStored(tree, base, overlay, where.Text());
        return;
    }
    bool compound = !tree.m_Children.empty() && !tree.m_IsArray && !IsReference(tree) && !IsText(tree) &&
                    ContainerArray(tree) == nullptr;
    if (compound && IsWholeValue(tree) && (overlay.is_array() || overlay.is_object()))
    {
        base = WholeValue(tree, overlay, where);
        return;
    }
    if (compound && overlay.is_object())
    {
        for (Json::const_iterator it = overlay.begin(); it != overlay.end(); ++it)
        {
            TypeTree const* child = nullptr;
            for (TypeTree const& candidate : tree.m_Children)
            {
                if (candidate.m_Name == it.key())
                {
                    child = &candidate;
                    break;
                }
            }
            Place const at(where, it.key());
            if (child == nullptr)
            {
                std::string names;
                for (TypeTree const& candidate : tree.m_Children)
                    names += (names.empty() ? "" : ", ") + candidate.m_Name;
                throw Error(at.Text() + ": '" + tree.m_TypeName + "' has no field '" + it.key() + "' (fields: " + names + ")");
            }
            // Fields the overlay does not mention keep their base value; indexing creates a null
            // entry when base lacks the key.
            OverlayAt(*child, base[it.key()], it.value(), at);
        }
        return;
    }
    TypeTree const* array = tree.m_IsArray ? &tree : ContainerArray(tree);
    if (array != nullptr && !IsText(tree) && overlay.is_array() && array->m_Children.size() >= 2)
    {
        TypeTree const& element = array->m_Children.back();
        // Elements start from the defaults, not from base's element at the same index, and the
        // list replaces the old one. Two entries laid over five leave two.
        Json const defaults = DefaultValue(element);
        Json elements = Json::array();
        elements.get_ref<Json::array_t&>().reserve(overlay.size());
        for (size_t i = 0; i < overlay.size(); i++)
        {
            Json value = defaults;
            OverlayAt(element, value, overlay[i], Place(where, i));
            elements.push_back(std::move(value));
        }
        base = std::move(elements);
        return;
    }
    // Leaves, text, references and values of an unexpected shape are taken as given; the encoder
    // rejects those that do not suit the node.
    base = overlay;
}
} // namespace

void OverlayValue(TypeTree const& tree, Json& base, Json const& overlay, std::string const& where)
{
    OverlayAt(tree, base, overlay, Place(where));
}

// [SECTION] Hex text

std::string ToHex(UInt8 const* data, size_t size)
{
    static char const digits[] = "0123456789abcdef";
    std::string hex(size * 2, '0');
    for (size_t i = 0; i < size; i++)
    {
        // The high half of the byte comes first, so 0xA5 becomes "a5".
        hex[2 * i] = digits[data[i] >> 4];
        hex[2 * i + 1] = digits[data[i] & 15];
    }
    return hex;
}

std::vector<UInt8> FromHex(std::string const& hex, std::string const& where)
{
    auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw Error(where + ": '" + std::string(1, c) + "' is not a hex digit");
    };
    // Checked before decoding, since each step reads a pair of digits; an odd length would
    // otherwise drop the last one.
    if (hex.size() % 2 != 0)
        throw Error(where + ": hex text of odd length");
    std::vector<UInt8> bytes(hex.size() / 2);
    // The first digit is the high half: "7f" gives 7 * 16 + 15 = 127. Either letter case is
    // accepted, though ToHex writes lower case.
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<UInt8>(digit(hex[2 * i]) * 16 + digit(hex[2 * i + 1]));
    return bytes;
}
} // namespace kdata
