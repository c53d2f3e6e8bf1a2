/*
 * Checks the path from a container written by the tool to loaded objects, the tool's dump of such
 * a container, and the rules for member names. The first two tests build their inputs in a
 * temporary folder, while the last fills a member map by hand and needs no container.
 */
#include "tests/kdata/WebStreamTestUtils.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace
{
// A container written by the tool, its members validated and registered as in-memory data files the way
// a finished download's asset bundle is made.
TEST(WebStream, ContainerMembersLoadAsMemoryDataFiles)
{
    TempFolder folder;
    std::vector<UInt8> container;
    ASSERT_TRUE(WritePinsContainer(folder, container));

    KreloWebStream* stream = new KreloWebStream;
    std::shared_ptr<void const> keepAlive = RetainWebStream(*stream);
    stream->UpdateProgress(container.data(), container.size(), true);
    ASSERT_TRUE(stream->IsReady()) << (stream->GetError() ? stream->GetError() : "");
    DecompressedDataFile::FileMap const& members = stream->GetCompressedFile()->GetFiles();
    ASSERT_EQ(2u, members.size());
    // The registered path differs from the member's name only in case, so a refusal shows that
    // case is ignored.
    EXPECT_NE("", ValidateWebStreamMembers(members, {"PINS.assets"}, {})) << "collides with a registered path";
    // The reference is moved, not copied: LoadPinsBundle expects it to expire with the bundle, and
    // one kept here would fail that check.
    LoadPinsBundle(members, std::move(keepAlive));
}

TEST(WebStream, DumpListsTheContainerAndItsDataFiles)
{
    TempFolder folder;
    std::vector<UInt8> container;
    ASSERT_TRUE(WritePinsContainer(folder, container));
    std::string text = "not a data file";
    kdata::WriteBinaryFile(folder.File("notes.txt"), std::vector<UInt8>(text.begin(), text.end()));
    std::ostringstream out, err;
    ASSERT_EQ(0, kdata::RunKdata({"web", "pins.assets=" + folder.File("bundle.data"), "notes=" + folder.File("notes.txt"),
                                  "-o", folder.File("mixed.krelo")},
                                 out, err))
        << err.str();

    // Both commands write to the same stream, which is then parsed whole, so the web command must
    // print nothing to it.
    ASSERT_EQ(0, kdata::RunKdata({"dump", folder.File("mixed.krelo")}, out, err)) << err.str();
    kdata::Json dump = kdata::Json::parse(out.str());
    EXPECT_EQ("web stream", dump["container"]);
    EXPECT_EQ(1, dump["header"]["levelsNeeded"]);
    ASSERT_EQ(1u, dump["header"]["levels"].size());
    // With a single level, its decoded size has to equal that of the whole body.
    EXPECT_EQ(dump["body"]["uncompressedSize"], dump["header"]["levels"][0]["decodedSize"]);
    EXPECT_EQ(1, dump["levelsLoaded"]);
    ASSERT_EQ(2u, dump["members"].size());
    // The command named pins.assets first, yet notes is expected at index 0: members are not
    // listed in command-line order.
    kdata::Json const& notes = dump["members"][0];
    EXPECT_EQ("notes", notes["name"]);
    EXPECT_EQ(int(text.size()), notes["size"]);
    EXPECT_FALSE(notes.contains("dataFile"));
    kdata::Json const& bundle = dump["members"][1];
    EXPECT_EQ("pins.assets", bundle["name"]);
    EXPECT_EQ(kdata::DumpDataFile(kdata::ReadBinaryFile(folder.File("bundle.data")), "bundle"), bundle["dataFile"]);

    // A cut container is refused with the stream's error.
    std::vector<UInt8> cut = kdata::ReadBinaryFile(folder.File("mixed.krelo"));
    cut.resize(cut.size() - 10);
    kdata::WriteBinaryFile(folder.File("cut.krelo"), cut);
    // Emptied so that the search below sees only this command's message.
    err.str("");
    EXPECT_EQ(1, kdata::RunKdata({"dump", folder.File("cut.krelo")}, out, err));
    EXPECT_NE(std::string::npos, err.str().find("Invalid Krelo Web File.")) << err.str();
}

TEST(WebStream, MemberNamesAreChecked)
{
    DecompressedDataFile::FileMap members;
    members["../escape"] = DecompressedDataFile::Data{0, nullptr};
    EXPECT_NE("", ValidateWebStreamMembers(members, {}, {}));
    // Without this, the escaping name would still be there and could cause the second refusal by
    // itself.
    members.clear();
    members["mainData"] = DecompressedDataFile::Data{0, nullptr};
    EXPECT_NE("", ValidateWebStreamMembers(members, {}, {}));
    EXPECT_TRUE(IsAllowedWebStreamReference("Library/krelo default resources"));
    EXPECT_FALSE(IsAllowedWebStreamReference("/etc/passwd"));
}
} // namespace
