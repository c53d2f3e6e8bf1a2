/*
 * Answers two questions about a component class: what it requires and whether it may be repeated
 * on one game object. Both queries first run InitComponentRequirements, which turns the constant
 * name lists into maps keyed by class ID. Requirements are spread to derived classes while the map
 * is built, so a query is a single lookup.
 */
#include "Runtime/Misc/ComponentRequirement.h"

#include "Runtime/BaseClasses/Object.h"

#include <algorithm>
#include <map>

namespace
{
std::map<int, RequiredComponents> gRequiredClasses;
std::map<int, bool> gAllowsMultipleInclusion;

struct Requirement
{
    char const* className;
    char const* requiredClassName;
};

// Only direct requirements are listed: Joint names Rigidbody, and that a Rigidbody needs a
// Transform is found by asking again for Rigidbody.
Requirement const kRequirements[] = {
    {"Renderer", "Transform"},
    {"MeshFilter", "Transform"},
    {"ParticleAnimator", "Transform"},
    {"EllipsoidParticleEmitter", "Transform"},
    {"WorldParticleCollider", "Transform"},
    {"Camera", "Transform"},
    {"Light", "Transform"},
    {"Rigidbody", "Transform"},
    {"GUIElement", "Transform"},
    {"AudioSource", "Transform"},
    {"AudioListener", "Transform"},
    {"TextMesh", "Transform"},
    {"Collider", "Transform"},
    {"Joint", "Rigidbody"},
    {"RenderLayer", "Camera"},
    {"ConstantForce", "Rigidbody"},
    {"Halo", "Transform"},
};

char const* const kMultipleInclusionClasses[] = {"HingeJoint", "FixedJoint",  "CharacterJoint", "ConfigurableJoint",
                                                 "AudioSource", "Skybox", "MonoBehaviour"};

void InsertSorted(RequiredComponents& set, int classID)
{
    // Adding 9 to {4, 20} stops at 20 and inserts before it; adding 20 again finds it present and
    // changes nothing.
    RequiredComponents::iterator at = std::lower_bound(set.begin(), set.end(), classID);
    if (at == set.end() || *at != classID)
        set.insert(at, classID);
}
} // namespace

void AddRequiredClassIMPL(std::string const& className, std::string const& requiredClassName)
{
    int classID = Object::StringToClassID(className);
    int required = Object::StringToClassID(requiredClassName);
    // A class this program does not register has no components to require or be required.
    if (classID == -1 || required == -1)
        return;
    std::vector<int> derived;
    Object::FindAllDerivedClasses(classID, &derived, false);
    for (int id : derived)
        InsertSorted(gRequiredClasses[id], required);
    InsertSorted(gRequiredClasses[classID], required);
}

void InitComponentRequirements()
{
    static bool gIsInitialized = false;
    if (gIsInitialized)
        return;
    gIsInitialized = true;
    // Entries added through AddRequiredClassIMPL before the first initialization are dropped here.
    gRequiredClasses.clear();
    gAllowsMultipleInclusion.clear();
    for (Requirement const& requirement : kRequirements)
        AddRequiredClassIMPL(requirement.className, requirement.requiredClassName);
    for (char const* name : kMultipleInclusionClasses)
    {
        int classID = Object::StringToClassID(name);
        if (classID != -1)
            gAllowsMultipleInclusion[classID] = true;
    }
}

RequiredComponents const& FindRequiredComponentsForComponent(int classID)
{
    InitComponentRequirements();
    // Static, so that the returned reference stays valid after the call.
    static RequiredComponents const none;
    std::map<int, RequiredComponents>::const_iterator found = gRequiredClasses.find(classID);
    return found != gRequiredClasses.end() ? found->second : none;
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    InitComponentRequirements();
    // A class without an entry gets one here with the value false. Unlike requirements, permission
    // is not passed on to derived classes.
    return gAllowsMultipleInclusion[classID];
}
