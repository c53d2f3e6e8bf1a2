// The tool writes mesh, raycast and wheel colliders and the character controller with their stored
// fields (the wheel and the controller without the collider's material and trigger flag), and a mesh
// collider that names no mesh takes its game object's mesh filter's mesh; a physics manager stores working kit
// settings though the tool has no kit.

#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

using kdata::Json;

namespace
{
Json FieldsOf(Json const& dump, int id)
{
    return ObjectWithID(dump, id).value("fields", Json::object());
}

Json Build(char const* text)
{
    return kdata::DumpDataFile(kdata::BuildDataFile(Json::parse(text)), "scene");
}
} // namespace

TEST(KdataColliders, WritesTheWheelControllerRaycastAndMeshColliders)
{
    Json const dump = Build(R"({
      "objects": [
        {"id": 1, "class": "GameObject",
         "fields": {"m_Name": "Car", "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 146, "second": {"id": 3}},
                    {"first": 143, "second": {"id": 4}}, {"first": 140, "second": {"id": 5}}, {"first": 64, "second": {"id": 6}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 3, "class": "WheelCollider",
         "fields": {"m_GameObject": {"id": 1}, "m_Center": [0, -0.2, 1], "m_Radius": 0.4,
                    "m_SuspensionSpring": {"spring": 30000, "damper": 4500}, "m_ForwardFriction": {"extremumValue": 15000}}},
        {"id": 4, "class": "CharacterController", "fields": {"m_GameObject": {"id": 1}, "m_Height": 1.8, "m_StepOffset": 0.4}},
        {"id": 5, "class": "RaycastCollider", "fields": {"m_GameObject": {"id": 1}, "m_Length": 2, "m_IsTrigger": true}},
        {"id": 6, "class": "MeshCollider", "fields": {"m_GameObject": {"id": 1}, "m_Convex": true, "m_Mesh": {"id": 9}}},
        {"id": 9, "class": "Mesh", "fields": {"m_Name": "Hull", "m_MeshUsageFlags": 6}}
      ]
    })");
    Json const wheel = FieldsOf(dump, 3);
    EXPECT_FLOAT_EQ(-0.2f, wheel["m_Center"]["y"].get<float>());
    EXPECT_FLOAT_EQ(0.4f, wheel["m_Radius"].get<float>());
    EXPECT_EQ(4500, wheel["m_SuspensionSpring"]["damper"]);
    EXPECT_EQ(15000, wheel["m_ForwardFriction"]["extremumValue"]);
    // Unnamed values are those of a new wheel.
    EXPECT_EQ(10000, wheel["m_SidewaysFriction"]["asymptoteValue"]);
    EXPECT_EQ(1, wheel["m_Mass"]);
    EXPECT_FALSE(wheel.contains("m_Material"));
    EXPECT_FALSE(wheel.contains("m_IsTrigger"));

    Json const controller = FieldsOf(dump, 4);
    EXPECT_FLOAT_EQ(1.8f, controller["m_Height"].get<float>());
    EXPECT_FLOAT_EQ(0.4f, controller["m_StepOffset"].get<float>());
    EXPECT_FLOAT_EQ(0.08f, controller["m_SkinWidth"].get<float>());
    EXPECT_FALSE(controller.contains("m_Material"));

    Json const ray = FieldsOf(dump, 5);
    EXPECT_EQ(2, ray["m_Length"]);
    EXPECT_EQ(true, ray["m_IsTrigger"]);

    Json const mesh = FieldsOf(dump, 6);
    EXPECT_EQ(true, mesh["m_Convex"]);
    EXPECT_EQ(9, mesh["m_Mesh"]["id"]);
    EXPECT_EQ(6, FieldsOf(dump, 9)["m_MeshUsageFlags"]);
}

TEST(KdataColliders, AMeshColliderWithoutAMeshTakesItsMeshFiltersMesh)
{
    struct Case
    {
        char const* colliderFields;
        int mesh; // the stored m_Mesh id
    };
    Case const cases[] = {
        {R"({"m_GameObject": {"id": 1}})", 9},                    // from the filter
        {R"({"m_GameObject": {"id": 1}, "m_Mesh": {"id": 8}})", 8}, // named: kept
        {R"({"m_GameObject": {"id": 1}, "m_Mesh": {"id": 0}})", 0}, // none, on purpose
    };
    for (Case const& c : cases)
    {
        std::string const text = std::string(R"({
          "objects": [
            {"id": 1, "class": "GameObject",
             "fields": {"m_Name": "Ramp", "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 33, "second": {"id": 3}},
                        {"first": 64, "second": {"id": 4}}]}},
            {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
            {"id": 3, "class": "MeshFilter", "fields": {"m_GameObject": {"id": 1}, "m_Mesh": {"id": 9}}},
            {"id": 4, "class": "MeshCollider", "fields": )") +
                                 c.colliderFields + R"(},
            {"id": 8, "class": "Mesh", "fields": {"m_Name": "Other"}},
            {"id": 9, "class": "Mesh", "fields": {"m_Name": "Ramp"}}
          ]
        })";
        Json const dump = Build(text.c_str());
        EXPECT_EQ(c.mesh, FieldsOf(dump, 4)["m_Mesh"]["id"]) << c.colliderFields;
    }
}

// The physics manager's kit settings: the tool has no kit, yet a stored manager that names none carries
// the working values (a new kit's sleep velocities, bounce threshold and maximum angular velocity, the
// manager's skin width), not zeros that would stop every body spinning and sleeping.
TEST(KdataColliders, APhysicsManagerNamingNoKitSettingsStoresTheWorkingValues)
{
    Json const fields = FieldsOf(Build(R"({"objects": [{"id": 1, "class": "PhysicsManager", "fields": {}}]})"), 1);
    EXPECT_FLOAT_EQ(2.0f, fields["m_BounceThreshold"].get<float>());
    EXPECT_FLOAT_EQ(0.15f, fields["m_SleepVelocity"].get<float>());
    EXPECT_FLOAT_EQ(0.14f, fields["m_SleepAngularVelocity"].get<float>());
    EXPECT_FLOAT_EQ(7.0f, fields["m_MaxAngularVelocity"].get<float>());
    EXPECT_FLOAT_EQ(0.01f, fields["m_MinPenetrationForPenalty"].get<float>());
    EXPECT_EQ(6, fields["m_SolverIterationCount"]);
}
