/*
 * Checks two lookups by class ID: which components a class needs on its game object, and whether a
 * game object may hold several of that class. Requirements are inherited from base classes, while
 * multiple inclusion is not. An unknown ID gives an empty set or false instead of an error.
 */
#include "Runtime/Misc/ComponentRequirement.h"
#include "tests/Misc/MiscTestSupport.h"

#include <gtest/gtest.h>

TEST(ComponentRequirement, RequiredSetsFollowTheClassHierarchy)
{
    struct Case
    {
        int classID;
        RequiredComponents required;
    };
    Case const cases[] = {
        {ClassID(MeshRenderer), {ClassID(Transform)}},  // through Renderer
        {ClassID(HingeJoint), {ClassID(Rigidbody)}},    // through Joint
        {ClassID(GUILayer), {ClassID(Camera)}},         // through RenderLayer
        {ClassID(BoxCollider), {ClassID(Transform)}},
        {ClassID(AudioSource), {ClassID(Transform)}},
        {ClassID(MonoBehaviour), {}},
        {ClassID(Transform), {}},
        {ClassID(GameObject), {}},
        {9999, {}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.required, FindRequiredComponentsForComponent(c.classID)) << c.classID;
}

TEST(ComponentRequirement, MultipleInclusionIsPerExactClass)
{
    // HingeJoint may repeat while its base Joint and its sibling SpringJoint may not, so the
    // answer cannot come from the base class.
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID(MonoBehaviour)));
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID(AudioSource)));
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID(HingeJoint)));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(SpringJoint)));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(Joint)));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID(Transform)));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(4321));
}

// The tables are built once: a second build does not change what the first found.
TEST(ComponentRequirement, TablesAreBuiltOnce)
{
    // The address is kept and not a copy, so a rebuild that moved the entry would fail the
    // comparison.
    RequiredComponents const* first = &FindRequiredComponentsForComponent(ClassID(MeshRenderer));
    InitComponentRequirements();
    EXPECT_EQ(first, &FindRequiredComponentsForComponent(ClassID(MeshRenderer)));
    EXPECT_EQ(RequiredComponents{ClassID(Transform)}, *first);
}
