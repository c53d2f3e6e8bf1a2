// The image layout checked here is the common language infrastructure's file format: a PE file whose
// CLI header points at a metadata root with named streams; the "#~" stream holds up to 45 tables whose
// rows are fixed-size records of constants, heap indices (2 or 4 bytes by the heap-size flags), table
// indices and coded indices (2 or 4 bytes by the row counts of the tables they can point at).
//
// Sections (each marked "[SECTION] name" below):
//   Tables, columns and coded indices
//   Signature kinds and the tables' schema
//   The checker and its entry
//   Failures and addresses
//   PE headers and the metadata root
//   The tables' layout
//   Blobs and signatures
//   Rows, cells and tokens
//   Instructions: operands and stack effects
//   Method bodies
//   Checks across tables
//   Entry points
//   Places in an image, for the tests

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/AssemblyImageLocateForTests.h"

#include "Runtime/Utilities/Word.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace AssemblyImageLayout
{
// [SECTION] Tables, columns and coded indices

enum Table
{
    kModule = 0x00, kTypeRef, kTypeDef, kFieldPtr, kField, kMethodPtr, kMethodDef, kParamPtr, kParam, kInterfaceImpl,
    kMemberRef, kConstant, kCustomAttribute, kFieldMarshal, kDeclSecurity, kClassLayout, kFieldLayout, kStandAloneSig,
    kEventMap, kEventPtr, kEvent, kPropertyMap, kPropertyPtr, kProperty, kMethodSemantics, kMethodImpl, kModuleRef,
    kTypeSpec, kImplMap, kFieldRVA, kENCLog, kENCMap, kAssembly, kAssemblyProcessor, kAssemblyOS, kAssemblyRef,
    kAssemblyRefProcessor, kAssemblyRefOS, kFile, kExportedType, kManifestResource, kNestedClass, kGenericParam,
    kMethodSpec, kGenericParamConstraint, kTableCount
};
int const kNoTable = -1;

// Column kinds: constants of 1, 2 or 4 bytes, heap indices, table indices (a list column may point one
// past the end and never goes down from row to row) and the thirteen coded indices.
enum Column
{
    kEnd = 0, kU8, kU16, kU32, kString, kGuid, kBlob, kIndex, kList,
    kTypeDefOrRef, kHasConstant, kHasCustomAttribute, kHasFieldMarshal, kHasDeclSecurity, kMemberRefParent,
    kHasSemantics, kMethodDefOrRef, kMemberForwarded, kImplementation, kCustomAttributeType, kResolutionScope,
    kTypeOrMethodDef
};

// The tags of the largest coded index (HasCustomAttribute's).
int const kMaxCodedTags = 22;

struct CodedIndex
{
    int tagBits;
    int tables[kMaxCodedTags]; // kNoTable for a tag that is not used; the list ends at the first zero past count
    int count;
};

CodedIndex const kCoded[] = {
    {2, {kTypeDef, kTypeRef, kTypeSpec}, 3},
    {2, {kField, kParam, kProperty}, 3},
    {5,
     {kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef, kModule, kDeclSecurity, kProperty, kEvent,
      kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef, kFile, kExportedType, kManifestResource,
      kGenericParam, kGenericParamConstraint, kMethodSpec},
     kMaxCodedTags},
    {1, {kField, kParam}, 2},
    {2, {kTypeDef, kMethodDef, kAssembly}, 3},
    {3, {kTypeDef, kTypeRef, kModuleRef, kMethodDef, kTypeSpec}, 5},
    {1, {kEvent, kProperty}, 2},
    {1, {kMethodDef, kMemberRef}, 2},
    {1, {kField, kMethodDef}, 2},
    {2, {kFile, kAssemblyRef, kExportedType}, 3},
    {3, {kNoTable, kNoTable, kMethodDef, kMemberRef, kNoTable}, 5},
    {2, {kModule, kModuleRef, kAssemblyRef, kTypeRef}, 4},
    {1, {kTypeDef, kMethodDef}, 2},
};
int const kCodedCount = int(sizeof kCoded / sizeof kCoded[0]);

// [SECTION] Signature kinds and the tables' schema

// The first byte of a field's signature (a member reference's signature is a field's or a method's).
uint32_t const kFieldSignatureStart = 0x06;

// What a signature blob column holds (kept in a blob column's table).
enum Signature
{
    kAnySignature = kNoTable, kFieldSignature, kMethodSignature, kMemberSignature, kStandAloneSignature, kPropertySignature,
    kTypeSignature, kInstantiationSignature
};

// A column and, for table and list indices, the table it points into.
struct ColumnSpec
{
    Column kind;
    int table;
    bool optional; // an index that may be null (0); the runtime reads row index - 1 of the others
};

// The columns of a table's schema, its end (kEnd) included.
int const kMaxColumns = 10;

#define C(kind) {kind, kNoTable, false}
#define O(kind) {kind, kNoTable, true}
#define T(table) {kIndex, table, false}
#define L(table) {kList, table, false}
#define G(signature) {kBlob, signature, false}
ColumnSpec const kSchema[kTableCount][kMaxColumns] = {
    /* Module */ {C(kU16), C(kString), C(kGuid), C(kGuid), C(kGuid)},
    /* TypeRef */ {O(kResolutionScope), C(kString), C(kString)},
    /* TypeDef */ {C(kU32), C(kString), C(kString), O(kTypeDefOrRef), L(kField), L(kMethodDef)},
    /* FieldPtr */ {T(kField)},
    /* Field */ {C(kU16), C(kString), G(kFieldSignature)},
    /* MethodPtr */ {T(kMethodDef)},
    /* MethodDef */ {C(kU32), C(kU16), C(kU16), C(kString), G(kMethodSignature), L(kParam)},
    /* ParamPtr */ {T(kParam)},
    /* Param */ {C(kU16), C(kU16), C(kString)},
    /* InterfaceImpl */ {T(kTypeDef), C(kTypeDefOrRef)},
    /* MemberRef */ {C(kMemberRefParent), C(kString), G(kMemberSignature)},
    /* Constant */ {C(kU8), C(kU8), C(kHasConstant), C(kBlob)},
    /* CustomAttribute */ {C(kHasCustomAttribute), C(kCustomAttributeType), C(kBlob)},
    /* FieldMarshal */ {C(kHasFieldMarshal), C(kBlob)},
    /* DeclSecurity */ {C(kU16), C(kHasDeclSecurity), C(kBlob)},
    /* ClassLayout */ {C(kU16), C(kU32), T(kTypeDef)},
    /* FieldLayout */ {C(kU32), T(kField)},
    /* StandAloneSig */ {G(kStandAloneSignature)},
    /* EventMap */ {T(kTypeDef), L(kEvent)},
    /* EventPtr */ {T(kEvent)},
    /* Event */ {C(kU16), C(kString), O(kTypeDefOrRef)},
    /* PropertyMap */ {T(kTypeDef), L(kProperty)},
    /* PropertyPtr */ {T(kProperty)},
    /* Property */ {C(kU16), C(kString), G(kPropertySignature)},
    /* MethodSemantics */ {C(kU16), T(kMethodDef), C(kHasSemantics)},
    /* MethodImpl */ {T(kTypeDef), C(kMethodDefOrRef), C(kMethodDefOrRef)},
    /* ModuleRef */ {C(kString)},
    /* TypeSpec */ {G(kTypeSignature)},
    /* ImplMap */ {C(kU16), C(kMemberForwarded), C(kString), T(kModuleRef)},
    /* FieldRVA */ {C(kU32), T(kField)},
    /* ENCLog */ {C(kU32), C(kU32)},
    /* ENCMap */ {C(kU32)},
    /* Assembly */ {C(kU32), C(kU16), C(kU16), C(kU16), C(kU16), C(kU32), C(kBlob), C(kString), C(kString)},
    /* AssemblyProcessor */ {C(kU32)},
    /* AssemblyOS */ {C(kU32), C(kU32), C(kU32)},
    /* AssemblyRef */ {C(kU16), C(kU16), C(kU16), C(kU16), C(kU32), C(kBlob), C(kString), C(kString), C(kBlob)},
    /* AssemblyRefProcessor */ {C(kU32), T(kAssemblyRef)},
    /* AssemblyRefOS */ {C(kU32), C(kU32), C(kU32), T(kAssemblyRef)},
    /* File */ {C(kU32), C(kString), C(kBlob)},
    /* ExportedType */ {C(kU32), C(kU32), C(kString), C(kString), C(kImplementation)},
    /* ManifestResource */ {C(kU32), C(kU32), C(kString), O(kImplementation)},
    /* NestedClass */ {T(kTypeDef), T(kTypeDef)},
    /* GenericParam */ {C(kU16), C(kU16), C(kTypeOrMethodDef), C(kString)},
    /* MethodSpec */ {C(kMethodDefOrRef), G(kInstantiationSignature)},
    /* GenericParamConstraint */ {T(kGenericParam), C(kTypeDefOrRef)},
};
#undef C
#undef O
#undef T
#undef L
#undef G

char const* const kTableNames[kTableCount] = {
    "Module", "TypeRef", "TypeDef", "FieldPtr", "Field", "MethodPtr", "MethodDef", "ParamPtr", "Param", "InterfaceImpl",
    "MemberRef", "Constant", "CustomAttribute", "FieldMarshal", "DeclSecurity", "ClassLayout", "FieldLayout",
    "StandAloneSig", "EventMap", "EventPtr", "Event", "PropertyMap", "PropertyPtr", "Property", "MethodSemantics",
    "MethodImpl", "ModuleRef", "TypeSpec", "ImplMap", "FieldRVA", "ENCLog", "ENCMap", "Assembly", "AssemblyProcessor",
    "AssemblyOS", "AssemblyRef", "AssemblyRefProcessor", "AssemblyRefOS", "File", "ExportedType", "ManifestResource",
    "NestedClass", "GenericParam", "MethodSpec", "GenericParamConstraint"};

// Row ids are 24 bits wide in tokens.
uint64_t const kMaximumRows = 0xFFFFFF;

// [SECTION] The checker and its entry

class ImageChecker
{
public:
    ImageChecker(unsigned char const* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    // Where a row's column lies in the file (row and column from 1), or false when there is no such cell;
    // a method's code with its size.
    bool LocateCell(int table, uint64_t row, int column, size_t* offset, size_t* width) const
    {
        if (table < 0 || table >= kTableCount || row < 1 || row > m_Rows[table] || column < 1 || column > kMaxColumns ||
            m_ColumnSize[table][column - 1] == 0)
            return false;
        *offset = m_TableStart[table] + (row - 1) * m_RowSize[table] + m_ColumnOffset[table][column - 1];
        *width = m_ColumnSize[table][column - 1];
        return true;
    }
    bool LocateCode(uint64_t method, size_t* offset, size_t* size) const
    {
        size_t cell = 0, width = 0;
        uint64_t at = 0, available = 0;
        if (!LocateCell(kMethodDef, method, 1, &cell, &width) || !MapAddress(U32(cell), 1, &at, &available))
            return false;
        bool tiny = (U8(at) & 3) == 2;
        *offset = at + (tiny ? 1 : 12);
        *size = tiny ? U8(at) >> 2 : U32(at + 4);
        return true;
    }

    enum TypeKind : uint8_t
    {
        kValueType = 1,
        kClass = 2
    };

    bool Check(std::string* problem)
    {
        bool sound = CheckHeaders() && CheckMetadataRoot() && CheckTableLayout() && CheckRows() && CheckValueTypeOperands() &&
                     CheckExplicitLayouts() && CheckEntryPoint();
        if (!sound)
            *problem = m_Problem;
        return sound;
    }

private:
    struct Section
    {
        uint64_t address, rawSize, rawOffset;
    };
    struct Heap
    {
        uint64_t offset = 0, size = 0; // in the file
        bool present = false;
    };

    // [SECTION] Failures and addresses
    bool Fail(std::string const& what)
    {
        m_Problem = what;
        return false;
    }
    // Whether [offset, offset + length) lies inside the file.
    bool InFile(uint64_t offset, uint64_t length) const { return offset <= m_Size && length <= m_Size - offset; }
    uint32_t U8(uint64_t at) const { return m_Bytes[at]; }
    uint32_t U16(uint64_t at) const { return m_Bytes[at] | (uint32_t(m_Bytes[at + 1]) << 8); }
    uint32_t U32(uint64_t at) const { return U16(at) | (U16(at + 2) << 16); }

    // The file offset of length bytes at a relative virtual address, inside one section's raw data.
    bool MapAddress(uint64_t address, uint64_t length, uint64_t* offset, uint64_t* available = nullptr) const
    {
        for (Section const& section : m_Sections)
        {
            if (address < section.address || address - section.address >= section.rawSize)
                continue;
            uint64_t inside = address - section.address;
            if (length > section.rawSize - inside)
                return false;
            *offset = section.rawOffset + inside;
            if (available != nullptr)
                *available = section.rawSize - inside;
            return true;
        }
        return false;
    }

    // [SECTION] PE headers and the metadata root
    bool CheckHeaders()
    {
        if (!InFile(0, 0x40) || m_Bytes[0] != 'M' || m_Bytes[1] != 'Z')
            return Fail("no DOS header");
        uint64_t pe = U32(0x3C);
        if (!InFile(pe, 24) || memcmp(m_Bytes + pe, "PE\0\0", 4) != 0)
            return Fail("no PE signature");
        uint32_t sectionCount = U16(pe + 6), optionalSize = U16(pe + 20);
        uint64_t optional = pe + 24;
        if (!InFile(optional, optionalSize) || optionalSize < 2)
            return Fail("the optional header is outside the file");
        uint32_t magic = U16(optional);
        uint64_t directories = magic == 0x10B ? 96 : magic == 0x20B ? 112 : 0;
        if (directories == 0)
            return Fail(Format("an unknown optional header (magic 0x%x)", magic));
        if (optionalSize < directories + 15 * 8 || U32(optional + directories - 4) < 15)
            return Fail("the optional header has no CLI header entry");
        if (sectionCount == 0 || sectionCount > 96 || !InFile(optional + optionalSize, uint64_t(sectionCount) * 40))
            return Fail("the section table is outside the file");
        for (uint32_t i = 0; i < sectionCount; i++)
        {
            uint64_t entry = optional + optionalSize + uint64_t(i) * 40;
            Section section = {U32(entry + 12), U32(entry + 16), U32(entry + 20)};
            if (!InFile(section.rawOffset, section.rawSize))
                return Fail(Format("section %u is outside the file", i));
            m_Sections.push_back(section);
        }
        // The CLI header: its size, then the metadata's place.
        uint64_t cliAddress = U32(optional + directories + 14 * 8), cliSize = U32(optional + directories + 14 * 8 + 4);
        uint64_t cli = 0;
        if (cliSize < 72 || !MapAddress(cliAddress, 72, &cli) || U32(cli) < 72)
            return Fail("the CLI header is missing or outside the sections");
        m_EntryPoint = U32(cli + 20);
        m_Flags = U32(cli + 16);
        if (!MapAddress(U32(cli + 8), U32(cli + 12), &m_Metadata) || U32(cli + 12) < 20)
            return Fail("the metadata is outside the sections");
        m_MetadataSize = U32(cli + 12);
        return true;
    }

    bool CheckMetadataRoot()
    {
        uint64_t root = m_Metadata, end = m_Metadata + m_MetadataSize;
        if (U32(root) != 0x424A5342)
            return Fail("no metadata signature");
        uint64_t versionLength = U32(root + 12);
        if (versionLength > 255 || 16 + versionLength + 4 > m_MetadataSize)
            return Fail("the metadata version text is outside the metadata");
        uint64_t at = root + 16 + versionLength + 2;
        uint32_t streams = U16(at);
        at += 2;
        for (uint32_t i = 0; i < streams; i++)
        {
            if (at + 8 > end)
                return Fail("the stream headers are outside the metadata");
            uint64_t offset = U32(at), size = U32(at + 4);
            at += 8;
            uint64_t nameEnd = at;
            while (nameEnd < end && nameEnd - at < 32 && m_Bytes[nameEnd] != 0)
                nameEnd++;
            if (nameEnd >= end || m_Bytes[nameEnd] != 0)
                return Fail("a stream name is not terminated");
            std::string name(reinterpret_cast<char const*>(m_Bytes + at), nameEnd - at);
            at += (nameEnd - at + 4) & ~uint64_t(3);
            if (offset > m_MetadataSize || size > m_MetadataSize - offset)
                return Fail("the stream " + name + " is outside the metadata");
            Heap* heap = name == "#~" || name == "#-" ? &m_Tables
                         : name == "#Strings"          ? &m_Strings
                         : name == "#Blob"             ? &m_Blob
                         : name == "#GUID"             ? &m_Guid
                         : name == "#US"               ? &m_UserStrings
                                                       : nullptr;
            if (heap == nullptr)
                continue;
            if (heap->present)
                return Fail("the stream " + name + " appears twice");
            heap->present = true;
            heap->offset = m_Metadata + offset;
            heap->size = size;
        }
        if (!m_Tables.present)
            return Fail("no tables stream");
        // Heaps begin with their empty entry; every string ends inside its heap.
        if (m_Strings.size > 0 && (m_Bytes[m_Strings.offset] != 0 || m_Bytes[m_Strings.offset + m_Strings.size - 1] != 0))
            return Fail("the string heap is not terminated");
        if (m_Blob.size > 0 && m_Bytes[m_Blob.offset] != 0)
            return Fail("the blob heap does not begin with its empty entry");
        if (m_Guid.size % 16 != 0)
            return Fail("the GUID heap is not a whole number of GUIDs");
        return true;
    }

    // [SECTION] The tables' layout
    bool CheckTableLayout()
    {
        uint64_t at = m_Tables.offset, end = m_Tables.offset + m_Tables.size;
        if (m_Tables.size < 24)
            return Fail("the tables stream is too short");
        uint32_t heapSizes = U8(at + 6);
        uint64_t valid = U32(at + 8) | (uint64_t(U32(at + 12)) << 32);
        if (valid >> kTableCount)
            return Fail("the tables stream names unknown tables");
        at += 24;
        for (int t = 0; t < kTableCount; t++)
        {
            m_Rows[t] = 0;
            if (!(valid >> t & 1))
                continue;
            if (at + 4 > end)
                return Fail("the row counts are outside the tables stream");
            m_Rows[t] = U32(at);
            at += 4;
            if (m_Rows[t] > kMaximumRows)
                return Fail(Format("the %s table has too many rows", kTableNames[t]));
        }
        if (heapSizes & 0x40) // extra data after the row counts
            at += 4;
        if (m_Rows[kModule] != 1 || m_Rows[kAssembly] > 1)
            return Fail("the module or assembly table is damaged");
        m_StringSize = heapSizes & 1 ? 4 : 2;
        m_GuidSize = heapSizes & 2 ? 4 : 2;
        m_BlobSize = heapSizes & 4 ? 4 : 2;
        m_TypeRefKinds.assign(m_Rows[kTypeRef] + 1, 0);
        // Each coded index's largest row by tag (0 for an unused tag), and each column's size, once
        for (int k = 0; k < kCodedCount; k++)
            for (int tag = 0; tag < kCoded[k].count; tag++)
                m_CodedRows[k][tag] = kCoded[k].tables[tag] != kNoTable ? m_Rows[kCoded[k].tables[tag]] : 0;
        for (int t = 0; t < kTableCount; t++)
        {
            m_TableStart[t] = at;
            m_RowSize[t] = 0;
            int c = 0;
            for (ColumnSpec const* column = kSchema[t]; column->kind != kEnd; column++, c++)
            {
                m_ColumnSize[t][c] = static_cast<unsigned char>(ColumnSize(*column));
                m_ColumnOffset[t][c] = static_cast<unsigned char>(m_RowSize[t]);
                m_RowSize[t] += m_ColumnSize[t][c];
            }
            uint64_t bytes = m_RowSize[t] * m_Rows[t];
            if (bytes > end - at)
                return Fail(Format("the %s table is outside the tables stream", kTableNames[t]));
            at += bytes;
        }
        return true;
    }

    uint64_t ColumnSize(ColumnSpec const& column) const
    {
        switch (column.kind)
        {
        case kU8: return 1;
        case kU16: return 2;
        case kU32: return 4;
        case kString: return m_StringSize;
        case kGuid: return m_GuidSize;
        case kBlob: return m_BlobSize;
        case kIndex:
        case kList: return m_Rows[column.table] < 0x10000 ? 2 : 4;
        case kEnd: return 0;
        default:
        {
            CodedIndex const& coded = kCoded[column.kind - kTypeDefOrRef];
            uint64_t largest = 0;
            for (int i = 0; i < coded.count; i++)
                if (coded.tables[i] != kNoTable && m_Rows[coded.tables[i]] > largest)
                    largest = m_Rows[coded.tables[i]];
            return largest < (uint64_t(1) << (16 - coded.tagBits)) ? 2 : 4;
        }
        }
    }

    // [SECTION] Blobs and signatures
    bool CheckBlob(uint64_t index) const
    {
        if (index == 0)
            return true;
        if (index >= m_Blob.size)
            return false;
        uint64_t at = m_Blob.offset + index, left = m_Blob.size - index;
        uint32_t first = U8(at), length = 0, header = 0;
        if ((first & 0x80) == 0)
            header = 1, length = first;
        else if ((first & 0xC0) == 0x80 && left >= 2)
            header = 2, length = ((first & 0x3F) << 8) | U8(at + 1);
        else if ((first & 0xE0) == 0xC0 && left >= 4)
            header = 4, length = ((first & 0x1F) << 24) | (U8(at + 1) << 16) | (U8(at + 2) << 8) | U8(at + 3);
        else
            return false;
        return header + uint64_t(length) <= left;
    }

    // The bytes of a checked blob.
    struct Cursor
    {
        uint64_t at, end;
    };
    Cursor BlobBytes(uint64_t index) const
    {
        uint64_t at = m_Blob.offset + index;
        uint32_t first = U8(at);
        if ((first & 0x80) == 0)
            return {at + 1, at + 1 + first};
        if ((first & 0xC0) == 0x80)
            return {at + 2, at + 2 + (((first & 0x3F) << 8) | U8(at + 1))};
        return {at + 4, at + 4 + (((first & 0x1F) << 24) | (U8(at + 1) << 16) | (U8(at + 2) << 8) | U8(at + 3))};
    }

    // A compressed unsigned integer of a signature.
    bool Compressed(Cursor& cursor, uint32_t* value) const
    {
        if (cursor.at >= cursor.end)
            return false;
        uint32_t first = U8(cursor.at);
        uint64_t length = (first & 0x80) == 0 ? 1 : (first & 0xC0) == 0x80 ? 2 : (first & 0xE0) == 0xC0 ? 4 : 0;
        if (length == 0 || length > cursor.end - cursor.at)
            return false;
        *value = length == 1 ? first : length == 2 ? ((first & 0x3F) << 8) | U8(cursor.at + 1)
                                                   : ((first & 0x1F) << 24) | (U8(cursor.at + 1) << 16) |
                                                         (U8(cursor.at + 2) << 8) | U8(cursor.at + 3);
        cursor.at += length;
        return true;
    }

    // A TypeDef, TypeRef or TypeSpec token as a signature encodes it; a type reference's kind
    // (kValueType or kClass, 0 for a modifier's) is noted.
    bool TypeInSignature(Cursor& cursor, uint8_t kind = 0) const
    {
        uint32_t coded = 0;
        if (!Compressed(cursor, &coded))
            return false;
        int const tables[] = {kTypeDef, kTypeRef, kTypeSpec};
        uint32_t row = coded >> 2;
        if ((coded & 3) >= 3 || row < 1 || row > m_Rows[tables[coded & 3]])
            return false;
        if ((coded & 3) == 1)
            m_TypeRefKinds[row] |= kind;
        return true;
    }

    // A type of a signature; depth bounds nested types.
    bool Type(Cursor& cursor, int depth) const
    {
        if (cursor.at >= cursor.end || depth > 64)
            return false;
        uint32_t element = U8(cursor.at++), count = 0;
        switch (element)
        {
        case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0A:
        case 0x0B: case 0x0C: case 0x0D: case 0x0E: case 0x16: case 0x18: case 0x19: case 0x1C:
            return true; // void, the primitive types, string, typed reference, native integers, object
        case 0x0F: case 0x10: case 0x1D: case 0x45: // pointer, by reference, vector, pinned
            return Type(cursor, depth + 1);
        case 0x11: case 0x12: // value type, class
            return TypeInSignature(cursor, element == 0x11 ? kValueType : kClass);
        case 0x13: case 0x1E: // a type's or a method's generic parameter
            return Compressed(cursor, &count);
        case 0x1F: case 0x20: // custom modifiers
            return TypeInSignature(cursor) && Type(cursor, depth + 1);
        case 0x14: // array: element type, rank, sizes, lower bounds
        {
            uint32_t rank = 0, value = 0;
            if (!Type(cursor, depth + 1) || !Compressed(cursor, &rank) || !Compressed(cursor, &count) || count > rank)
                return false;
            for (uint32_t i = 0; i < count; i++)
                if (!Compressed(cursor, &value))
                    return false;
            if (!Compressed(cursor, &count) || count > rank)
                return false;
            for (uint32_t i = 0; i < count; i++)
                if (!Compressed(cursor, &value))
                    return false;
            return true;
        }
        case 0x15: // generic instance: class or value type, its definition, its arguments
        {
            if (cursor.at >= cursor.end || (U8(cursor.at) != 0x11 && U8(cursor.at) != 0x12))
                return false;
            cursor.at++;
            if (!TypeInSignature(cursor, U8(cursor.at - 1) == 0x11 ? kValueType : kClass) || !Compressed(cursor, &count) ||
                count == 0 || count > cursor.end - cursor.at)
                return false;
            for (uint32_t i = 0; i < count; i++)
                if (!Type(cursor, depth + 1))
                    return false;
            return true;
        }
        case 0x1B: // function pointer
            return MethodSignature(cursor, depth + 1, true);
        default: return false;
        }
    }

    // A method's signature: calling convention, generic parameter count, parameter count, return and
    // parameter types (a vararg call site's sentinel before its extra ones).
    bool MethodSignature(Cursor& cursor, int depth, bool standAlone) const
    {
        if (cursor.at >= cursor.end)
            return false;
        uint32_t convention = U8(cursor.at++), count = 0, generic = 0;
        uint32_t kind = convention & 0x0F;
        if ((convention & 0x80) != 0 || (kind != 0 && kind != 5 && !(standAlone && kind <= 4)))
            return false;
        if ((convention & 0x10) != 0 && (!Compressed(cursor, &generic) || generic == 0))
            return false;
        if (!Compressed(cursor, &count) || count > cursor.end - cursor.at || !Type(cursor, depth + 1))
            return false;
        for (uint32_t i = 0; i < count; i++)
        {
            if (cursor.at < cursor.end && U8(cursor.at) == 0x41 && kind == 5)
                cursor.at++;
            if (!Type(cursor, depth + 1))
                return false;
        }
        return true;
    }

    // The signature of a blob column by what the column holds.
    bool CheckSignature(Signature kind, uint64_t index) const
    {
        if (index == 0)
            return kind == kAnySignature;
        Cursor cursor = BlobBytes(index);
        if (cursor.at >= cursor.end)
            return false;
        uint32_t first = U8(cursor.at), count = 0;
        switch (kind)
        {
        case kMemberSignature:
            if (first != kFieldSignatureStart)
                return MethodSignature(cursor, 0, false);
            [[fallthrough]];
        case kFieldSignature:
            cursor.at++;
            return first == kFieldSignatureStart && Type(cursor, 0);
        case kMethodSignature: return MethodSignature(cursor, 0, false);
        case kStandAloneSignature:
            if (first == 0x07) // local variables
            {
                cursor.at++;
                if (!Compressed(cursor, &count) || count > cursor.end - cursor.at)
                    return false;
                for (uint32_t i = 0; i < count; i++)
                    if (!Type(cursor, 0))
                        return false;
                return true;
            }
            if (first == 0x06)
                return cursor.at++, Type(cursor, 0);
            return MethodSignature(cursor, 0, true);
        case kPropertySignature:
            if ((first & ~0x20u) != 0x08)
                return false;
            cursor.at++;
            if (!Compressed(cursor, &count) || count > cursor.end - cursor.at || !Type(cursor, 0))
                return false;
            for (uint32_t i = 0; i < count; i++)
                if (!Type(cursor, 0))
                    return false;
            return true;
        case kTypeSignature: return Type(cursor, 0);
        case kInstantiationSignature:
            if (first != 0x0A)
                return false;
            cursor.at++;
            if (!Compressed(cursor, &count) || count == 0 || count > cursor.end - cursor.at)
                return false;
            for (uint32_t i = 0; i < count; i++)
                if (!Type(cursor, 0))
                    return false;
            return true;
        case kAnySignature: return true;
        }
        return false;
    }

    // [SECTION] Rows, cells and tokens
    bool CheckRows()
    {
        for (int t = 0; t < kTableCount; t++)
        {
            uint64_t lastList[kMaxColumns] = {};
            for (uint64_t row = 0; row < m_Rows[t]; row++)
            {
                uint64_t at = m_TableStart[t] + row * m_RowSize[t];
                int c = 0;
                for (ColumnSpec const* column = kSchema[t]; column->kind != kEnd; column++, c++)
                {
                    uint64_t const size = m_ColumnSize[t][c];
                    uint64_t value = size == 1 ? U8(at) : size == 2 ? U16(at) : U32(at);
                    at += size;
                    if (!CheckValue(*column, value, &lastList[c]))
                        return Fail(Format("row %llu of the %s table has a bad value in column %d",
                                           static_cast<unsigned long long>(row + 1), kTableNames[t], c + 1));
                }
                if (t == kMethodDef && !CheckMethodBody(U32(m_TableStart[t] + row * m_RowSize[t]), uint32_t(row + 1)))
                    return Fail(Format("the body of method %llu is damaged", static_cast<unsigned long long>(row + 1)));
                uint64_t offset = 0;
                if (t == kFieldRVA && !MapAddress(U32(m_TableStart[t] + row * m_RowSize[t]), 1, &offset))
                    return Fail(Format("the data of field RVA row %llu is outside the sections", static_cast<unsigned long long>(row + 1)));
                // A field with data is a static one that says so; a custom attribute's type is a constructor.
                if (t == kFieldRVA && (Cell(kField, Cell(kFieldRVA, row + 1, 2), 1) & 0x110) != 0x110)
                    return Fail(Format("the field of field RVA row %llu has no data", static_cast<unsigned long long>(row + 1)));
                // A member of a method is a vararg call site's signature.
                if (t == kMemberRef && (Cell(kMemberRef, row + 1, 1) & 7) == 3 &&
                    (IsFieldReference(uint32_t(row + 1)) || (U8(BlobBytes(Cell(kMemberRef, row + 1, 3)).at) & 0x0F) != 5))
                    return Fail(Format("member reference %llu of a method is not a vararg call site's", static_cast<unsigned long long>(row + 1)));
                // A type's base is a class.
                uint64_t const base = t == kTypeDef ? Cell(kTypeDef, row + 1, 4) : 0;
                if ((base & 3) == 1)
                    m_TypeRefKinds[base >> 2] |= kClass;
                uint64_t const type = t == kCustomAttribute ? Cell(kCustomAttribute, row + 1, 2) : 0;
                if (t == kCustomAttribute && !IsConstructor(((type & 7) == 2 ? uint32_t(kMethodDef) : uint32_t(kMemberRef)) << 24 | uint32_t(type >> 3)))
                    return Fail(Format("the type of custom attribute %llu is not a constructor", static_cast<unsigned long long>(row + 1)));
            }
        }
        return true;
    }

    bool CheckValue(ColumnSpec const& column, uint64_t value, uint64_t* lastList) const
    {
        switch (column.kind)
        {
        case kU8:
        case kU16:
        case kU32:
        case kEnd: return true;
        case kString: return value == 0 || value < m_Strings.size;
        case kGuid: return value <= m_Guid.size / 16;
        case kBlob: return CheckBlob(value) && (column.table == kAnySignature || CheckSignature(Signature(column.table), value));
        case kIndex: return (value >= 1 || column.optional) && value <= m_Rows[column.table];
        case kList:
        {
            bool ordered = value >= *lastList && value >= 1 && value <= m_Rows[column.table] + 1;
            *lastList = value;
            return ordered;
        }
        default:
        {
            int const k = column.kind - kTypeDefOrRef;
            CodedIndex const& coded = kCoded[k];
            uint64_t tag = value & ((uint64_t(1) << coded.tagBits) - 1), row = value >> coded.tagBits;
            if (tag >= uint64_t(coded.count))
                return false;
            if (value == 0)
                return column.optional;
            return row >= 1 && row <= m_CodedRows[k][tag];
        }
        }
    }

    // The value of a row's column (the row and column as LocateCell takes them).
    uint64_t Cell(int table, uint64_t row, int column) const
    {
        size_t at = 0, width = 0;
        if (!LocateCell(table, row, column, &at, &width))
            return 0;
        return width == 1 ? U8(at) : width == 2 ? U16(at) : U32(at);
    }

    // Whether a member reference's signature is a field's (rows past the one being checked are read
    // before their own check: their indices are checked here).
    bool IsFieldReference(uint32_t row) const
    {
        uint64_t const blob = Cell(kMemberRef, row, 3);
        if (blob == 0 || !CheckBlob(blob))
            return false;
        Cursor const signature = BlobBytes(blob);
        return signature.at < signature.end && U8(signature.at) == 0x06;
    }

    // Whether a method token names an instance constructor.
    bool IsConstructor(uint32_t token) const
    {
        uint32_t const table = token >> 24, row = token & 0xFFFFFF;
        if ((table != kMethodDef && table != kMemberRef) || row < 1 || row > m_Rows[table])
            return false;
        uint64_t const name = Cell(int(table), row, table == kMethodDef ? 4 : 2);
        return name < m_Strings.size && m_Strings.size - name >= 6 && memcmp(m_Bytes + m_Strings.offset + name, ".ctor", 6) == 0 &&
               (table != kMemberRef || !IsFieldReference(row));
    }

    // A token of the code: its table one of the operand's, its row in the table (a string's offset in the
    // user string heap).
    bool CheckToken(uint32_t token, std::initializer_list<int> tables) const
    {
        uint32_t table = token >> 24, row = token & 0xFFFFFF;
        if (table == 0x70)
            return tables.size() == 0 && row >= 1 && row < m_UserStrings.size;
        for (int allowed : tables)
            if (int(table) == allowed)
                return row >= 1 && row <= m_Rows[table];
        return false;
    }

    // [SECTION] Instructions: operands and stack effects
    // The operand of each instruction; a two-byte opcode is 0xFE followed by its second byte.
    enum Operand : uint8_t
    {
        kNone, kByte, kShort, kWord, kLong, kBranch, kShortBranch, kSwitch, kMethodToken, kFieldToken, kTypeToken,
        kStringToken, kSignatureToken, kAnyToken, kInvalid
    };
    static constexpr Operand OneByteOperand(uint32_t op)
    {
        if ((op >= 0x0E && op <= 0x13) || op == 0x1F)
            return kByte;
        if (op == 0x20 || op == 0x22)
            return kWord;
        if (op == 0x21 || op == 0x23)
            return kLong;
        if (op == 0x27 || op == 0x28 || op == 0x6F || op == 0x73)
            return kMethodToken;
        if (op == 0x29)
            return kSignatureToken;
        if ((op >= 0x2B && op <= 0x37) || op == 0xDE)
            return kShortBranch;
        if ((op >= 0x38 && op <= 0x44) || op == 0xDD)
            return kBranch;
        if (op == 0x45)
            return kSwitch;
        if (op == 0x70 || op == 0x71 || op == 0x74 || op == 0x75 || op == 0x79 || op == 0x81 || op == 0x8C || op == 0x8D ||
            op == 0x8F || op == 0xA3 || op == 0xA4 || op == 0xA5 || op == 0xC2 || op == 0xC6)
            return kTypeToken;
        if (op == 0x72)
            return kStringToken;
        if (op >= 0x7B && op <= 0x80)
            return kFieldToken;
        if (op == 0xD0)
            return kAnyToken;
        if (op == 0x24 || op == 0x77 || op == 0x78 || (op >= 0xA6 && op <= 0xB2) || (op >= 0xBB && op <= 0xC1) || op == 0xC4 ||
            op == 0xC5 || (op >= 0xC7 && op <= 0xCF) || op >= 0xE1)
            return kInvalid;
        return kNone;
    }
    static constexpr Operand TwoByteOperand(uint32_t op)
    {
        if (op == 0x06 || op == 0x07)
            return kMethodToken;
        if (op >= 0x09 && op <= 0x0E)
            return kShort;
        if (op == 0x12 || op == 0x19)
            return kByte;
        if (op == 0x15 || op == 0x16 || op == 0x1C)
            return kTypeToken;
        if (op <= 0x05 || op == 0x0F || op == 0x11 || op == 0x13 || op == 0x14 || op == 0x17 || op == 0x18 || op == 0x1A ||
            op == 0x1D || op == 0x1E)
            return kNone;
        return kInvalid;
    }
    // What an instruction does to the evaluation stack: the values it takes and leaves (a call's by its
    // signature), whether control does not go on to the next instruction, whether it empties the stack.
    enum StackEffect : uint8_t
    {
        kTakes1 = 1, kTakes2 = 2, kTakes3 = 3, kLeaves1 = 4, kLeaves2 = 8, kEnds = 16, kEmpties = 32, kCall = 64
    };
    static constexpr uint8_t OneByteStack(uint32_t op)
    {
        if ((op >= 0x02 && op <= 0x09) || op == 0x0E || op == 0x0F || op == 0x11 || op == 0x12 || (op >= 0x14 && op <= 0x23) ||
            op == 0x72 || op == 0x7E || op == 0x7F || op == 0xD0)
            return kLeaves1;
        if ((op >= 0x0A && op <= 0x0D) || op == 0x10 || op == 0x13 || op == 0x26 || op == 0x2C || op == 0x2D || op == 0x39 ||
            op == 0x3A || op == 0x45 || op == 0x80)
            return kTakes1;
        if (op == 0x25)
            return kTakes1 | kLeaves2;
        if ((op >= 0x2E && op <= 0x37) || (op >= 0x3B && op <= 0x44) || (op >= 0x51 && op <= 0x57) || op == 0x70 || op == 0x7D ||
            op == 0x81 || op == 0xDF)
            return kTakes2;
        if ((op >= 0x46 && op <= 0x50) || (op >= 0x65 && op <= 0x6E) || op == 0x71 || op == 0x74 || op == 0x75 || op == 0x76 ||
            op == 0x79 || op == 0x7B || op == 0x7C || (op >= 0x82 && op <= 0x8E) || op == 0xA5 || (op >= 0xB3 && op <= 0xBA) ||
            op == 0xC2 || op == 0xC3 || op == 0xC6 || (op >= 0xD1 && op <= 0xD5) || op == 0xE0)
            return kTakes1 | kLeaves1;
        if ((op >= 0x58 && op <= 0x64) || (op >= 0x8F && op <= 0x9A) || op == 0xA3 || (op >= 0xD6 && op <= 0xDB))
            return kTakes2 | kLeaves1;
        if ((op >= 0x9B && op <= 0xA2) || op == 0xA4)
            return kTakes3;
        if (op == 0x28 || op == 0x29 || op == 0x6F || op == 0x73)
            return kCall;
        if (op == 0x27 || op == 0x2A)
            return kCall | kEnds;
        if (op == 0x2B || op == 0x38)
            return kEnds;
        if (op == 0x7A)
            return kTakes1 | kEnds;
        if (op == 0xDC || op == 0xDD || op == 0xDE)
            return kEmpties | kEnds;
        return 0;
    }
    static constexpr uint8_t TwoByteStack(uint32_t op)
    {
        if (op == 0x00 || op == 0x06 || op == 0x09 || op == 0x0A || op == 0x0C || op == 0x0D || op == 0x1C)
            return kLeaves1;
        if (op >= 0x01 && op <= 0x05)
            return kTakes2 | kLeaves1;
        if (op == 0x07 || op == 0x0F || op == 0x1D)
            return kTakes1 | kLeaves1;
        if (op == 0x0B || op == 0x0E || op == 0x15)
            return kTakes1;
        if (op == 0x17 || op == 0x18)
            return kTakes3;
        if (op == 0x11)
            return kTakes1 | kEnds;
        if (op == 0x1A)
            return kEnds;
        return 0;
    }
    struct OperandTable
    {
        Operand oneByte[256], twoByte[256];
        uint8_t oneByteStack[256], twoByteStack[256];
        constexpr OperandTable() : oneByte(), twoByte(), oneByteStack(), twoByteStack()
        {
            for (uint32_t op = 0; op < 256; op++)
                oneByte[op] = OneByteOperand(op), twoByte[op] = TwoByteOperand(op), oneByteStack[op] = OneByteStack(op),
                twoByteStack[op] = TwoByteStack(op);
        }
    };

    // [SECTION] Method bodies
    // The values a call takes and leaves by its method's (or a calli's) signature; false when the
    // signature cannot be read (its row may come later).
    bool CallStack(uint32_t op, uint32_t token, uint32_t method, uint64_t* takes, uint64_t* leaves)
    {
        uint32_t table = token >> 24, row = token & 0xFFFFFF;
        if (op == 0x2A)
            table = kMethodDef, row = method;
        if (table == kMethodSpec)
        {
            uint64_t const generic = Cell(kMethodSpec, row, 1);
            table = (generic & 1) == 0 ? kMethodDef : kMemberRef, row = uint32_t(generic >> 1);
        }
        if (row < 1 || row > m_Rows[table])
            return false;
        // A method's or member's parameter count, instance and return flags, worked out once.
        std::vector<uint32_t>& shapes =
            table == kMethodDef ? m_MethodShapes : table == kMemberRef ? m_MemberShapes : m_SignatureShapes;
        if (shapes.empty())
            shapes.assign(m_Rows[table] + 1, 0);
        uint32_t& shape = shapes[row];
        if (shape == 0 && !CallShape(table, row, &shape))
            return false;
        uint64_t const count = shape >> 3;
        bool const returns = (shape & 2) != 0, instance = (shape & 4) != 0;
        *takes = op == 0x2A ? returns : op == 0x27 ? 0 : count + (op != 0x73 && instance) + (op == 0x29);
        *leaves = op == 0x2A || op == 0x27 ? 0 : op == 0x73 || returns;
        return true;
    }
    // The shape of a method's, member's or stand-alone signature: parameters << 3 | instance << 2 |
    // returns << 1 | 1.
    bool CallShape(uint32_t table, uint32_t row, uint32_t* shape) const
    {
        uint64_t const blob = Cell(int(table), row, table == kMethodDef ? 5 : table == kMemberRef ? 3 : 1);
        if (blob == 0 || !CheckBlob(blob))
            return false;
        Cursor signature = BlobBytes(blob);
        uint32_t convention = 0, count = 0, generic = 0, coded = 0;
        if (signature.at >= signature.end)
            return false;
        convention = U8(signature.at++);
        if (((convention & 0x10) != 0 && !Compressed(signature, &generic)) || !Compressed(signature, &count))
            return false;
        while (signature.at < signature.end && (U8(signature.at) == 0x1F || U8(signature.at) == 0x20))
            if (signature.at++, !Compressed(signature, &coded))
                return false;
        if (signature.at >= signature.end)
            return false;
        if (count > 0xFFFFFF)
            return false;
        *shape = count << 3 | ((convention & 0x60) == 0x20) << 2 | (U8(signature.at) != 0x01) << 1 | 1;
        return true;
    }

    // The instructions of a method's code: each a known opcode whose operand lies inside the code, every
    // token naming a row of a table its instruction takes, a virtual call's method an instance one, every
    // branch landing on an instruction of the code (or its end). A value type operand of ldobj and stobj
    // is kept for CheckValueTypeOperands, once every signature has told type references' kinds.
    bool CheckCode(uint64_t code, uint64_t size, uint32_t method)
    {
        static constexpr OperandTable kOperands;
        static constexpr uint8_t kLength[] = {0, 1, 2, 4, 8, 4, 1, 4, 4, 4, 4, 4, 4, 4, 0};
        m_Targets.clear();
        // The stack's depth before each instruction: a handler's or a try block's as the clauses set it, a
        // forward branch's, or the fall-through's. Past an instruction that ends the flow and is no branch's
        // target the stack is taken as empty; a depth that follows from that is assumed (it may be code no
        // branch reaches): it must hold what each instruction takes, but differs from another without harm.
        // A state is depth * 2 + assumed (as m_Depth holds it), kEnded, or kUnknown past a call whose
        // signature cannot be read yet.
        int64_t const kEnded = -1, kUnknown = -2;
        int64_t state = 0;
        // Where two paths meet: known depths that differ are damage; a known depth wins over an assumed
        // one, and of two assumed ones the deeper.
        auto meet = [&state](int64_t& there) {
            if (there >= 0 && ((there | state) & 1) == 0)
                return there == state;
            if (there < 0 || ((there & 1) != 0 && ((state & 1) == 0 || state > there)))
                there = state;
            return true;
        };
        for (auto const& entry : m_Entries)
            m_Depth[entry.first] = entry.second * 2;
        uint64_t at = 0;
        while (at < size)
        {
            m_Starts[at] = 1;
            int64_t& mark = m_Depth[at];
            if (state >= 0 && mark < 0)
                mark = state;
            else if (state == kEnded)
                state = mark >= 0 ? mark : 1;
            else if (state >= 0 && !meet(mark))
                return false;
            if (mark >= 0)
                state = mark;
            uint32_t op = U8(code + at++);
            Operand operand = kInvalid;
            uint8_t stack = 0;
            if (op != 0xFE)
                operand = kOperands.oneByte[op], stack = kOperands.oneByteStack[op];
            else if (at < size)
                stack = kOperands.twoByteStack[U8(code + at)], operand = kOperands.twoByte[U8(code + at++)];
            uint64_t const length = kLength[operand];
            if (operand == kInvalid || length > size - at)
                return false;
            uint64_t const next = at + length;
            uint32_t value = length == 1 ? U8(code + at) : length == 2 ? U16(code + at) : length == 4 ? U32(code + at) : 0;
            bool sound = true;
            size_t const firstTarget = m_Targets.size();
            switch (operand)
            {
            case kShortBranch: sound = Target(int64_t(next) + int8_t(value), size); break;
            case kBranch: sound = Target(int64_t(next) + int32_t(value), size); break;
            case kSwitch:
            {
                if (uint64_t(value) > (size - next) / 4)
                    return false;
                uint64_t const end = next + uint64_t(value) * 4;
                for (uint64_t target = next; target < end && sound; target += 4)
                    sound = Target(int64_t(end) + int32_t(U32(code + target)), size);
                at = end;
                break;
            }
            case kMethodToken:
                sound = CheckToken(value, {kMethodDef, kMemberRef, kMethodSpec}) &&
                        ((value >> 24) != kMemberRef || !IsFieldReference(value & 0xFFFFFF)) &&
                        (op != 0x73 || IsConstructor(value)) && (op != 0x6F || !IsStatic(value));
                break;
            case kFieldToken:
                sound = CheckToken(value, {kField, kMemberRef}) && ((value >> 24) != kMemberRef || IsFieldReference(value & 0xFFFFFF));
                break;
            case kTypeToken:
                sound = CheckToken(value, {kTypeDef, kTypeRef, kTypeSpec});
                if (sound && (op == 0x71 || op == 0x81) && (value >> 24) != kTypeSpec)
                    m_ValueTypeOperands.push_back({method, value});
                break;
            case kStringToken: sound = CheckToken(value, {}); break;
            case kSignatureToken: sound = CheckToken(value, {kStandAloneSig}); break;
            case kAnyToken:
                sound = CheckToken(value, {kTypeDef, kTypeRef, kTypeSpec, kField, kMethodDef, kMemberRef, kMethodSpec});
                break;
            default: break;
            }
            if (!sound)
                return false;
            // The stack: what the instruction takes must be there; its branches' targets get what remains.
            if (state >= 0)
            {
                uint64_t takes = stack & 3, leaves = (stack >> 2) & 3;
                if ((stack & kCall) != 0 && !CallStack(op, value, method, &takes, &leaves))
                    state = kUnknown;
                else if (uint64_t(state) < takes * 2)
                    return false;
                else
                    state = (stack & kEmpties) != 0 ? state & 1 : state - int64_t(takes * 2);
                if (m_Targets.size() != firstTarget && state >= 0)
                    for (size_t i = firstTarget; i < m_Targets.size(); i++)
                        if (!meet(m_Depth[m_Targets[i]]))
                            return false;
                if (state >= 0)
                    state += int64_t(leaves * 2);
            }
            if ((stack & kEnds) != 0)
                state = kEnded;
            if (operand != kSwitch)
                at = next;
        }
        m_Starts[size] = 1;
        for (uint64_t target : m_Targets)
            if (m_Starts[target] == 0)
                return false;
        return true;
    }

    // A branch target inside the code (or at its end), kept to be found among the instructions' starts.
    bool Target(int64_t target, uint64_t size)
    {
        if (target < 0 || target > int64_t(size))
            return false;
        m_Targets.push_back(uint64_t(target));
        return true;
    }

    // Whether a method token (of a checked table and row) names a static method.
    bool IsStatic(uint32_t token) const
    {
        uint32_t table = token >> 24, row = token & 0xFFFFFF;
        if (table == kMethodSpec)
        {
            // Its generic method: a definition or a reference, checked here (its row may come later).
            uint64_t const method = Cell(kMethodSpec, row, 1);
            table = (method & 1) == 0 ? kMethodDef : kMemberRef, row = uint32_t(method >> 1);
            if (row < 1 || row > m_Rows[table])
                return false;
        }
        if (table == kMethodDef)
            return (Cell(kMethodDef, row, 3) & 0x10) != 0;
        uint64_t const blob = Cell(kMemberRef, row, 3);
        if (blob == 0 || !CheckBlob(blob))
            return false;
        Cursor const signature = BlobBytes(blob);
        return signature.at < signature.end && (U8(signature.at) & 0x20) == 0;
    }

    // A method's exception clauses: their protected blocks and handlers inside the code, a catch's type a
    // type of the image, a filter inside the code.
    bool CheckClauses(uint64_t at, uint64_t size, bool fat, uint64_t codeSize)
    {
        uint64_t const clauseSize = fat ? 24 : 12;
        for (uint64_t clause = at; clause + clauseSize <= at + size; clause += clauseSize)
        {
            uint64_t flags = fat ? U32(clause) : U16(clause);
            uint64_t tryOffset = fat ? U32(clause + 4) : U16(clause + 2), tryLength = fat ? U32(clause + 8) : U8(clause + 4);
            uint64_t handlerOffset = fat ? U32(clause + 12) : U16(clause + 5), handlerLength = fat ? U32(clause + 16) : U8(clause + 7);
            uint32_t token = U32(clause + (fat ? 20 : 8));
            if (tryOffset + tryLength > codeSize || handlerOffset + handlerLength > codeSize)
                return false;
            if (flags == 0 && !CheckToken(token, {kTypeDef, kTypeRef, kTypeSpec}))
                return false;
            if (flags == 1 && token >= codeSize)
                return false;
            if (flags != 0 && flags != 1 && flags != 2 && flags != 4)
                return false;
            // A try block begins with an empty stack, a catch's or filter's handler and a filter with the
            // exception, a finally's or fault's handler with an empty one.
            m_Entries.push_back({tryOffset, 0});
            m_Entries.push_back({handlerOffset, flags == 0 || flags == 1 ? 1 : 0});
            if (flags == 1)
                m_Entries.push_back({token, 1});
        }
        return true;
    }

    // No instruction starts and no depths yet for a method's code, no clauses.
    void StartCode(uint64_t size)
    {
        if (m_Depth.size() < size + 1)
            m_Depth.resize(size + 1), m_Starts.resize(size + 1);
        memset(m_Depth.data(), 0xFF, (size + 1) * sizeof m_Depth[0]);
        memset(m_Starts.data(), 0, size + 1);
        m_Entries.clear();
    }

    // A method body: a tiny or fat header, the code, and for a fat one its extra data sections.
    bool CheckMethodBody(uint64_t address, uint32_t method)
    {
        if (address == 0) // abstract, runtime-provided or extern
            return true;
        uint64_t at = 0, available = 0;
        if (!MapAddress(address, 1, &at, &available))
            return false;
        uint32_t first = U8(at);
        if ((first & 3) == 2)
        {
            StartCode(first >> 2);
            return 1 + uint64_t(first >> 2) <= available && CheckCode(at + 1, first >> 2, method);
        }
        if ((first & 3) != 3 || available < 12)
            return false;
        uint32_t flags = U16(at);
        if ((flags >> 12) != 3)
            return false;
        uint64_t codeSize = U32(at + 4);
        uint32_t locals = U32(at + 8);
        if (locals != 0 && ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 || (locals & 0xFFFFFF) > m_Rows[kStandAloneSig]))
            return false;
        if (locals != 0)
        {
            // The locals' signature, not another stand-alone one.
            uint64_t row = m_TableStart[kStandAloneSig] + ((locals & 0xFFFFFF) - 1) * m_RowSize[kStandAloneSig];
            uint64_t blob = m_BlobSize == 2 ? U16(row) : U32(row);
            if (blob == 0 || !CheckBlob(blob) || BlobBytes(blob).at >= BlobBytes(blob).end || U8(BlobBytes(blob).at) != 0x07)
                return false;
        }
        if (codeSize > available - 12)
            return false;
        StartCode(codeSize);
        uint64_t used = 12 + codeSize;
        bool more = (flags & 0x8) != 0;
        while (more)
        {
            used = (used + 3) & ~uint64_t(3);
            if (used + 4 > available)
                return false;
            uint32_t kind = U8(at + used);
            uint64_t sectionSize = kind & 0x40 ? (U32(at + used) >> 8) : U8(at + used + 1);
            if (sectionSize < 4 || sectionSize > available - used)
                return false;
            if ((kind & 1) != 0 && !CheckClauses(at + used + 4, sectionSize - 4, (kind & 0x40) != 0, codeSize))
                return false;
            used += sectionSize;
            more = (kind & 0x80) != 0;
        }
        return CheckCode(at + 12, codeSize, method);
    }

    // [SECTION] Checks across tables
    // The type of each ldobj and stobj a value type: a definition that derives from System.ValueType or
    // System.Enum, a reference the signatures use as a value type and never as a class, or a reference to
    // a primitive type (which signatures write by its element type). The runtime's compiler aborts on a
    // class there.
    bool CheckValueTypeOperands()
    {
        for (auto const& operand : m_ValueTypeOperands)
        {
            uint32_t const row = operand.second & 0xFFFFFF;
            bool valueType = false;
            if ((operand.second >> 24) == kTypeDef)
            {
                uint64_t const base = Cell(kTypeDef, row, 4);
                valueType = IsSystemType((base & 3) == 0 ? kTypeDef : (base & 3) == 1 ? kTypeRef : kNoTable, base >> 2,
                                         {"ValueType", "Enum"});
            }
            else
                valueType = m_TypeRefKinds[row] == kValueType ||
                            (m_TypeRefKinds[row] == 0 && IsSystemType(kTypeRef, row,
                                                                      {"Boolean", "Char", "SByte", "Byte", "Int16", "UInt16", "Int32",
                                                                       "UInt32", "Int64", "UInt64", "Single", "Double", "IntPtr",
                                                                       "UIntPtr"}));
            if (!valueType)
                return Fail(Format("the body of method %u is damaged", operand.first));
        }
        return true;
    }

    // Whether a type definition's or reference's row names a type of the System namespace of these names.
    bool IsSystemType(int table, uint64_t row, std::initializer_list<char const*> names) const
    {
        if (table == kNoTable || row < 1 || row > m_Rows[table])
            return false;
        auto named = [&](uint64_t index, char const* text) {
            size_t const length = strlen(text) + 1;
            return index < m_Strings.size && m_Strings.size - index >= length &&
                   memcmp(m_Bytes + m_Strings.offset + index, text, length) == 0;
        };
        if (!named(Cell(table, row, 3), "System"))
            return false;
        uint64_t const name = Cell(table, row, 2);
        for (char const* text : names)
            if (named(name, text))
                return true;
        return false;
    }

    // A type of explicit layout gives each of its instance fields an offset, none of them negative.
    bool CheckExplicitLayouts()
    {
        std::vector<bool> placed(m_Rows[kField] + 1, false);
        for (uint64_t row = 1; row <= m_Rows[kFieldLayout]; row++)
        {
            size_t offset = 0, width = 0;
            LocateCell(kFieldLayout, row, 1, &offset, &width);
            if (U32(offset) >= 0x80000000u)
                return Fail(Format("row %llu of the FieldLayout table has a negative offset", static_cast<unsigned long long>(row)));
            LocateCell(kFieldLayout, row, 2, &offset, &width);
            placed[width == 2 ? U16(offset) : U32(offset)] = true;
        }
        for (uint64_t type = 1; type <= m_Rows[kTypeDef]; type++)
        {
            size_t offset = 0, width = 0;
            LocateCell(kTypeDef, type, 1, &offset, &width);
            if ((U32(offset) & 0x18) != 0x10)
                continue;
            // Its fields: from its list's start to the next type's (or the table's end).
            LocateCell(kTypeDef, type, 5, &offset, &width);
            uint64_t first = width == 2 ? U16(offset) : U32(offset), end = m_Rows[kField] + 1;
            if (type < m_Rows[kTypeDef] && LocateCell(kTypeDef, type + 1, 5, &offset, &width))
                end = width == 2 ? U16(offset) : U32(offset);
            for (uint64_t field = first; field < end; field++)
            {
                LocateCell(kField, field, 1, &offset, &width);
                if ((U16(offset) & 0x10) == 0 && !placed[field])
                    return Fail(Format("field %llu of a type of explicit layout has no offset", static_cast<unsigned long long>(field)));
            }
        }
        return true;
    }

    bool CheckEntryPoint()
    {
        // None, or a native entry point (an address, not a token).
        if (m_EntryPoint == 0 || (m_Flags & 0x10) != 0)
            return true;
        uint32_t table = m_EntryPoint >> 24, row = m_EntryPoint & 0xFFFFFF;
        if ((table == kMethodDef && row >= 1 && row <= m_Rows[kMethodDef]) || (table == kFile && row >= 1 && row <= m_Rows[kFile]))
            return true;
        return Fail("the entry point is not a method of the image");
    }

    unsigned char const* m_Bytes;
    size_t m_Size;
    std::string m_Problem;
    std::vector<Section> m_Sections;
    uint64_t m_Metadata = 0, m_MetadataSize = 0;
    uint32_t m_EntryPoint = 0, m_Flags = 0;
    Heap m_Tables, m_Strings, m_Blob, m_Guid, m_UserStrings;
    uint64_t m_Rows[kTableCount] = {};
    uint64_t m_TableStart[kTableCount] = {};
    uint64_t m_RowSize[kTableCount] = {};
    unsigned char m_ColumnSize[kTableCount][kMaxColumns] = {}, m_ColumnOffset[kTableCount][kMaxColumns] = {};
    uint64_t m_CodedRows[kCodedCount][kMaxCodedTags] = {};
    uint64_t m_StringSize = 2, m_GuidSize = 2, m_BlobSize = 2;
    // Each type reference's kinds as the signatures and the types' bases use it (kValueType, kClass).
    mutable std::vector<uint8_t> m_TypeRefKinds;
    // Of the method being checked: its instructions' starts (and its end), its branches' targets.
    std::vector<uint8_t> m_Starts;
    std::vector<uint64_t> m_Targets;
    // The stack's depth before each instruction (-1 not yet known), and where the clauses set it.
    std::vector<int64_t> m_Depth;
    std::vector<std::pair<uint64_t, int64_t>> m_Entries;
    // Each call's signature shape by the method's, member's or stand-alone signature's row (0 not yet read).
    std::vector<uint32_t> m_MethodShapes, m_MemberShapes, m_SignatureShapes;
    // Each ldobj's and stobj's method and type token, but a TypeSpec token's.
    std::vector<std::pair<uint32_t, uint32_t>> m_ValueTypeOperands;
};
} // namespace AssemblyImageLayout

// [SECTION] Entry points

bool CheckAssemblyImage(unsigned char const* bytes, size_t size, std::string* problem)
{
    return AssemblyImageLayout::ImageChecker(bytes, size).Check(problem);
}

bool IsFieldSignature(unsigned char first)
{
    return first == AssemblyImageLayout::kFieldSignatureStart;
}

uint32_t MemberRefParentTypeToken(uint32_t codedParent)
{
    using namespace AssemblyImageLayout;
    CodedIndex const& coded = kCoded[kMemberRefParent - kTypeDefOrRef];
    uint32_t const tag = codedParent & ((1u << coded.tagBits) - 1);
    int const table = tag < static_cast<uint32_t>(coded.count) ? coded.tables[tag] : kNoTable;
    if (table != kTypeDef && table != kTypeRef && table != kTypeSpec)
        return 0;
    return static_cast<uint32_t>(table) << 24 | codedParent >> coded.tagBits;
}

// [SECTION] Places in an image, for the tests

bool LocateAssemblyTableCell(unsigned char const* bytes, size_t size, int table, size_t row, int column, size_t* offset, size_t* width)
{
    AssemblyImageLayout::ImageChecker checker(bytes, size);
    std::string problem;
    return checker.Check(&problem) && checker.LocateCell(table, row, column, offset, width);
}

bool LocateAssemblyMethodCode(unsigned char const* bytes, size_t size, size_t method, size_t* offset, size_t* codeSize)
{
    AssemblyImageLayout::ImageChecker checker(bytes, size);
    std::string problem;
    return checker.Check(&problem) && checker.LocateCode(method, offset, codeSize);
}
