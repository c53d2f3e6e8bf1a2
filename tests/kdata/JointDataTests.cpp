// The tool writes the five joint classes with their stored fields: the shared connected body, anchor, axis
// and break limits around each kind's own records, and the configurable joint's motions by name.

#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>

using kdata::Json;

namespace
{
// Scans the dump's objects for the one with this id and returns a copy of its fields. An id that
// matches nothing gives an empty object, while an object without an "id" or "fields" key makes
// at() throw.
Json JointFieldsOf(Json const& dump, int id)
{
    for (Json const& object : dump.at("objects"))
        if (object.at("id") == id)
            return object.at("fields");
    return Json::object();
}
} // namespace

TEST(KdataJoints, WritesEveryJointKind)
{
    // One game object carries all five joints. In m_Component each pair puts a class number beside
    // the id of the object it belongs to: 4 with the Transform, 59 with the hinge, 153 with the
    // configurable joint.
    Json const description = Json::parse(R"({
      "objects": [
        {"id": 1, "class": "GameObject",
         "fields": {"m_Name": "Door", "m_Component": [{"first": 4, "second": {"id": 2}}, {"first": 54, "second": {"id": 3}},
                    {"first": 59, "second": {"id": 4}}, {"first": 138, "second": {"id": 5}}, {"first": 145, "second": {"id": 6}},
                    {"first": 144, "second": {"id": 7}}, {"first": 153, "second": {"id": 8}}]}},
        {"id": 2, "class": "Transform", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 3, "class": "Rigidbody", "fields": {"m_GameObject": {"id": 1}}},
        {"id": 4, "class": "HingeJoint",
         "fields": {"m_GameObject": {"id": 1}, "m_Anchor": [0, 1, 0], "m_Axis": [0, 1, 0], "m_UseLimits": true,
                    "m_Limits": {"min": -30, "max": 60, "maxBounce": 0.5}, "m_UseMotor": true,
                    "m_Motor": {"targetVelocity": 90, "force": 12, "freeSpin": 1}, "m_BreakForce": 500}},
        {"id": 5, "class": "FixedJoint", "fields": {"m_GameObject": {"id": 1}, "m_ConnectedBody": {"id": 3}, "m_BreakTorque": 40}},
        {"id": 6, "class": "SpringJoint",
         "fields": {"m_GameObject": {"id": 1}, "m_Spring": 50, "m_Damper": 5, "m_MinDistance": 0.1, "m_MaxDistance": 0.75}},
        {"id": 7, "class": "CharacterJoint",
         "fields": {"m_GameObject": {"id": 1}, "m_SwingAxis": [0, 0, 1], "m_LowTwistLimit": {"limit": -20},
                    "m_Swing1Limit": {"limit": 40, "bouncyness": 0.25}}},
        {"id": 8, "class": "ConfigurableJoint",
         "fields": {"m_GameObject": {"id": 1}, "m_XMotion": "Locked", "m_AngularYMotion": "Limited",
                    "m_XDrive": {"mode": 1, "positionSpring": 100, "maximumForce": 20}, "m_TargetPosition": [1, 0, 0],
                    "m_ConfiguredInWorldSpace": true, "m_ProjectionAngle": 5}}
      ]
    })");
    // The checks read the dump of the built bytes, not the description, so they also see the
    // fields that the description left out.
    const std::vector<UInt8> bytes = kdata::BuildDataFile(description);
    const Json dump = kdata::DumpDataFile(bytes, "scene");

    const Json hinge = JointFieldsOf(dump, 4);
    // A vector may be given as an array but is dumped by component name, so the 1 in [0, 1, 0] is
    // found under "y".
    EXPECT_EQ(hinge["m_Anchor"]["y"], 1);
    EXPECT_EQ(hinge["m_Axis"]["y"], 1);
    EXPECT_EQ(hinge["m_UseLimits"], true);
    EXPECT_EQ(hinge["m_Limits"]["min"], -30);
    EXPECT_EQ(hinge["m_Limits"]["maxBounce"], 0.5);
    EXPECT_FALSE(hinge["m_Limits"].contains("minHardness")); // hardness is not stored
    EXPECT_EQ(hinge["m_Motor"]["freeSpin"], 1);
    // The description doesn't mention m_UseSpring; the false is the class default.
    EXPECT_EQ(hinge["m_UseSpring"], false);
    EXPECT_EQ(hinge["m_BreakForce"], 500);

    const Json fixed = JointFieldsOf(dump, 5);
    EXPECT_EQ(fixed["m_ConnectedBody"]["id"], 3);
    EXPECT_EQ(fixed["m_BreakTorque"], 40);
    // Fields left out still appear with their defaults, so a missing key means that this joint
    // kind doesn't store the field at all.
    EXPECT_FALSE(fixed.contains("m_Anchor"));
    EXPECT_FALSE(fixed.contains("m_Axis"));

    const Json spring = JointFieldsOf(dump, 6);
    EXPECT_EQ(spring["m_Spring"], 50);
    EXPECT_EQ(spring["m_MaxDistance"], 0.75);
    // No anchor was given for the spring, so its presence shows that the kind stores one, with the
    // default value.
    EXPECT_TRUE(spring.contains("m_Anchor"));
    EXPECT_FALSE(spring.contains("m_Axis"));

    const Json character = JointFieldsOf(dump, 7);
    EXPECT_EQ(character["m_SwingAxis"]["z"], 1);
    EXPECT_EQ(character["m_LowTwistLimit"]["limit"], -20);
    EXPECT_EQ(character["m_Swing1Limit"]["bouncyness"], 0.25);
    EXPECT_FALSE(character.contains("m_RotationDrive")); // the drive is not stored

    const Json configurable = JointFieldsOf(dump, 8);
    // Motions are given by name but stored and dumped as numbers: "Locked" comes back as 0 and
    // "Limited" as 1.
    EXPECT_EQ(configurable["m_XMotion"], 0);
    EXPECT_EQ(configurable["m_AngularYMotion"], 1);
    EXPECT_EQ(configurable["m_YMotion"], 2); // a field left out keeps the class default (free)
    EXPECT_EQ(configurable["m_XDrive"]["mode"], 1);
    EXPECT_EQ(configurable["m_XDrive"]["positionSpring"], 100);
    EXPECT_EQ(configurable["m_TargetPosition"]["x"], 1);
    EXPECT_EQ(configurable["m_ConfiguredInWorldSpace"], true);
    // No target rotation was given; w of 1 is the default, as in the identity quaternion.
    EXPECT_EQ(configurable["m_TargetRotation"]["w"], 1);
}

TEST(KdataJoints, UnknownMotionNamesAreRefusedWithTheirPlace)
{
    Json const description = Json::parse(R"({
      "objects": [
        {"id": 1, "class": "ConfigurableJoint", "fields": {"m_XMotion": "Loose"}}
      ]
    })");
    try
    {
        kdata::BuildDataFile(description);
        // FAIL() records the failure and returns from the test without throwing, so the handler
        // below doesn't see it.
        FAIL() << "a motion named Loose was accepted";
    }
    catch (std::exception const& e)
    {
        // The message has to name both the field and the accepted names with their numbers, so
        // that the description can be corrected from the message alone.
        EXPECT_NE(std::string(e.what()).find("m_XMotion"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Locked 0, Limited 1, Free 2"), std::string::npos) << e.what();
    }
}
