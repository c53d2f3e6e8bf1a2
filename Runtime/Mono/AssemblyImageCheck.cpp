// The image layout checked here is the common language infrastructure's file format: a PE file whose
// CLI header points at a metadata root with named streams; the "#~" stream holds up to 45 tables whose
// rows are fixed-size records of constants, heap indices (2 or 4 bytes by the heap-size flags), table
// indices and coded indices (2 or 4 bytes by the row counts of the tables they can point at).

#include "Runtime/Mono/AssemblyImageCheck.h"

#include "Runtime/Utilities/Word.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace AssemblyImageLayout
{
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

struct CodedIndex
{
    int tagBits;
    int tables[22]; // kNoTable for a tag that is not used; the list ends at the first zero past count
    int count;
};

CodedIndex const kCoded[] = {
    {2, {kTypeDef, kTypeRef, kTypeSpec}, 3},
    {2, {kField, kParam, kProperty}, 3},
    {5,
     {kMethodDef, kField, kTypeRef, kTypeDef, kParam, kInterfaceImpl, kMemberRef, kModule, kDeclSecurity, kProperty, kEvent,
      kStandAloneSig, kModuleRef, kTypeSpec, kAssembly, kAssemblyRef, kFile, kExportedType, kManifestResource,
      kGenericParam, kGenericParamConstraint, kMethodSpec},
     22},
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

// A column and, for table and list indices, the table it points into.
struct ColumnSpec
{
    Column kind;
    int table;
};

#define C(kind) {kind, kNoTable}
#define T(table) {kIndex, table}
#define L(table) {kList, table}
ColumnSpec const kSchema[kTableCount][10] = {
    /* Module */ {C(kU16), C(kString), C(kGuid), C(kGuid), C(kGuid)},
    /* TypeRef */ {C(kResolutionScope), C(kString), C(kString)},
    /* TypeDef */ {C(kU32), C(kString), C(kString), C(kTypeDefOrRef), L(kField), L(kMethodDef)},
    /* FieldPtr */ {T(kField)},
    /* Field */ {C(kU16), C(kString), C(kBlob)},
    /* MethodPtr */ {T(kMethodDef)},
    /* MethodDef */ {C(kU32), C(kU16), C(kU16), C(kString), C(kBlob), L(kParam)},
    /* ParamPtr */ {T(kParam)},
    /* Param */ {C(kU16), C(kU16), C(kString)},
    /* InterfaceImpl */ {T(kTypeDef), C(kTypeDefOrRef)},
    /* MemberRef */ {C(kMemberRefParent), C(kString), C(kBlob)},
    /* Constant */ {C(kU8), C(kU8), C(kHasConstant), C(kBlob)},
    /* CustomAttribute */ {C(kHasCustomAttribute), C(kCustomAttributeType), C(kBlob)},
    /* FieldMarshal */ {C(kHasFieldMarshal), C(kBlob)},
    /* DeclSecurity */ {C(kU16), C(kHasDeclSecurity), C(kBlob)},
    /* ClassLayout */ {C(kU16), C(kU32), T(kTypeDef)},
    /* FieldLayout */ {C(kU32), T(kField)},
    /* StandAloneSig */ {C(kBlob)},
    /* EventMap */ {T(kTypeDef), L(kEvent)},
    /* EventPtr */ {T(kEvent)},
    /* Event */ {C(kU16), C(kString), C(kTypeDefOrRef)},
    /* PropertyMap */ {T(kTypeDef), L(kProperty)},
    /* PropertyPtr */ {T(kProperty)},
    /* Property */ {C(kU16), C(kString), C(kBlob)},
    /* MethodSemantics */ {C(kU16), T(kMethodDef), C(kHasSemantics)},
    /* MethodImpl */ {T(kTypeDef), C(kMethodDefOrRef), C(kMethodDefOrRef)},
    /* ModuleRef */ {C(kString)},
    /* TypeSpec */ {C(kBlob)},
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
    /* ManifestResource */ {C(kU32), C(kU32), C(kString), C(kImplementation)},
    /* NestedClass */ {T(kTypeDef), T(kTypeDef)},
    /* GenericParam */ {C(kU16), C(kU16), C(kTypeOrMethodDef), C(kString)},
    /* MethodSpec */ {C(kMethodDefOrRef), C(kBlob)},
    /* GenericParamConstraint */ {T(kGenericParam), C(kTypeDefOrRef)},
};
#undef C
#undef T
#undef L

char const* const kTableNames[kTableCount] = {
    "Module", "TypeRef", "TypeDef", "FieldPtr", "Field", "MethodPtr", "MethodDef", "ParamPtr", "Param", "InterfaceImpl",
    "MemberRef", "Constant", "CustomAttribute", "FieldMarshal", "DeclSecurity", "ClassLayout", "FieldLayout",
    "StandAloneSig", "EventMap", "EventPtr", "Event", "PropertyMap", "PropertyPtr", "Property", "MethodSemantics",
    "MethodImpl", "ModuleRef", "TypeSpec", "ImplMap", "FieldRVA", "ENCLog", "ENCMap", "Assembly", "AssemblyProcessor",
    "AssemblyOS", "AssemblyRef", "AssemblyRefProcessor", "AssemblyRefOS", "File", "ExportedType", "ManifestResource",
    "NestedClass", "GenericParam", "MethodSpec", "GenericParamConstraint"};

// Row ids are 24 bits wide in tokens.
uint64_t const kMaximumRows = 0xFFFFFF;

class ImageChecker
{
public:
    ImageChecker(unsigned char const* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}

    bool Check(std::string* problem)
    {
        bool sound = CheckHeaders() && CheckMetadataRoot() && CheckTableLayout() && CheckRows() && CheckEntryPoint();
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

    bool CheckRows()
    {
        for (int t = 0; t < kTableCount; t++)
        {
            uint64_t lastList[10] = {};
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
                if (t == kMethodDef && !CheckMethodBody(U32(m_TableStart[t] + row * m_RowSize[t])))
                    return Fail(Format("the body of method %llu is damaged", static_cast<unsigned long long>(row + 1)));
                uint64_t offset = 0;
                if (t == kFieldRVA && !MapAddress(U32(m_TableStart[t] + row * m_RowSize[t]), 1, &offset))
                    return Fail(Format("the data of field RVA row %llu is outside the sections", static_cast<unsigned long long>(row + 1)));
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
        case kBlob: return CheckBlob(value);
        case kIndex: return value <= m_Rows[column.table];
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
            return tag < uint64_t(coded.count) && row <= m_CodedRows[k][tag];
        }
        }
    }

    // A method body: a tiny or fat header, the code, and for a fat one its extra data sections.
    bool CheckMethodBody(uint64_t address) const
    {
        if (address == 0) // abstract, runtime-provided or extern
            return true;
        uint64_t at = 0, available = 0;
        if (!MapAddress(address, 1, &at, &available))
            return false;
        uint32_t first = U8(at);
        if ((first & 3) == 2)
            return 1 + uint64_t(first >> 2) <= available;
        if ((first & 3) != 3 || available < 12)
            return false;
        uint32_t flags = U16(at);
        if ((flags >> 12) != 3)
            return false;
        uint64_t codeSize = U32(at + 4);
        uint32_t locals = U32(at + 8);
        if (locals != 0 && ((locals >> 24) != kStandAloneSig || (locals & 0xFFFFFF) == 0 || (locals & 0xFFFFFF) > m_Rows[kStandAloneSig]))
            return false;
        if (codeSize > available - 12)
            return false;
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
            used += sectionSize;
            more = (kind & 0x80) != 0;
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
    unsigned char m_ColumnSize[kTableCount][10] = {};
    uint64_t m_CodedRows[kCodedCount][22] = {};
    uint64_t m_StringSize = 2, m_GuidSize = 2, m_BlobSize = 2;
};
} // namespace AssemblyImageLayout

bool CheckAssemblyImage(unsigned char const* bytes, size_t size, std::string* problem)
{
    return AssemblyImageLayout::ImageChecker(bytes, size).Check(problem);
}
