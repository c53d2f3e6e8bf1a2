// The check of ahead-of-time images against their records: every image the build makes passes against
// the build's record (size and digests) and against the bundle tool's (size, digest and checksums); a cut
// or lengthened image, and one byte flipped anywhere (headers, linking tables, code, the runtime's
// tables, data), is refused against either, and so is a sound image beside an assembly of other bytes; a
// record in neither writer's layout is refused as damaged, never read past.

#include "Runtime/Mono/AheadOfTimeImageCheck.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <elf.h>
#include <sys/stat.h>

// A namespace of its own: the test files of a folder are compiled together.
namespace aot_image_check
{
char const* const kImages[] = {"mscorlib.dll.so", "KreloEngine.dll.so", "KreloGame.dll.so", "KreloScript.Lang.dll.so",
                               "KreloDomainLoad.exe.so"};
std::string const kDiffers = "its size or contents differ from what the build wrote";

std::string ReadText(std::string const& path)
{
    std::vector<UInt8> const bytes = kdata::ReadBinaryFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteText(std::string const& path, std::string const& text)
{
    kdata::WriteBinaryFile(path, std::vector<UInt8>(text.begin(), text.end()));
}

std::string Managed(std::string const& name)
{
    return std::string(KRELO_MANAGED_DIR) + "/" + name;
}

// The bytes of the assembly an image of the build's was compiled from.
std::string AssemblyOf(std::string const& image)
{
    return ReadText(Managed(image.substr(0, image.size() - 3)));
}

// The check's verdict on the bytes written as an image beside the record: empty when sound.
std::string Verdict(TempFolder const& folder, std::string const& image, std::string const& record,
                    std::string const& assembly = std::string())
{
    WriteText(folder.File("image.so"), image);
    WriteText(folder.File("image.so") + kAheadOfTimeDigestSuffix, record);
    std::string problem;
    return CheckAheadOfTimeImage(folder.File("image.so"), assembly, &problem) ? std::string() : problem;
}

template <class Header> Header At(std::string const& bytes, size_t offset)
{
    Header header;
    std::memcpy(&header, bytes.data() + offset, sizeof header);
    return header;
}

// The file offset of the first section of the type (with the flag, when given).
size_t SectionOffset(std::string const& image, UInt32 type, UInt64 flag = 0)
{
    Elf64_Ehdr const elf = At<Elf64_Ehdr>(image, 0);
    for (size_t i = 0; i < elf.e_shnum; i++)
    {
        Elf64_Shdr const section = At<Elf64_Shdr>(image, elf.e_shoff + i * sizeof(Elf64_Shdr));
        if (section.sh_type == type && (section.sh_flags & flag) == flag && section.sh_size > 0)
            return section.sh_offset + section.sh_size / 2;
    }
    ADD_FAILURE() << "no section of type " << type;
    return 0;
}

std::string Flipped(std::string bytes, size_t offset)
{
    bytes[offset] ^= static_cast<char>(0xFF);
    return bytes;
}

TEST(AheadOfTimeImageCheck, EveryBuiltImagePassesAgainstTheBuildsRecordAndTheBundleToolsRecord)
{
    TempFolder folder;
    for (char const* name : kImages)
    {
        SCOPED_TRACE(name);
        std::string const image = ReadText(Managed(name)), built = ReadText(Managed(name) + kAheadOfTimeDigestSuffix);
        std::string const assembly = AssemblyOf(name);
        ASSERT_GT(image.size(), 4096u);
        std::string const record = AheadOfTimeImageRecord(image, assembly);
        // The bundle tool's record: the build's size and digest, then the two checksums in place of the
        // assembly's digest
        size_t const imagePart = built.find(' ', built.find(' ') + 1);
        EXPECT_EQ(built.substr(0, imagePart), record.substr(0, imagePart));
        EXPECT_EQ(built.size() - 64 + 8 + 9, record.size()) << record;
        EXPECT_TRUE(RecordsAgreeOnWholeImage(record, built));
        EXPECT_EQ("", Verdict(folder, image, record, assembly));
        EXPECT_EQ("", Verdict(folder, image, built, assembly));
        // A sound image beside an assembly of other bytes
        EXPECT_EQ(kAheadOfTimeAssemblyDiffers, Verdict(folder, image, record, assembly + '\0'));
        EXPECT_EQ(kAheadOfTimeAssemblyDiffers, Verdict(folder, image, built, Flipped(assembly, assembly.size() / 2)));
    }
}

TEST(AheadOfTimeImageCheck, ACutLengthenedOrFlippedImageIsRefused)
{
    TempFolder folder;
    std::string const image = ReadText(Managed("KreloGame.dll.so")), assembly = AssemblyOf("KreloGame.dll.so");
    std::string const record = AheadOfTimeImageRecord(image, assembly),
                      built = ReadText(Managed("KreloGame.dll.so") + kAheadOfTimeDigestSuffix);
    Elf64_Ehdr const elf = At<Elf64_Ehdr>(image, 0);
    Elf64_Phdr const firstSegment = At<Elf64_Phdr>(image, elf.e_phoff);
    struct Damage
    {
        char const* what;
        std::string bytes;
    };
    Damage const damages[] = {
        {"cut in half", image.substr(0, image.size() / 2)},
        {"cut by a byte", image.substr(0, image.size() - 1)},
        {"cut to its header", image.substr(0, sizeof(Elf64_Ehdr))},
        {"emptied", std::string()},
        {"a byte longer", image + '\0'},
        {"the ELF magic", Flipped(image, 1)},
        {"the program headers' offset", Flipped(image, 0x20)},
        {"the program headers' count", Flipped(image, 0x38)},
        {"the section headers' offset", Flipped(image, 0x28)},
        {"the first segment's file size", Flipped(image, elf.e_phoff + offsetof(Elf64_Phdr, p_filesz))},
        {"the last program header", Flipped(image, elf.e_phoff + elf.e_phnum * sizeof(Elf64_Phdr) - 1)},
        {"a section header", Flipped(image, elf.e_shoff + 3 * sizeof(Elf64_Shdr) + 4)},
        {"the symbol hash", Flipped(image, SectionOffset(image, SHT_GNU_HASH))},
        {"the dynamic symbols", Flipped(image, SectionOffset(image, SHT_DYNSYM))},
        {"the dynamic symbols' names", Flipped(image, SectionOffset(image, SHT_STRTAB, SHF_ALLOC))},
        {"the relocations", Flipped(image, SectionOffset(image, SHT_RELA))},
        {"the dynamic array", Flipped(image, SectionOffset(image, SHT_DYNAMIC))},
        {"the code", Flipped(image, SectionOffset(image, SHT_PROGBITS, SHF_EXECINSTR))},
        {"the runtime's tables", Flipped(image, SectionOffset(image, SHT_PROGBITS, SHF_ALLOC | SHF_WRITE))},
        {"the last byte", Flipped(image, image.size() - 1)},
    };
    ASSERT_EQ(0u, firstSegment.p_offset);
    for (Damage const& damage : damages)
    {
        EXPECT_EQ(kDiffers, Verdict(folder, damage.bytes, record, assembly)) << damage.what;
        EXPECT_EQ(kDiffers, Verdict(folder, damage.bytes, built, assembly)) << damage.what << ", against the build's record";
    }
}

TEST(AheadOfTimeImageCheck, ARecordNotAsWrittenIsRefusedAsDamaged)
{
    TempFolder folder;
    std::string const image = ReadText(Managed("KreloScript.Lang.dll.so"));
    std::string const record = AheadOfTimeImageRecord(image, "assembly"), size = std::to_string(image.size());
    std::string const whole = record.substr(size.size() + 1, 64), checksum = record.substr(size.size() + 66, 8),
                      assemblyChecksum = record.substr(size.size() + 75, 8);
    std::string upper = whole;
    for (char& c : upper)
        c = char(std::toupper(c));
    std::string const records[] = {
        "",
        "\n",
        size + "\n",
        size + " " + whole + "\n",
        size + " " + whole + " " + checksum + "\n",
        size + " " + whole,
        size + " " + whole + " \n",
        size + "  " + whole + "\n",
        " " + whole + "\n",
        "-" + size + " " + whole + "\n",
        size + " " + whole.substr(1) + "\n",
        size + " " + upper + "\n",
        size + " " + whole + " " + checksum + " " + checksum + " " + checksum + "\n",
        size + " " + whole + " " + checksum + " " + whole + "\n",
        size + " " + whole + " " + whole + " " + checksum + "\n",
        size + " " + whole + " " + checksum.substr(2) + "\n",
        size + " " + whole + " " + checksum + "0\n",
        size + " " + whole + " " + whole + " " + whole + "\n",
        size + " " + whole + " " + whole.substr(1) + "\n",
        size + " " + whole + "\n\n",
        "99999999999999999999999 " + whole + "\n",
        std::string("1\0", 2) + " " + whole + "\n",
    };
    for (std::string const& text : records)
        EXPECT_EQ("its record " + folder.File("image.so") + kAheadOfTimeDigestSuffix + " is damaged", Verdict(folder, image, text))
            << "'" << text << "'";
    // Another image's record, another checksum, another digest
    EXPECT_EQ(kDiffers, Verdict(folder, image, AheadOfTimeImageRecord(image + "x", "assembly"), "assembly"));
    EXPECT_EQ(kDiffers, Verdict(folder, image, size + " " + whole + " " + std::string(8, '0') + " " + assemblyChecksum + "\n"));
    EXPECT_EQ(kDiffers, Verdict(folder, image, size + " " + std::string(64, 'a') + " " + whole + "\n"));
    EXPECT_FALSE(RecordsAgreeOnWholeImage(record, size + " " + std::string(64, 'a') + " " + whole + "\n"));
    EXPECT_FALSE(RecordsAgreeOnWholeImage(record, "x"));
}

TEST(AheadOfTimeImageCheck, AMissingRecordOrImageIsNamed)
{
    TempFolder folder;
    std::string problem;
    WriteText(folder.File("alone.so"), ReadText(Managed("KreloScript.Lang.dll.so")));
    EXPECT_FALSE(CheckAheadOfTimeImage(folder.File("alone.so"), "", &problem));
    EXPECT_EQ("its record " + folder.File("alone.so") + kAheadOfTimeDigestSuffix + " is missing", problem);
    WriteText(folder.File("gone.so") + kAheadOfTimeDigestSuffix, AheadOfTimeImageRecord("x", ""));
    EXPECT_FALSE(CheckAheadOfTimeImage(folder.File("gone.so"), "", &problem));
    EXPECT_EQ("it is missing", problem);
    // A FIFO image, or a folder or a FIFO record, is refused at once (neither is opened to wait)
    ASSERT_EQ(0, mkfifo(folder.File("fifo.so").c_str(), 0644));
    WriteText(folder.File("fifo.so") + kAheadOfTimeDigestSuffix, AheadOfTimeImageRecord("x", ""));
    EXPECT_FALSE(CheckAheadOfTimeImage(folder.File("fifo.so"), "", &problem));
    EXPECT_EQ("it is not a regular file", problem);
    WriteText(folder.File("kept.so"), "x");
    for (bool fifo : {false, true})
    {
        std::string const record = folder.File("kept.so") + kAheadOfTimeDigestSuffix;
        std::remove(record.c_str());
        ASSERT_EQ(0, fifo ? mkfifo(record.c_str(), 0644) : mkdir(record.c_str(), 0755));
        EXPECT_FALSE(CheckAheadOfTimeImage(folder.File("kept.so"), "", &problem));
        EXPECT_EQ("its record " + record + " is not a regular file", problem);
    }
}

// The checksums are the standard CRC-32C: its check value, and the empty image's.
TEST(AheadOfTimeImageCheck, TheChecksumIsCrc32c)
{
    std::string const record = AheadOfTimeImageRecord("123456789", "123456789");
    EXPECT_EQ(" e3069283 e3069283\n", record.substr(record.size() - 19));
    EXPECT_EQ("0 e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855 00000000 00000000\n",
              AheadOfTimeImageRecord("", ""));
    TempFolder folder;
    EXPECT_EQ("", Verdict(folder, "", AheadOfTimeImageRecord("", "")));
    EXPECT_EQ(kDiffers, Verdict(folder, "", AheadOfTimeImageRecord("1", "")));
    EXPECT_EQ(kAheadOfTimeAssemblyDiffers, Verdict(folder, "", AheadOfTimeImageRecord("", ""), "1"));
}
} // namespace aot_image_check
