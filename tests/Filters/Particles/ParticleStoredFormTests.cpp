// The stored forms of the particle components: field names, types, order and editor flags of each
// class's type tree after its base class's fields, with the versions the tolerant reader compares.

#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Filters/Particles/MeshParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Filters/Particles/ParticleTestSupport.h"

#include <iterator>

namespace
{
// One expected entry of a type tree. The name is the stored one, which can differ from the C++
// member: m_MinEmission is stored as "minEmission", and some names contain spaces or a question
// mark.
struct Field
{
    char const* name;
    char const* type;
    int metaFlags; // of the editor bits 1 and 2048
};

using StoredFormTest = ParticleTest;

// The class's last fields, in stored order.
void ExpectLastFields(int classID, std::vector<Field> const& fields, int version)
{
    // The tree is generated from a live object, so the class has to be registered with the engine
    // before it can be produced here.
    Object* object = Object::Produce(classID);
    ASSERT_NE(object, nullptr) << classID;
    TypeTree tree;
    GenerateTypeTree(*object, &tree);
    EXPECT_EQ(tree.m_Version, version) << classID;
    // The tree also holds the base class's fields, so it may be longer than the list but not
    // shorter. The check also protects the subtraction below, which is unsigned and would wrap
    // round on a short tree.
    ASSERT_GE(tree.m_Children.size(), fields.size()) << classID;
    auto child = tree.m_Children.begin();
    // Skips the fields in front: for a list of 16 the walk begins at the sixteenth child from the
    // end. From there list and tree advance together, so a field that was added, removed or moved
    // shows up as mismatched names.
    std::advance(child, tree.m_Children.size() - fields.size());
    for (const Field& f : fields)
    {
        EXPECT_EQ(child->m_Name, f.name) << classID;
        EXPECT_EQ(child->m_TypeName, f.type) << classID << " " << f.name;
        // 2049 is 2048 + 1, the two bits this test covers; other flags on the field are ignored.
        // An expected 0 means that neither of the two is set.
        EXPECT_EQ(child->m_MetaFlags & 2049, f.metaFlags) << classID << " " << f.name;
        ++child;
    }
    // The object was produced directly and not through Make, so TearDown doesn't know of it and it
    // has to be destroyed here.
    DestroyObject(object);
}

TEST_F(StoredFormTest, EmittersStoreTheirSettingsInOrder)
{
    // The 14 settings both emitters share. They come before each emitter's own fields, so a change
    // to this part alters the stored form of both classes.
    const std::vector<Field> base = {
        {"m_Emit", "bool", 2048},           {"minSize", "float", 2048},          {"maxSize", "float", 2048},
        {"minEnergy", "float", 2048},       {"maxEnergy", "float", 2048},        {"minEmission", "float", 2048},
        {"maxEmission", "float", 2048},     {"worldVelocity", "Vector3f", 2048}, {"localVelocity", "Vector3f", 2048},
        {"rndVelocity", "Vector3f", 2048},  {"emitterVelocityScale", "float", 0}, {"tangentVelocity", "Vector3f", 0},
        {"Simulate in Worldspace?", "bool", 0}, {"m_OneShot", "bool", 0}};
    // The ellipsoid emitter adds 2 fields to the shared ones, 16 in all; the mesh emitter below
    // adds 5 and has 19.
    std::vector<Field> ellipsoid = base;
    ellipsoid.push_back({"m_Ellipsoid", "Vector3f", 2048});
    ellipsoid.push_back({"m_MinEmitterRange", "float", 0});
    ExpectLastFields(ClassID(EllipsoidParticleEmitter), ellipsoid, 2);
    std::vector<Field> mesh = base;
    mesh.push_back({"m_InterpolateTriangles", "bool", 0});
    mesh.push_back({"m_Systematic", "bool", 0});
    mesh.push_back({"m_MinNormalVelocity", "float", 0});
    mesh.push_back({"m_MaxNormalVelocity", "float", 0});
    mesh.push_back({"m_Mesh", "PPtr<Mesh>", 0});
    ExpectLastFields(ClassID(MeshParticleEmitter), mesh, 2);
}

TEST_F(StoredFormTest, AnimatorRendererAndCollider)
{
    // The five animation colours are stored as separate numbered fields and not as one array, so
    // each has its own name and flags.
    ExpectLastFields(ClassID(ParticleAnimator),
                     {{"Does Animate Color?", "bool", 0},      {"colorAnimation[0]", "ColorRGBA", 2048},
                      {"colorAnimation[1]", "ColorRGBA", 2048}, {"colorAnimation[2]", "ColorRGBA", 2048},
                      {"colorAnimation[3]", "ColorRGBA", 2048}, {"colorAnimation[4]", "ColorRGBA", 2048},
                      {"worldRotationAxis", "Vector3f", 0},     {"localRotationAxis", "Vector3f", 0},
                      {"sizeGrow", "float", 2048},              {"rndForce", "Vector3f", 2048},
                      {"force", "Vector3f", 2048},              {"damping", "float", 2048},
                      {"stopSimulation", "bool", 1},            {"autodestruct", "bool", 0}},
                     1);
    // The three curves carry only bit 1, unlike the stretch mode and length scale, which carry
    // only 2048.
    ExpectLastFields(ClassID(ParticleRenderer),
                     {{"m_CameraVelocityScale", "float", 0}, {"m_StretchParticles", "int", 2048},
                      {"m_LengthScale", "float", 2048},      {"m_VelocityScale", "float", 0},
                      {"m_MaxParticleSize", "float", 0},     {"m_HeightCurve", "AnimationCurve", 1},
                      {"m_WidthCurve", "AnimationCurve", 1}, {"m_RotationCurve", "AnimationCurve", 1},
                      {"UV Animation", "UVAnimation", 0}},
                     2);
    // None of the collider's fields has either editor bit, and its version is 1 like the
    // animator's.
    ExpectLastFields(ClassID(WorldParticleCollider),
                     {{"m_BounceFactor", "float", 0},
                      {"m_CollisionEnergyLoss", "float", 0},
                      {"m_CollidesWith", "BitField", 0},
                      {"m_SendCollisionMessage", "bool", 0},
                      {"m_MinKillVelocity", "float", 0}},
                     1);
}
} // namespace
