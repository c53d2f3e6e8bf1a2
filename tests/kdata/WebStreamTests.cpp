#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/KreloWebStreamPaths.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <sstream>

using kdata::Json;

namespace
{
struct StreamRelease
{
    void operator()(void const* stream) const { static_cast<KreloWebStream*>(const_cast<void*>(stream))->Release(); }
};

// A container written by the tool, its members validated and registered as in-memory data files the way
// a finished download's asset bundle is made.
TEST(WebStream, ContainerMembersLoadAsMemoryDataFiles)
{
    TempFolder folder;
    BuildFixture(Json::parse(R"({"objects": [
        {"id": 1, "class": "AssetBundle", "fields": {"m_Name": "pins",
            "m_Container": [{"first": "ball", "second": {"asset": {"id": 2}}},
                            {"first": "pin", "second": {"asset": {"file": "pins.shared", "id": 3}}},
                            {"first": "outside", "second": {"asset": {"file": "../secret", "id": 1}}}],
            "m_MainAsset": {"asset": {"id": 2}}}},
        {"id": 2, "class": "TextAsset", "fields": {"m_Name": "ball"}}]})"),
                 folder.File("bundle.data"));
    BuildFixture(Json::parse(R"({"objects": [{"id": 3, "class": "TextAsset", "fields": {"m_Name": "pin"}}]})"),
                 folder.File("shared.data"));
    std::ostringstream out, err;
    ASSERT_EQ(0, kdata::RunKdata({"web", "pins.assets=" + folder.File("bundle.data"),
                                  "pins.shared=" + folder.File("shared.data"), "-o", folder.File("pins.krelo")},
                                 out, err))
        << err.str();
    std::vector<UInt8> container = kdata::ReadBinaryFile(folder.File("pins.krelo"));

    KreloWebStream* stream = new KreloWebStream;
    stream->Retain();
    stream->UpdateProgress(container.data(), container.size(), true);
    ASSERT_TRUE(stream->IsReady()) << (stream->GetError() ? stream->GetError() : "");
    DecompressedDataFile::FileMap const& members = stream->GetCompressedFile()->GetFiles();
    ASSERT_EQ(2u, members.size());

    PathNamePersistentManager manager(0, 2);
    std::set<std::string> registered;
    for (auto const& member : members)
    {
        if (manager.InsertPathName(member.first, false) != -1)
            registered.insert(member.first);
    }
    ASSERT_EQ("", ValidateWebStreamMembers(members, registered, {"mainData", "level0"}));
    EXPECT_NE("", ValidateWebStreamMembers(members, {"PINS.assets"}, {})) << "collides with a registered path";

    std::shared_ptr<void const> keepAlive(stream, StreamRelease());
    std::weak_ptr<void const> watch = keepAlive;
    MemoryStreamOptions options;
    options.keepAlive = keepAlive;
    options.allowReference = [](FileIdentifier const& external) { return IsAllowedWebStreamReference(external.pathName); };
    std::vector<std::string> names;
    for (auto const& member : members)
    {
        ASSERT_TRUE(manager.LoadMemoryStream(member.first, member.second.data, static_cast<size_t>(member.second.size), options));
        names.push_back(member.first);
    }
    options.keepAlive.reset();

    SInt32 bundleID = manager.GetInstanceIDFromPathAndFileID(members.begin()->first, 1);
    ASSERT_EQ(ClassID(AssetBundle), manager.GetSerializedClassID(bundleID));
    AssetBundle* bundle = PPtr<AssetBundle>(bundleID);
    ASSERT_NE(nullptr, bundle);
    bundle->SetStream(keepAlive, names);
    keepAlive.reset();

    EXPECT_EQ("pins", bundle->GetName());
    EXPECT_EQ("ball", PPtr<TextAsset>(bundle->GetPathRange("Ball").first->second.asset.GetInstanceID())->GetName());
    EXPECT_EQ("pin", PPtr<TextAsset>(bundle->GetPathRange("pin").first->second.asset.GetInstanceID())->GetName())
        << "a reference to the other member";
    EXPECT_EQ(0, bundle->GetPathRange("outside").first->second.asset.GetInstanceID()) << "a path outside is refused";

    // The bundle holds the stream while it lives; destroying it unloads the members and lets the stream go.
    EXPECT_FALSE(watch.expired());
    SInt32 pinID = manager.GetInstanceIDFromPathAndFileID("pins.shared", 3);
    DestroyObject(bundle);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(nullptr, manager.GetSerializedFileInternal("pins.assets"));
    DestroyObject(Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID("pins.assets", 2)));
    DestroyObject(Object::IDToPointer(pinID));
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
