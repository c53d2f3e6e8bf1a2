// The tool writes particle systems: emitter, animator, renderer and world collider with their stored
// fields, the animator's 32-bit colour keys given as float channels.

#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

using kdata::Json;

namespace
{
// Builds a scene of one game object with its transform and four particle components, dumps it back
// to JSON and compares the stored fields. The first colour key is a parameter, so the same scene
// serves both the test with a valid key and the one with malformed keys. FieldsOf then picks an
// object's fields out of the dump by id.
Json FountainDescription(Json const& firstKey)
{
    Json description = Json::parse(R"({
      "objects": [
        {"id": 1, "class": "GameObject",
         "fields": {"m_Name": "Fountain", "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 15, "second": {"id": 3}},
                    {"first": 12, "second": {"id": 4}}, {"first": 26, "second": {"id": 5}}, {"first": 76, "second": {"id": 6}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 3, "class": "EllipsoidParticleEmitter",
         "fields": {"m_GameObject": {"id": 1}, "maxEmission": 80, "Simulate in Worldspace?": false, "m_OneShot": true,
                    "localVelocity": [0, 4.5, 0], "m_Ellipsoid": [0.2, 0, 0.2]}},
        {"id": 4, "class": "ParticleAnimator",
         "fields": {"m_GameObject": {"id": 1}, "colorAnimation[1]": [1, 0.5, 0], "force": [0, -6, 0], "autodestruct": true}},
        {"id": 5, "class": "ParticleRenderer",
         "fields": {"m_GameObject": {"id": 1}, "m_StretchParticles": "StretchBehind", "UV Animation": {"x Tile": 4, "y Tile": 2}}},
        {"id": 6, "class": "WorldParticleCollider", "fields": {"m_GameObject": {"id": 1}, "m_BounceFactor": 0.25}}
      ]
    })");
    // Index 3 counts from zero and is the object with id 4, the animator; reordering the objects
    // above would put the key on another component.
    description["objects"][3]["fields"]["colorAnimation[0]"] = firstKey;
    return description;
}

Json FieldsOf(Json const& dump, int id)
{
    for (Json const& object : dump.at("objects"))
        if (object.at("id") == id)
            return object.at("fields");
    return Json::object();
}

TEST(KdataParticles, WritesEveryParticleComponent)
{
    const std::vector<UInt8> bytes = kdata::BuildDataFile(FountainDescription(Json::array({0, 0, 1, 0.5})));
    const Json dump = kdata::DumpDataFile(bytes, "scene");
    const Json emitter = FieldsOf(dump, 3);
    EXPECT_EQ(emitter["maxEmission"], 80);
    EXPECT_EQ(emitter["minEmission"], 50); // defaults fill the rest
    EXPECT_EQ(emitter["Simulate in Worldspace?"], false);
    EXPECT_EQ(emitter["m_OneShot"], true);
    EXPECT_EQ(emitter["localVelocity"]["y"], 4.5);
    const Json animator = FieldsOf(dump, 4);
    // r, g, b, a from the low byte up; alpha 1 when left out.
    EXPECT_EQ(animator["colorAnimation[0]"]["rgba"], 0x80FF0000u);
    // For [1, 0.5, 0], red becomes 0xFF, green 127.5 rounded up to 0x80, blue 0 and the missing
    // alpha 0xFF, which packs to 0xFF0080FF.
    EXPECT_EQ(animator["colorAnimation[1]"]["rgba"], 0xFF0080FFu);
    EXPECT_EQ(animator["colorAnimation[2]"]["rgba"], 0xFFFFFFFFu);
    EXPECT_EQ(animator["autodestruct"], true);
    const Json renderer = FieldsOf(dump, 5);
    // The description gave the name StretchBehind; the file stores its number, and the dump shows
    // that.
    EXPECT_EQ(renderer["m_StretchParticles"], 3);
    EXPECT_EQ(renderer["UV Animation"]["x Tile"], 4);
    EXPECT_EQ(renderer["UV Animation"]["cycles"], 1);
    EXPECT_EQ(FieldsOf(dump, 6)["m_BounceFactor"], 0.25);
    EXPECT_EQ(FieldsOf(dump, 6)["m_CollidesWith"]["m_Bits"], 0xFFFFFFFFu);
    // A dump is itself a valid description, and building it again has to give the same bytes.
    EXPECT_EQ(bytes, kdata::BuildDataFile(dump));
}

TEST(KdataParticles, ColourKeysOfTheWrongShapeAreRefusedWithTheirPlace)
{
    // Three or four numbers are accepted, so these are one too few, one too many, and a string
    // among the numbers.
    for (Json const& bad : {Json::array({1, 0}), Json::array({1, 0, 0, 1, 1}), Json::array({1, "red", 0})})
    {
        try
        {
            kdata::BuildDataFile(FountainDescription(bad));
            ADD_FAILURE() << bad.dump();
        }
        catch (kdata::Error const& e)
        {
            // The message has to name the offending key, not merely report that the build failed.
            EXPECT_NE(std::string(e.what()).find("colorAnimation[0]"), std::string::npos) << e.what();
        }
    }
}
} // namespace
