// Descriptions of animated and skinned objects: an Animation component with its clips and a clip's
// transform and material curves, and a skinned mesh (bone weights, bind poses) with its renderer's
// bones, written and dumped back.

#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

using kdata::Json;

namespace
{
// Looks an object up by its id, not by its place in the array, and returns a copy of one field. An
// unknown id or an absent field gives a null Json, so a comparison with an expected value fails
// instead of throwing.
Json Field(Json const& dump, int id, char const* name)
{
    for (Json const& object : dump.at("objects"))
        if (object.at("id") == id)
            return object.at("fields").value(name, Json());
    return Json();
}

TEST(KdataAnimation, AnimatedAndSkinnedObjectsRoundTrip)
{
    // The references here give an id alone, and the curves use a short form: "keys" is a list of
    // pairs whose second item is a vector for the position curve and a number for the float curve.
    // The dump spells both out differently.
    Json const description = Json::parse(R"({
      "version": 6,
      "objects": [
        {"id": 1, "class": "GameObject",
         "fields": {"m_Name": "Tube", "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 111, "second": {"id": 3}},
                                                      {"first": 137, "second": {"id": 4}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 3, "class": "Animation",
         "fields": {"m_GameObject": {"id": 1}, "m_Animation": {"id": 5}, "m_Animations": [{"id": 5}],
                    "m_WrapMode": 2, "m_AnimatePhysics": true}},
        {"id": 4, "class": "SkinnedMeshRenderer",
         "fields": {"m_GameObject": {"id": 1}, "m_Mesh": {"id": 6}, "m_Quality": 2,
                    "m_Bones": [{"id": 2}, {"id": 2}], "m_DisableAnimationWhenOffscreen": {"id": 3}}},
        {"id": 5, "class": "AnimationClip",
         "fields": {"m_Name": "bend",
                    "m_PositionCurves": [{"path": "", "curve": {"keys": [[0, [0, 0, 0]], [1, [0, 1, 0]]], "postWrapMode": "pingpong"}}],
                    "m_FloatCurves": [{"path": "", "attribute": "_Color.r", "classID": 21,
                                       "curve": {"keys": [[0, 1], [1, 0]]}}]}},
        {"id": 6, "class": "Mesh",
         "fields": {"m_Name": "tube", "m_Vertices": [[0, 0, 0], [1, 0, 0]],
                    "m_Skin": [{"weight[0]": 1, "boneIndex[0]": 0}, {"weight[0]": 0.5, "weight[1]": 0.5, "boneIndex[0]": 0, "boneIndex[1]": 1}]}}
      ]
    })");
    // Kept until the end of the test, where the bytes rebuilt from the dump must equal these.
    std::vector<UInt8> const bytes = kdata::BuildDataFile(description);
    Json const dump = kdata::DumpDataFile(bytes, "scene");

    EXPECT_EQ(Field(dump, 3, "m_WrapMode"), 2);
    EXPECT_EQ(Field(dump, 3, "m_AnimatePhysics"), true);
    // The description gave only the id; the dump adds file 0.
    EXPECT_EQ(Field(dump, 3, "m_Animations"), Json::parse(R"([{"file": 0, "id": 5}])"));
    EXPECT_EQ(Field(dump, 4, "m_Quality"), 2);
    // Both entries name transform 2, so a count of 2 shows that repeated bones are not merged.
    EXPECT_EQ(Field(dump, 4, "m_Bones").size(), 2u);
    EXPECT_EQ(Field(dump, 4, "m_DisableAnimationWhenOffscreen"), Json::parse(R"({"file": 0, "id": 3})"));
    Json const skin = Field(dump, 6, "m_Skin");
    // Stops the test on a wrong size, since indexing a const Json past its end is undefined.
    ASSERT_EQ(skin.size(), 2u);
    // The brackets are part of the key's name; this is not an index into an array.
    EXPECT_EQ(skin[1]["weight[1]"], 0.5);
    EXPECT_EQ(skin[1]["boneIndex[1]"], 1);
    Json const positions = Field(dump, 5, "m_PositionCurves");
    ASSERT_EQ(positions.size(), 1u);
    // The two pairs given under "keys" come back as two elements of m_Curve.
    EXPECT_EQ(positions[0]["curve"]["m_Curve"].size(), 2u);
    EXPECT_EQ(Field(dump, 5, "m_FloatCurves")[0]["attribute"], "_Color.r");
    // A curve's wrap modes not given are a new curve's: clamp (stored code 2)
    EXPECT_EQ(positions[0]["curve"]["m_PreInfinity"], 2);
    EXPECT_EQ(positions[0]["curve"]["m_PostInfinity"], 0) << "ping-pong as given";
    // This curve gave neither mode, so both ends take the default, while the position curve above
    // gave its post mode only.
    EXPECT_EQ(Field(dump, 5, "m_FloatCurves")[0]["curve"]["m_PreInfinity"], 2);
    EXPECT_EQ(Field(dump, 5, "m_FloatCurves")[0]["curve"]["m_PostInfinity"], 2);

    // The dump is a description of the same file
    EXPECT_EQ(bytes, kdata::BuildDataFile(dump));
}
} // namespace
