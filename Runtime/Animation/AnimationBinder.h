#pragma once

// Resolves a clip curve's key (path below the animated object, class, attribute, script) to the value
// it drives: a transform's local rotation, position or scale, a float or bool field of a component
// or script found by name in the class's type tree, or a property of a renderer's material. One binder serves the process; it keeps one type
// tree per class (scripts' trees differ per script and are made for each resolution).

#include "Runtime/BaseClasses/ClassIDs.h"

#include <map>
#include <memory>
#include <vector>

class Object;
class Renderer;
class Transform;
class TypeTree;
namespace Krelo
{
class Material;
}

// What a bound curve writes.
enum BoundCurveKind
{
    kUnbound = 0,
    kBindFloat = 1,
    kBindTransformRotation = 2,
    kBindTransformPosition = 3,
    kBindTransformScale = 4,
    kBindFloatToBool = 5,
    kBindMaterialFloat = 6,
    // One component of a colour or vector property.
    kBindMaterialColor = 7,
    kBindMaterialTextureRotation = 8,
    // Texture scale x, scale y, offset x, offset y (components 0 to 3).
    kBindMaterialTextureScaleOffset = 9,
    kBindKindMask = 0xF
};

// Material kinds also carry the property name (bits 4 to 23) and the component (bits 28 to 31).
inline int MaterialBindingName(int type) { return (type >> 4) & 0xFFFFF; }
inline int MaterialBindingComponent(int type) { return static_cast<int>(static_cast<unsigned>(type) >> 28); }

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
    // The address of the value written; for material kinds the index of a BoundMaterial.
    void* targetPtr = nullptr;
    int targetType = kUnbound;
    int stateMask = 0;
    // The transform, component or script written.
    Object* targetObject = nullptr;
};

// One (renderer, material slot) that material curves write; the instance is cached for one update.
struct BoundMaterial
{
    int materialIndex = 0;
    Renderer* renderer = nullptr;
    Krelo::Material* instance = nullptr;
};

// Each distinct key of a rebind with its bound-curve index.
typedef std::map<CurveID, int> CurveIDLookup;

class AnimationBinder
{
public:
    AnimationBinder();
    ~AnimationBinder();

    // Resolves one key below root: the game object by path, its first component of the key's class
    // (by class alone), then the attribute. False, bound left as it was, when any step fails.
    bool BindCurve(CurveID const& curve, BoundCurve& bound, Transform& root);
    // Resolves every key of the lookup below root; unresolved keys are dropped and the remaining
    // indices compacted. Fills the topmost driven transforms and the union of their change bits.
    void BindCurves(CurveIDLookup& lookup, Transform& root, std::vector<BoundCurve>& bound,
                    std::vector<BoundMaterial>& materials, std::vector<Transform*>& roots, int& transformChangedMask);
    // The address and kind of attribute on target; false when the attribute is no float or bool field
    // of it (or, for Transform, none of its three local values). For class Material the target is a
    // renderer and the attribute "[index].name.component"; the pointer is then the material index.
    bool CalculateTargetPtr(int classID, Object* target, char const* attribute, void** pointer, int* type);

private:
    std::map<int, std::unique_ptr<TypeTree>> m_TypeTrees;
};

AnimationBinder& GetAnimationBinder();

// Adds the key with index next (and advances next) when it is new.
void InsertCurveIDIntoLookup(CurveID const& id, CurveIDLookup& lookup, int& next);
