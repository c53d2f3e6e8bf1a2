#pragma once

// Resolves a clip curve's key (path below the animated object, class, attribute, script) to the value
// it drives: a transform's local rotation, position or scale, or a float or bool field of a component
// or script found by name in the class's type tree. One binder serves the process; it keeps one type
// tree per class (scripts' trees differ per script and are made for each resolution).

#include "Runtime/BaseClasses/ClassIDs.h"

#include <map>
#include <memory>

class Object;
class Transform;
class TypeTree;

// What a bound curve writes.
enum BoundCurveKind
{
    kUnbound = 0,
    kBindFloat = 1,
    kBindTransformRotation = 2,
    kBindTransformPosition = 3,
    kBindTransformScale = 4,
    kBindFloatToBool = 5
};

// A curve's key; ordered by class ID, path, attribute, then script.
struct CurveID
{
    char const* path = "";
    int classID = 0;
    char const* attribute = "";
    Object* script = nullptr;

    bool operator<(CurveID const& other) const;
};

struct BoundCurve
{
    // The address of the value written.
    void* targetPtr = nullptr;
    int targetType = kUnbound;
    int stateMask = 0;
    // The transform, component or script written.
    Object* targetObject = nullptr;
};

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();

    // Resolves one key below root: the game object by path, its first component of the key's class
    // (by class alone), then the attribute. False, bound left as it was, when any step fails.
    bool BindCurve(CurveID const& curve, BoundCurve& bound, Transform& root);
    // The address and kind of attribute on target; false when the attribute is no float or bool field
    // of it (or, for Transform, none of its three local values).
    bool CalculateTargetPtr(int classID, Object* target, char const* attribute, void** pointer, int* type);

private:
    std::map<int, std::unique_ptr<TypeTree>> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();
