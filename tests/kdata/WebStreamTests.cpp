#include "tests/kdata/WebStreamTestUtils.h"

#include <gtest/gtest.h>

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
    std::shared_ptr<void const> keepAlive = RetainStream(stream);
    stream->UpdateProgress(container.data(), container.size(), true);
    ASSERT_TRUE(stream->IsReady()) << (stream->GetError() ? stream->GetError() : "");
    DecompressedDataFile::FileMap const& members = stream->GetCompressedFile()->GetFiles();
    ASSERT_EQ(2u, members.size());
    EXPECT_NE("", ValidateWebStreamMembers(members, {"PINS.assets"}, {})) << "collides with a registered path";
    LoadPinsBundle(members, std::move(keepAlive));
}

TEST(WebStream, MemberNamesAreChecked)
{
    DecompressedDataFile::FileMap members;
    members["../escape"] = DecompressedDataFile::Data{0, nullptr};
    EXPECT_NE("", ValidateWebStreamMembers(members, {}, {}));
    members.clear();
    members["mainData"] = DecompressedDataFile::Data{0, nullptr};
    EXPECT_NE("", ValidateWebStreamMembers(members, {}, {}));
    EXPECT_TRUE(IsAllowedWebStreamReference("Library/krelo default resources"));
    EXPECT_FALSE(IsAllowedWebStreamReference("/etc/passwd"));
}
} // namespace
