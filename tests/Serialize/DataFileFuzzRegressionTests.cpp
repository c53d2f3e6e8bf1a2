#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileFuzzEntry.h"
#include "tests/Serialize/DataFileTestUtility.h"
#include "tests/Serialize/SerializeTestUtility.h"
#include "tests/Utilities/FuzzInputs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
std::vector<std::string> FilesIn(std::string const& folder)
{
    std::vector<std::string> files;
    std::error_code error;
    // The campaign's minimised inputs (a folder of their own) are no seeds.
    for (auto const& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    return files;
}

std::string SeedFolder()
{
    return std::string(KRELO_FIXTURES) + "/../fuzz/corpus/datafile";
}
} // namespace

// Every input the data-file fuzzer once failed on, and its seeds, run clean through its entry point.
TEST(DataFileFuzzRegression, ReplaysKeptInputsAndSeeds)
{
    LogRecorder quiet;
    for (std::vector<UInt8> const& bytes : FuzzReplayInputs("datafile"))
    {
        FuzzDataFile(bytes.data(), bytes.size());
        // Every prefix is a truncated file: rejected or read without a fault.
        for (size_t length : {size_t(0), size_t(11), size_t(12), bytes.size() / 2, bytes.size() - 1})
        {
            if (length <= bytes.size())
                FuzzDataFile(bytes.data(), length);
        }
    }
}

// The seeds (every byte order, versions 3 to 6) are valid files: all objects load without a message.
TEST(DataFileFuzzRegression, SeedsAreValidDataFiles)
{
    for (std::string const& path : FilesIn(SeedFolder()))
    {
        if (std::filesystem::path(path).filename().string().rfind("seed", 0) != 0)
            continue;
        SCOPED_TRACE(path);
        std::vector<UInt8> bytes = kdata::ReadBinaryFile(path);
        PathNamePersistentManager manager(0, 2);
        ASSERT_TRUE(manager.LoadMemoryStream("seed", bytes.data(), bytes.size()));
        LogRecorder log;
        ASSERT_EQ(0, manager.LoadFileCompletely("seed", nullptr, -1));
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
        TextAsset* text = PPtr<TextAsset>(manager.GetInstanceIDFromPathAndFileID("seed", 20));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ("s", text->GetScript());
        std::set<SInt32> loaded;
        manager.GetLoadedObjectIDsAtPath("seed", &loaded);
        EXPECT_EQ(9u, loaded.size());
        for (SInt32 id : loaded)
            delete Object::IDToPointer(id);
    }
}

// The class seeds (one object of a class, with its defaults or as the demo bundle or a game level stores
// it) load their object, so the fuzzer starts inside the read function of every class the data tool writes.
TEST(DataFileFuzzRegression, ClassSeedsCoverTheClassesTheDataToolWrites)
{
    kdata::EnsureEngineClasses();
    std::set<std::string> classes;
    for (std::string const& path : FilesIn(SeedFolder()))
    {
        if (std::filesystem::path(path).filename().string().rfind("seed", 0) == 0)
            continue;
        SCOPED_TRACE(path);
        std::vector<UInt8> bytes = kdata::ReadBinaryFile(path);
        LogRecorder quiet;
        PathNamePersistentManager manager(0, 2);
        ASSERT_TRUE(manager.LoadMemoryStream("seed", bytes.data(), bytes.size()));
        manager.LoadFileCompletely("seed", nullptr, -1);
        std::set<SInt32> loaded;
        manager.GetLoadedObjectIDsAtPath("seed", &loaded);
        EXPECT_FALSE(loaded.empty());
        for (SInt32 id : loaded)
            if (Object* object = Object::IDToPointer(id))
                classes.insert(object->GetClassName());
        for (SInt32 id : loaded)
            delete Object::IDToPointer(id);
    }
    for (char const* name : {"AnimationClip", "Camera", "InputManager", "Material", "Scene", "LightmapSettings",
                             "MeshFilter", "MeshRenderer", "Projector", "Skybox", "TextMesh", "RenderTexture",
                             "ScriptMapper", "Shader", "QualitySettings", "PlayerSettings", "TagManager", "Mesh",
                             "Texture2D", "Cubemap", "Font", "Light", "Transform", "GameObject",
                             // from the game's levels and tests/fuzz/make_datafile_seeds.py
                             "Animation", "AudioListener", "AudioManager", "AudioSource", "BoxCollider",
                             "SphereCollider", "CapsuleCollider", "MeshCollider", "WheelCollider", "RaycastCollider",
                             "Rigidbody", "LineRenderer", "TrailRenderer", "ParticleAnimator", "ParticleRenderer",
                             "MonoScript", "MonoManager", "PhysicsManager", "CharacterController", "HingeJoint",
                             "FixedJoint", "SpringJoint", "CharacterJoint", "ConfigurableJoint", "ConstantForce",
                             "PhysicMaterial", "Halo", "Flare", "LensFlare", "MeshParticleEmitter",
                             "WorldParticleCollider", "GUIText", "GUITexture", "GUILayer", "SkinnedMeshRenderer",
                             "Texture3D", "TextureRect", "Pipeline", "MonoBehaviour", "EllipsoidParticleEmitter"})
        EXPECT_EQ(1u, classes.count(name)) << "no seed holds a " << name;
}
