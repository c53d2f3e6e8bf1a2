// Course 1's bundle with one file of its data folder damaged at a time (cut to nothing, cut in half, a
// byte flipped where the file's headers and tables lie; the images, and the symbol files, which are each
// checked on their own, all at once): every run of the player ends by itself with
// status 0 or 1, never by a signal or a hang. A damaged ahead-of-time image (NAME.so), or one made from
// other bytes of its assembly, is refused by name. Every file of the folder as something else (a FIFO, a
// folder, a link to /dev/zero or to nothing, a 64 GiB sparse file, another data file) is refused by name
// at start.

#include "tests/Shell/GameScriptFixture.h"

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Damage
{
    std::string what;
    std::function<std::string(std::string const&)> apply;
};

// Cut to its first bytes.
Damage Cut(size_t keep)
{
    return {"cut to " + std::to_string(keep) + " bytes", [keep](std::string const& good) { return good.substr(0, keep); }};
}

// Every bit of the byte at offset flipped (the last byte when the file is shorter).
Damage Flip(std::string const& where, size_t offset)
{
    return {"flipped at " + where, [offset](std::string const& good) {
                std::string damaged = good;
                if (!damaged.empty())
                    damaged[std::min(offset, damaged.size() - 1)] ^= static_cast<char>(0xFF);
                return damaged;
            }};
}

bool EndsWith(std::string const& name, std::string const& suffix)
{
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsAssembly(std::string const& name)
{
    return EndsWith(name, ".dll") || EndsWith(name, ".exe");
}

// The damages of a file by its kind: its headers' and tables' places.
std::vector<Damage> DamagesOf(std::string const& name, std::string const& good)
{
    std::vector<Damage> damages = {Cut(good.size() / 2)};
    // A symbol file is refused as a whole before anything reads it: one cut serves.
    if (!EndsWith(name, ".mdb") && !EndsWith(name, ".so"))
        damages.push_back(Cut(0));
    if (EndsWith(name, ".so"))
    {
        // Cut within its first page, and the ELF header's program header table offset and count.
        damages.push_back(Cut(4096));
        damages.push_back(Flip("the program headers' offset", 0x20));
        damages.push_back(Flip("the program headers' count", 0x38));
    }
    else if (IsAssembly(name))
    {
        // The PE header's place, the metadata root's version length and the tables' row counts.
        size_t const root = good.find("BSJB"), tables = good.find(std::string("#~\0\0", 4), root);
        damages.push_back(Flip("the PE header's offset", 0x3c));
        damages.push_back(Flip("the metadata version's length", root + 12));
        damages.push_back(Flip("the first table's row count", tables == std::string::npos ? good.size() / 3 : tables - 8));
    }
    else if (EndsWith(name, ".mdb"))
    {
        // The offset table's method table, and the line-number programs past the header.
        damages.push_back(Flip("the method table's offset", 32 + 4 * 10 + 1));
        damages.push_back(Flip("the data section", good.size() / 3));
    }
    else
    {
        // A data file's sizes and data offset, and its type trees past the header.
        damages.push_back(Flip("the metadata size", 3));
        damages.push_back(Flip("the data offset", 15));
        damages.push_back(Flip("the type trees", 40));
    }
    return damages;
}

class DamagedBundleTest : public ::testing::Test
{
protected:
    // Every run of the player on the bundle with each damage of each file whose name passes take; with
    // refusal, the output names each damaged file followed by it. Files read apart from each other (each
    // checked against what the build wrote of it alone) may take each damage together, in one run.
    void ExpectEveryRunEndsByItself(std::function<bool(std::string const&)> const& take, std::string const& refusal = std::string(),
                                    bool together = false)
    {
        std::string const bundle = folder.File("bundle"), data = bundle + "/Data";
        ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course01", bundle));
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(data))
            if (entry.is_regular_file() && take(entry.path().filename().string()))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_FALSE(names.empty());
        std::string const environment = "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck() + " timeout -s KILL 120";
        std::vector<std::vector<std::string>> runs;
        if (together)
            runs.push_back(names);
        else
            for (std::string const& name : names)
                runs.push_back({name});
        for (std::vector<std::string> const& files : runs)
        {
            std::map<std::string, std::string> good;
            std::map<std::string, std::vector<Damage>> damages;
            for (std::string const& name : files)
            {
                good[name] = ReadText(data + "/" + name);
                damages[name] = DamagesOf(name, good[name]);
                ASSERT_EQ(damages[files[0]].size(), damages[name].size()) << "files damaged together take as many damages";
            }
            for (size_t k = 0; k < damages[files[0]].size(); ++k)
            {
                for (std::string const& name : files)
                    std::ofstream(data + "/" + name, std::ios::binary | std::ios::trunc) << damages[name][k].apply(good[name]);
                std::string const what = (files.size() == 1 ? files[0] : std::to_string(files.size()) + " files") + " " + damages[files[0]][k].what;
                PlayerRun run = RunPlayer("--headless --frames 2 " + std::string(kSmallSurface) + " '" + bundle + "'", environment);
                EXPECT_TRUE(run.status == 0 || run.status == 1) << what << ": status " << run.status << "\n" << RunReport(run);
                if (!refusal.empty()) {
                    for (std::string const& name : files)
                        EXPECT_NE(std::string::npos, run.output.find(name + refusal)) << name << " " << damages[name][k].what << "\n" << RunReport(run);
                }
            }
            for (std::string const& name : files)
                std::ofstream(data + "/" + name, std::ios::binary | std::ios::trunc) << good[name];
        }
    }

    TempFolder folder;
    TempFolder prefs;
};

// What stands in a file's place, made at path.
struct StandIn
{
    std::string what;
    std::function<bool(std::string const& path)> make;
};

std::vector<StandIn> const kOtherKinds = {
    {"a FIFO", [](std::string const& path) { return mkfifo(path.c_str(), 0644) == 0; }},
    {"a folder", [](std::string const& path) { return mkdir(path.c_str(), 0755) == 0; }},
    {"a link to /dev/zero", [](std::string const& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
    {"a dangling link", [](std::string const& path) { return symlink("nothing-here", path.c_str()) == 0; }},
};

class OtherKindOfFileTest : public DamagedBundleTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course01", bundle));
        for (auto const& entry : std::filesystem::directory_iterator(data))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        ASSERT_FALSE(names.empty());
    }

    // The files of the folder whose names pass take.
    std::vector<std::string> Named(std::function<bool(std::string const&)> const& take) const
    {
        std::vector<std::string> taken;
        std::copy_if(names.begin(), names.end(), std::back_inserter(taken), take);
        return taken;
    }

    // A run of the player (strict unless said otherwise) with each of files replaced by what make makes:
    // it ends with status 1 by itself, its output naming each file followed by said, and with errors
    // given, the strict run counting that many errors the engine logged. The files are put back after.
    void ExpectRefusedByName(std::vector<std::string> const& files, std::string const& what,
                             std::function<bool(std::string const&)> const& make, std::string const& said, bool strict = true,
                             int errors = -1)
    {
        std::map<std::string, std::string> kept;
        for (std::string const& name : files)
        {
            std::string const path = data + "/" + name;
            kept[name] = ReadText(path);
            ASSERT_TRUE(std::filesystem::remove(path)) << path;
            ASSERT_TRUE(make(path)) << what << " at " << path;
        }
        PlayerRun run = RunPlayer("--headless --frames 2 " + std::string(strict ? "--strict " : "") + kSmallSurface + " '" + bundle + "'",
                                  "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck() + " timeout -s KILL 120");
        std::string const which = files.size() == 1 ? files[0] : std::to_string(files.size()) + " files (" + files[0] + "...)";
        EXPECT_EQ(1, run.status) << which << " as " << what << "\n" << RunReport(run);
        // Named by its path, or by its name alone where the build names it so
        for (std::string const& name : files)
            EXPECT_TRUE(run.output.find("/" + name + said) != std::string::npos || run.output.find(" " + name + said) != std::string::npos)
                << name << " as " << what << "\n" << RunReport(run);
        if (errors >= 0)
            EXPECT_NE(std::string::npos, run.output.find("--strict: the engine logged " + std::to_string(errors) + " error" +
                                                         (errors == 1 ? "\n" : "s\n")))
                << which << " as " << what << ": each an error\n" << RunReport(run);
        for (auto const& file : kept)
        {
            std::string const path = data + "/" + file.first;
            std::filesystem::remove(path);
            std::ofstream(path, std::ios::binary) << file.second;
        }
    }

    std::string const bundle = folder.File("bundle"), data = bundle + "/Data";
    std::vector<std::string> names;
};

bool NeededByTheBundle(std::string const& name)
{
    return name == "mainData" || name == "krelo default resources" || name == "KreloEngine.dll" || name == "KreloGame.dll" ||
           name == "KreloScript.Lang.dll";
}

// A file the bundle needs is refused and the run ends; one it may lack (a symbol file, an image, its
// record, the domain loader, the base library) is logged as an error and not used, which a strict run
// fails on. Each needed file alone; the files of the other kinds, which are each reported as they are
// reached and counted as an error each, together where none stops another being read: the symbol files
// with the images, the records (read only beside their images), the domain loader with the base library.
TEST_F(OtherKindOfFileTest, EveryFileAsAFifoFolderOrLinkIsRefusedByName)
{
    std::vector<std::vector<std::string>> groups;
    for (std::string const& name : Named(NeededByTheBundle))
        groups.push_back({name});
    size_t const needed = groups.size();
    groups.push_back(Named([](std::string const& name) { return EndsWith(name, ".mdb") || EndsWith(name, ".so"); }));
    groups.push_back(Named([](std::string const& name) { return EndsWith(name, ".so.digest"); }));
    groups.push_back({"KreloDomainLoad.exe", "mscorlib.dll"});
    size_t files = 0;
    for (auto const& group : groups)
        files += group.size();
    ASSERT_EQ(names.size(), files) << "every file of the folder is in one group";
    for (StandIn const& kind : kOtherKinds)
        for (size_t i = 0; i < groups.size(); ++i)
            ExpectRefusedByName(groups[i], kind.what, kind.make, " is not a regular file", true,
                                i < needed ? -1 : int(groups[i].size()));
}

// A file past its kind's limit may end the run where another kind of it is only logged (an image does):
// a file at a time.
TEST_F(OtherKindOfFileTest, EveryFilePastItsKindsLimitIsRefusedByName)
{
    for (std::string const& name : names)
        ExpectRefusedByName({name}, "a 64 GiB sparse file",
                            [](std::string const& path) {
                                std::ofstream(path, std::ios::binary).flush();
                                return truncate(path.c_str(), off_t(64) << 30) == 0;
                            },
                            " is larger than ");
}

// Another data file of the bundle (the main data, sound or damaged) in the built-in resources' place.
TEST_F(OtherKindOfFileTest, TheBuiltInResourcesOfAnotherKindAreRefusedByName)
{
    std::string const mainData = ReadText(data + "/mainData");
    ASSERT_FALSE(mainData.empty());
    std::vector<Damage> copies = {{"whole", [](std::string const& good) { return good; }}};
    for (Damage const& damage : DamagesOf("mainData", mainData))
        copies.push_back(damage);
    for (Damage const& copy : copies)
        ExpectRefusedByName({"krelo default resources"}, "the main data " + copy.what,
                            [&](std::string const& path) {
                                std::ofstream(path, std::ios::binary) << copy.apply(mainData);
                                return true;
                            },
                            " ", false);
}

TEST_F(DamagedBundleTest, EveryDamagedDataFileEndsTheRunByItself)
{
    ExpectEveryRunEndsByItself([](std::string const& name) {
        return !IsAssembly(name) && !EndsWith(name, ".so") && !EndsWith(name, ".mdb") && !EndsWith(name, ".digest");
    });
}

// Each image is checked against its own record: every image takes each damage in the same run.
TEST_F(DamagedBundleTest, EveryDamagedAheadOfTimeImageIsRefusedByName)
{
    ExpectEveryRunEndsByItself([](std::string const& name) { return EndsWith(name, ".so"); },
                               " is refused (its size or contents differ from what the build wrote)", true);
}

TEST_F(DamagedBundleTest, AnImageWithoutItsRecordIsRefusedByName)
{
    std::string const bundle = folder.File("bundle"), data = bundle + "/Data";
    ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course01", bundle));
    ASSERT_TRUE(std::filesystem::remove(data + "/KreloGame.dll.so.digest"));
    PlayerRun run = RunPlayer("--headless --frames 2 " + std::string(kSmallSurface) + " '" + bundle + "'",
                              "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
    EXPECT_EQ(0, run.status) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("/KreloGame.dll.so is refused (its record ")) << RunReport(run);
    EXPECT_NE(std::string::npos, run.output.find("/KreloGame.dll.so.digest is missing): its assembly is compiled as it runs"))
        << RunReport(run);
}

// An assembly changed where its checks do not look (the runtime would trust the image's layouts of its
// types, made from other bytes, and abort): its image is refused and the assembly compiled as it runs, and
// so are the images of the assemblies loaded after it, which hold the layouts of the types they use.
TEST_F(DamagedBundleTest, AnImageOfOtherBytesOfItsAssemblyIsRefusedByName)
{
    std::string const differs = ".so is refused (its assembly differs from the one it was compiled from)";
    std::string const after = ".so is refused (an assembly loaded before it differs from the one it was compiled against)";
    struct Case
    {
        char const* file;
        std::vector<std::string> said;
    };
    Case const cases[] = {
        {"KreloGame.dll", {"/KreloGame.dll" + differs + ": its assembly is compiled as it runs"}},
        {"KreloEngine.dll", {"/KreloEngine.dll" + differs, "/KreloGame.dll" + after}},
    };
    for (Case const& c : cases)
    {
        std::string const bundle = folder.File(std::string("bundle-") + c.file), data = bundle + "/Data";
        ASSERT_NO_FATAL_FAILURE(CopyCourseBundle("course01", bundle));
        std::string const path = data + "/" + c.file;
        std::string assembly = ReadText(path);
        ASSERT_FALSE(assembly.empty());
        assembly.back() ^= 0x01; // the padding at the end of its last section
        ASSERT_TRUE(std::filesystem::remove(path));
        std::ofstream(path, std::ios::binary) << assembly;
        PlayerRun run = RunPlayer("--headless --frames 2 " + std::string(kSmallSurface) + " '" + bundle + "'",
                                  "KRELO_PREFS_DIR='" + prefs.Path() + "' " + NoLeakCheck());
        EXPECT_EQ(0, run.status) << c.file << "\n" << RunReport(run);
        for (std::string const& text : c.said)
            EXPECT_NE(std::string::npos, run.output.find(text)) << c.file << ": " << text << "\n" << RunReport(run);
    }
}

TEST_F(DamagedBundleTest, EveryDamagedAssemblyEndsTheRunByItself)
{
    ExpectEveryRunEndsByItself([](std::string const& name) { return IsAssembly(name); });
}

// Each symbol file is read beside its own assembly alone: every one takes each damage in the same run.
TEST_F(DamagedBundleTest, EveryDamagedDebugSymbolFileEndsTheRunByItself)
{
    ExpectEveryRunEndsByItself([](std::string const& name) { return EndsWith(name, ".mdb"); }, std::string(), true);
}
} // namespace
