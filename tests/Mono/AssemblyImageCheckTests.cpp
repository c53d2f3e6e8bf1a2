// The structural check of assembly images: every assembly the build makes passes; damage to the headers,
// the metadata root, the stream bounds, the row counts and the rows' indices is refused with what is
// wrong; and flipped bits anywhere in the metadata never make the check read outside the image.

#include "Runtime/Mono/AssemblyImageCheck.h"
#include "Runtime/Mono/AssemblyImageLocateForTests.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::vector<unsigned char> ReadImage(std::string const& name)
{
    std::ifstream in(name[0] == '/' ? name : AppendPathName(KRELO_MONO_TEST_DATA, name), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    return std::vector<unsigned char>(text.begin(), text.end());
}

bool Check(std::vector<unsigned char> const& image, std::string* problem)
{
    return CheckAssemblyImage(image.data(), image.size(), problem);
}

uint32_t U32(std::vector<unsigned char> const& image, size_t at)
{
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) | (uint32_t(image[at + 3]) << 24);
}

void PutU32(std::vector<unsigned char>& image, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        image[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

size_t Find(std::vector<unsigned char> const& image, std::string const& what)
{
    auto found = std::search(image.begin(), image.end(), what.begin(), what.end());
    return found == image.end() ? 0 : static_cast<size_t>(found - image.begin());
}

// Where the metadata root and the tables stream lie in the file.
struct Layout
{
    size_t root = 0, tables = 0, tablesSize = 0, tablesHeader = 0;
};

Layout LayoutOf(std::vector<unsigned char> const& image)
{
    Layout layout;
    layout.root = Find(image, "BSJB");
    size_t name = Find(image, std::string("#~\0\0", 4));
    if (layout.root == 0 || name < layout.root + 8)
        return layout;
    layout.tablesHeader = name - 8;
    layout.tables = layout.root + U32(image, name - 8);
    layout.tablesSize = U32(image, name - 4);
    return layout;
}

TEST(AssemblyImageCheck, TheBuildsAssembliesPass)
{
    for (char const* name : {kEngineAssemblyFileName, "KreloScript.Lang.dll", "TestScripts.dll", "KreloDomainLoad.exe"})
    {
        std::vector<unsigned char> image = ReadImage(name);
        ASSERT_FALSE(image.empty()) << name;
        std::string problem;
        EXPECT_TRUE(Check(image, &problem)) << name << ": " << problem;
    }
}

TEST(AssemblyImageCheck, DamagedImagesAreRefusedWithWhatIsWrong)
{
    std::vector<unsigned char> const good = ReadImage(kEngineAssemblyFileName);
    ASSERT_FALSE(good.empty());
    Layout const layout = LayoutOf(good);
    ASSERT_NE(0u, layout.tables);
    struct Case
    {
        char const* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        char const* problem;
    };
    Case const cases[] = {
        {"empty", [](std::vector<unsigned char>& image) { image.clear(); }, "no DOS header"},
        {"not an image", [](std::vector<unsigned char>& image) { image[1] = 'X'; }, "no DOS header"},
        {"PE header past the end", [](std::vector<unsigned char>& image) { PutU32(image, 0x3C, 0x7FFFFFF0); }, "no PE signature"},
        {"cut in half", [](std::vector<unsigned char>& image) { image.resize(image.size() / 2); }, "outside"},
        {"metadata signature", [&](std::vector<unsigned char>& image) { image[layout.root + 3] ^= 0x10; }, "no metadata signature"},
        {"tables stream past the metadata",
         [&](std::vector<unsigned char>& image) { PutU32(image, layout.tablesHeader + 4, 0x00FFFFFF); },
         "the stream #~ is outside the metadata"},
        {"unknown table", [&](std::vector<unsigned char>& image) { image[layout.tables + 13] |= 0x40; }, "unknown tables"},
        {"two modules", [&](std::vector<unsigned char>& image) { PutU32(image, layout.tables + 24, 2); }, "module"},
        {"too many type references",
         [&](std::vector<unsigned char>& image) { PutU32(image, layout.tables + 28, 0x00FFFFFF); }, "TypeRef table"},
        {"the module's name past the string heap",
         [&](std::vector<unsigned char>& image) {
             // The module row follows the row counts: generation, then the name index.
             size_t counts = 0;
             for (int bit = 0; bit < 64; bit++)
                 counts += (image[layout.tables + 8 + bit / 8] >> (bit % 8)) & 1;
             size_t name = layout.tables + 24 + 4 * counts + 2;
             image[name] = 0xFF;
             image[name + 1] = 0xFF;
             if (image[layout.tables + 6] & 1)
                 image[name + 2] = image[name + 3] = 0xFF;
         },
         "row 1 of the Module table"},
    };
    for (Case const& c : cases)
    {
        std::vector<unsigned char> image = good;
        c.damage(image);
        std::string problem;
        EXPECT_FALSE(Check(image, &problem)) << c.what;
        EXPECT_NE(std::string::npos, problem.find(c.problem)) << c.what << ": " << problem;
    }
}

// A table's cell by its number, row and column (from 1) in a sound image, as an integer of its width.
struct Cell
{
    size_t offset = 0, width = 0;
};

Cell CellOf(std::vector<unsigned char> const& image, int table, size_t row, int column)
{
    Cell cell;
    EXPECT_TRUE(LocateAssemblyTableCell(image.data(), image.size(), table, row, column, &cell.offset, &cell.width))
        << "table " << table << " row " << row << " column " << column;
    return cell;
}

uint32_t Get(std::vector<unsigned char> const& image, Cell cell)
{
    uint32_t value = 0;
    for (size_t i = 0; i < cell.width; i++)
        value |= uint32_t(image[cell.offset + i]) << (8 * i);
    return value;
}

void Put(std::vector<unsigned char>& image, Cell cell, uint32_t value)
{
    for (size_t i = 0; i < cell.width; i++)
        image[cell.offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A string of the image's string heap by its index, placed by the module's name (name, a file name).
std::string StringAt(std::vector<unsigned char> const& image, std::string const& moduleName, uint32_t index)
{
    size_t const heap = Find(image, std::string(moduleName.c_str(), moduleName.size() + 1)) - Get(image, CellOf(image, 0x00, 1, 2));
    return std::string(reinterpret_cast<char const*>(image.data() + heap + index));
}

// The first method whose code begins "ldarg.0; call TOKEN" (a constructor calling its base's), and where
// its token lies.
size_t FirstBaseConstructorCall(std::vector<unsigned char> const& image, size_t* method)
{
    for (size_t row = 1; row < 100000; row++)
    {
        size_t code = 0, size = 0;
        if (!LocateAssemblyMethodCode(image.data(), image.size(), row, &code, &size))
            break;
        if (size >= 7 && image[code] == 0x02 && image[code + 1] == 0x28)
            return *method = row, code + 2;
    }
    return 0;
}

// Damage each a byte flip of the build's assemblies that the runtime met with an assertion or a crash
// (a null index it reads row index - 1 of, a signature of the wrong kind, an explicit layout's field
// without its offset, a call's token past its table or into another table, an object made by a method
// that is not a constructor, an attribute's type that is not one, a member of a method that is no vararg
// call site, a virtual call of a static method, an ldobj or stobj of a class, a branch into an
// instruction, an instruction that takes from an empty stack): refused with the place.
TEST(AssemblyImageCheck, DamageTheRuntimeAbortsOnIsRefused)
{
    std::vector<unsigned char> const good = ReadImage(kEngineAssemblyFileName);
    ASSERT_FALSE(good.empty());
    int const kTypeRef = 0x01, kTypeDef = 0x02;
    int const kField = 0x04, kMethodDef = 0x06, kInterfaceImpl = 0x09, kMemberRef = 0x0A, kPropertyMap = 0x15,
              kMethodSemantics = 0x18, kNestedClass = 0x29, kFieldLayout = 0x10, kCustomAttribute = 0x0C;
    size_t method = 0;
    size_t const call = FirstBaseConstructorCall(good, &method);
    ASSERT_NE(0u, call);
    std::string const body = "the body of method " + std::to_string(method) + " is damaged";
    // A method that is not a constructor.
    uint32_t plain = 1;
    while (StringAt(good, kEngineAssemblyFileName, Get(good, CellOf(good, kMethodDef, plain, 4))).find("ctor") != std::string::npos)
        plain++;
    // A static method.
    uint32_t unbound = 1;
    while ((Get(good, CellOf(good, kMethodDef, unbound, 3)) & 0x10) == 0)
        unbound++;
    // A type reference by its name, and a type defined here that derives from System.Object (a class).
    auto reference = [&](std::string const& name) {
        uint32_t row = 1;
        while (StringAt(good, kEngineAssemblyFileName, Get(good, CellOf(good, kTypeRef, row, 2))) != name)
            row++;
        return 0x01000000u | row;
    };
    uint32_t const object = reference("Object");
    uint32_t type = 2;
    while (Get(good, CellOf(good, kTypeDef, type, 4)) != ((object & 0xFFFFFF) << 2 | 1))
        type++;
    // An instruction of a type operand in place of the base constructor's call.
    auto typed = [&](uint8_t op, uint32_t token) {
        return [call, op, token](std::vector<unsigned char>& image) {
            image[call - 1] = op;
            PutU32(image, call, token);
        };
    };
    struct Case
    {
        char const* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        std::string problem;
    };
    auto null = [&](int table, int column) {
        return [&good, table, column](std::vector<unsigned char>& image) { Put(image, CellOf(good, table, 1, column), 0); };
    };
    Case const cases[] = {
        {"a null nested class", null(kNestedClass, 1), "row 1 of the NestedClass table has a bad value in column 1"},
        {"a null enclosing class", null(kNestedClass, 2), "row 1 of the NestedClass table has a bad value in column 2"},
        {"a null implementing class", null(kInterfaceImpl, 1), "row 1 of the InterfaceImpl table has a bad value in column 1"},
        {"a null interface", null(kInterfaceImpl, 2), "row 1 of the InterfaceImpl table has a bad value in column 2"},
        {"a null member's class", null(kMemberRef, 1), "row 1 of the MemberRef table has a bad value in column 1"},
        {"a null property map's class", null(kPropertyMap, 1), "row 1 of the PropertyMap table has a bad value in column 1"},
        {"a null semantics' method", null(kMethodSemantics, 2), "row 1 of the MethodSemantics table has a bad value in column 2"},
        {"a null semantics' property", null(kMethodSemantics, 3), "row 1 of the MethodSemantics table has a bad value in column 3"},
        {"a field with a method's signature",
         [&](std::vector<unsigned char>& image) { Put(image, CellOf(good, kField, 1, 3), Get(good, CellOf(good, kMethodDef, 1, 5))); },
         "row 1 of the Field table has a bad value in column 3"},
        {"a method with a field's signature",
         [&](std::vector<unsigned char>& image) { Put(image, CellOf(good, kMethodDef, 1, 5), Get(good, CellOf(good, kField, 1, 3))); },
         "row 1 of the MethodDef table has a bad value in column 5"},
        {"an explicit field's offset negative",
         [&](std::vector<unsigned char>& image) { Put(image, CellOf(good, kFieldLayout, 1, 1), 0x80000000u); },
         "row 1 of the FieldLayout table has a negative offset"},
        {"an explicit field without its offset",
         [&](std::vector<unsigned char>& image) { Put(image, CellOf(good, kFieldLayout, 1, 2), Get(good, CellOf(good, kFieldLayout, 2, 2))); },
         "field " + std::to_string(Get(good, CellOf(good, kFieldLayout, 1, 2))) + " of a type of explicit layout has no offset"},
        {"a call's token past its table", [&](std::vector<unsigned char>& image) { image[call] = image[call + 1] = 0xFF; }, body},
        {"a call's token in another table",
         [&](std::vector<unsigned char>& image) { image[call + 3] = image[call + 3] == 0x0A ? 0x06 : 0x0A; }, body},
        {"a call's token in the string heap", [&](std::vector<unsigned char>& image) { image[call + 3] = 0x70; }, body},
        {"an unknown opcode", [&](std::vector<unsigned char>& image) { image[call - 1] = 0xEE; }, body},
        {"an object made by a method that is not a constructor",
         [&](std::vector<unsigned char>& image) {
             image[call - 1] = 0x73;
             PutU32(image, call, 0x06000000u | plain);
         },
         body},
        {"a custom attribute whose type is not a constructor",
         [&](std::vector<unsigned char>& image) { Put(image, CellOf(good, kCustomAttribute, 1, 2), plain << 3 | 2); },
         "the type of custom attribute 1 is not a constructor"},
        {"a method's member that is no vararg call site",
         [&](std::vector<unsigned char>& image) { Put(image, CellOf(good, kMemberRef, 1, 1), 1 << 3 | 3); },
         "member reference 1 of a method is not a vararg call site's"},
        {"a virtual call of a static method", typed(0x6F, 0x06000000u | unbound), body},
        {"an ldobj of a class the signatures name", typed(0x71, reference("Type")), body},
        {"a stobj of a type's base class", typed(0x81, object), body},
        {"an ldobj of a reference no signature names as a value type", typed(0x71, reference("Math")), body},
        {"a stobj of a class defined here", typed(0x81, 0x02000000u | type), body},
        {"a branch into its own operand",
         [&](std::vector<unsigned char>& image) {
             // br -3 in place of "ldarg.0; call": its target is the operand's second byte; the token's
             // last byte (a one-byte opcode, ldloc.0 or stloc.0) follows.
             image[call - 2] = 0x38;
             PutU32(image, call - 1, uint32_t(-3));
         },
         body},
        {"a pop of the empty stack", [&](std::vector<unsigned char>& image) { image[call - 2] = 0x26; }, body},
        {"a call after a return taking from the empty stack",
         [&](std::vector<unsigned char>& image) { image[call - 2] = 0x2A; }, body},
    };
    for (Case const& c : cases)
    {
        std::vector<unsigned char> image = good;
        c.damage(image);
        std::string problem;
        EXPECT_FALSE(Check(image, &problem)) << c.what;
        EXPECT_EQ(c.problem, problem) << c.what;
    }
}

// The base library the runtime loads passes as the build's own assemblies do; a field of its data moved
// to a field without data (the runtime read the data as the field's) is refused.
TEST(AssemblyImageCheck, TheBaseLibraryPasses)
{
    std::vector<unsigned char> image = ReadImage(KRELO_MONO_CORLIB);
    ASSERT_FALSE(image.empty()) << KRELO_MONO_CORLIB;
    std::string problem;
    EXPECT_TRUE(Check(image, &problem)) << problem;

    // Its first field with data moved to a field that has none.
    int const kField = 0x04, kFieldRVA = 0x1D;
    uint32_t plain = 1;
    while (Get(image, CellOf(image, kField, plain, 1)) & 0x100)
        plain++;
    Put(image, CellOf(image, kFieldRVA, 1, 2), plain);
    EXPECT_FALSE(Check(image, &problem));
    EXPECT_EQ("the field of field RVA row 1 has no data", problem);
}

// Random bit flips in the metadata, as a disk or a download damages a file: the check reads only inside
// the image (the sanitizer build would stop on anything else) and refuses most of them.
TEST(AssemblyImageCheck, FlippedBitsInTheMetadataAreCheckedInsideTheImage)
{
    std::vector<unsigned char> const good = ReadImage(kEngineAssemblyFileName);
    Layout const layout = LayoutOf(good);
    ASSERT_NE(0u, layout.tables);
    std::mt19937 random(15);
    int const rounds = 300;
    int refused = 0;
    for (int round = 0; round < rounds; round++)
    {
        std::vector<unsigned char> image = good;
        for (int flip = 0; flip < 16; flip++)
        {
            size_t at = layout.tables + random() % layout.tablesSize;
            image[at] ^= static_cast<unsigned char>(1u << (random() % 8));
        }
        std::string problem;
        refused += !Check(image, &problem);
    }
    EXPECT_GT(refused, rounds / 2);
}
} // namespace
