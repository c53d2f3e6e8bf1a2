#pragma once

// Helpers of the web stream tests: the "pins" container written by the tool, and its members registered
// as in-memory data files the way a finished download's asset bundle is made.

#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/KreloWebStreamPaths.h"
#include "Runtime/Export/WebStreamBundle.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Writes with the tool a container of two members: "pins.assets" (an AssetBundle "pins" whose main asset
// is the TextAsset "ball", with a path into "pins.shared" and one outside) and "pins.shared" (the
// TextAsset "pin").
inline testing::AssertionResult WritePinsContainer(TempFolder const& folder, std::vector<UInt8>& container)
{
    BuildFixture(kdata::Json::parse(R"({"objects": [
        {"id": 1, "class": "AssetBundle", "fields": {"m_Name": "pins",
            "m_Container": [{"first": "ball", "second": {"asset": {"id": 2}}},
                            {"first": "pin", "second": {"asset": {"file": "pins.shared", "id": 3}}},
                            {"first": "outside", "second": {"asset": {"file": "../secret", "id": 1}}}],
            "m_MainAsset": {"asset": {"id": 2}}}},
        {"id": 2, "class": "TextAsset", "fields": {"m_Name": "ball"}}]})"),
                 folder.File("bundle.data"));
    BuildFixture(kdata::Json::parse(R"({"objects": [{"id": 3, "class": "TextAsset", "fields": {"m_Name": "pin"}}]})"),
                 folder.File("shared.data"));
    std::ostringstream out, err;
    if (kdata::RunKdata({"web", "pins.assets=" + folder.File("bundle.data"), "pins.shared=" + folder.File("shared.data"),
                         "-o", folder.File("pins.krelo")},
                        out, err) != 0)
        return testing::AssertionFailure() << err.str();
    container = kdata::ReadBinaryFile(folder.File("pins.krelo"));
    return testing::AssertionSuccess();
}

// Reserves the members' paths, validates the members against them and loads each as a memory data file
// kept alive by keepAlive, references outside the stream limited to the allowed ones. names: the members
// loaded, in order.
inline testing::AssertionResult LoadWebStreamMembers(PersistentManager& manager,
                                                     DecompressedDataFile::FileMap const& members,
                                                     std::shared_ptr<void const> const& keepAlive,
                                                     std::vector<std::string>& names)
{
    WebStreamMembers loaded = RegisterWebStreamMembers(manager, members, {"mainData", "level0"}, keepAlive);
    if (!loaded.refusal.empty())
        return testing::AssertionFailure() << loaded.refusal;
    if (loaded.paths.size() != members.size())
        return testing::AssertionFailure() << "loaded " << loaded.paths.size() << " of " << members.size() << " members";
    names = loaded.paths;
    return testing::AssertionSuccess();
}

// The AssetBundle of the first member (file ID 1), given the stream that holds its members; null when the
// object is something else.
inline AssetBundle* OpenWebStreamBundle(PersistentManager& manager, DecompressedDataFile::FileMap const& members,
                                        std::shared_ptr<void const> const& keepAlive,
                                        std::vector<std::string> const& names)
{
    SInt32 bundleID = manager.GetInstanceIDFromPathAndFileID(members.begin()->first, 1);
    if (manager.GetSerializedClassID(bundleID) != ClassID(AssetBundle))
        return nullptr;
    AssetBundle* bundle = PPtr<AssetBundle>(bundleID);
    if (bundle != nullptr)
        bundle->SetStream(keepAlive, names);
    return bundle;
}

// The objects of the "pins" bundle, found through its paths (case-insensitive), one in the other member.
inline void ExpectPinsBundle(AssetBundle* bundle)
{
    EXPECT_EQ("pins", bundle->GetName());
    EXPECT_EQ("ball", PPtr<TextAsset>(bundle->GetPathRange("Ball").first->second.asset.GetInstanceID())->GetName());
    EXPECT_EQ("pin", PPtr<TextAsset>(bundle->GetPathRange("pin").first->second.asset.GetInstanceID())->GetName())
        << "a reference to the other member";
    EXPECT_EQ(0, bundle->GetPathRange("outside").first->second.asset.GetInstanceID()) << "a path outside is refused";
}

// The bundle holds the stream while it lives; destroying it unloads the members and lets the stream go.
// The loaded member objects are destroyed after it.
inline void DestroyPinsBundle(PersistentManager& manager, AssetBundle* bundle, std::weak_ptr<void const> const& stream)
{
    EXPECT_FALSE(stream.expired());
    SInt32 pinID = manager.GetInstanceIDFromPathAndFileID("pins.shared", 3);
    DestroyObject(bundle);
    EXPECT_TRUE(stream.expired());
    EXPECT_EQ(nullptr, manager.GetSerializedFileInternal("pins.assets"));
    DestroyObject(Object::IDToPointer(manager.GetInstanceIDFromPathAndFileID("pins.assets", 2)));
    DestroyObject(Object::IDToPointer(pinID));
}

// Registers the members of the "pins" container as the bundle's data files, the bundle holding the only
// reference to the stream (keepAlive), checks its objects and destroys it.
inline void LoadPinsBundle(DecompressedDataFile::FileMap const& members, std::shared_ptr<void const> keepAlive)
{
    std::weak_ptr<void const> watch = keepAlive;
    PathNamePersistentManager manager(0, 2);
    std::vector<std::string> names;
    ASSERT_TRUE(LoadWebStreamMembers(manager, members, keepAlive, names));
    AssetBundle* bundle = OpenWebStreamBundle(manager, members, keepAlive, names);
    ASSERT_NE(nullptr, bundle);
    keepAlive.reset();

    ExpectPinsBundle(bundle);
    DestroyPinsBundle(manager, bundle, watch);
}
