/*
 * Turns the keys of animation curves into raw write targets: an address inside a component, or a
 * material slot index, plus a packed kind. Keys are first gathered through
 * InsertCurveIDIntoLookup, which numbers them without gaps. BindCurves then walks that lookup,
 * finds the object and component for each key and asks CalculateTargetPtr where its attribute
 * lives. Keys that fail are erased and the survivors renumbered, so lookup values and the bound
 * array stay in step. The type trees used for field lookups are kept in the binder and shared by
 * its callers.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/Word.h"
#include "External/glazewerk/Library/FastPropertyName.h"

#include <cstring>
#include <set>
#include <string>

namespace
{
// Compares only as many characters as the prefix has, so "m_LocalPosition.x" matches
// "m_LocalPosition" too.
bool AttributeBeginsWith(char const* text, char const* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// "[index].name.component", "name.component" or "name" of a material property.
bool CalculateMaterialTarget(char const* attribute, void** pointer, int* type)
{
    std::string const whole = attribute;
    int materialIndex = 0;
    std::string property = whole;
    if (!whole.empty() && whole[0] == '[')
    {
        // The first dot ends the index part: "[2]._Color.g" gives index 2 and property "_Color.g".
        // Without brackets the index stays 0.
        size_t const dot = whole.find('.');
        if (dot == std::string::npos)
            return false;
        materialIndex = StringToInt(whole.substr(1));
        property = whole.substr(dot + 1);
    }
    if (materialIndex < 0)
        return false;
    int kind = kBindMaterialFloat;
    int component = 0;
    std::string name = property;
    size_t const dot = property.find('.');
    if (dot != std::string::npos)
    {
        name = property.substr(0, dot);
        // A name that ends in a dot has no selector character to read, so it is refused before
        // property[dot + 1] is used.
        if (dot + 1 >= property.size())
            return false;
        char const selector = property[dot + 1];
        // The last character tells x from y in texture selectors: "_MainTex.offset.x" gives
        // component 2, and "_MainTex.scale.y" gives component 1.
        char const last = whole.back();
        bool const lastCharacter = dot + 2 == property.size();
        kind = kBindMaterialColor;
        switch (selector)
        {
        // A lone "r" is the red component, 0. A longer word starting with r selects the texture
        // rotation instead.
        case 'r':
            if (!lastCharacter)
                kind = kBindMaterialTextureRotation;
            break;
        case 'x': component = 0; break;
        case 'g': case 'y': component = 1; break;
        case 'b': case 'z': component = 2; break;
        case 'a': case 'w': component = 3; break;
        case 'o': kind = kBindMaterialTextureScaleOffset; component = last == 'x' ? 2 : 3; break;
        case 's': kind = kBindMaterialTextureScaleOffset; component = last == 'x' ? 0 : 1; break;
        default: *pointer = nullptr; *type = kUnbound; return false;
        }
    }
    // The name travels as its index, packed above the four kind bits. Kind 7 with name index 5 and
    // component 2 becomes 0x20000057. MaterialBindingName reads back 20 bits, so the index has to
    // stay below 0x100000. The pointer carries the material index as a number and must not be
    // dereferenced.
    Glazewerk::FastPropertyName propertyName;
    propertyName.SetName(name.c_str());
    *type = kind | (propertyName.index << 4) | static_cast<int>(static_cast<unsigned>(component) << 28);
    *pointer = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
    return true;
}

// The change bit of a transform attribute.
int TransformChangeBit(char const* attribute)
{
    if (AttributeBeginsWith(attribute, "m_LocalRotation"))
        return Transform::kRotationChanged;
    if (AttributeBeginsWith(attribute, "m_LocalPosition"))
        return Transform::kPositionChanged;
    if (AttributeBeginsWith(attribute, "m_LocalScale"))
        return Transform::kScaleChanged;
    return 0;
}

// The topmost marked transforms below (and including) transform, in child order.
void CalculateTransformRoots(Transform& transform, std::set<Transform*> const& marked, std::vector<Transform*>& roots)
{
    if (marked.count(&transform) != 0)
    {
        roots.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); i++)
        if (Transform* child = transform.GetChild(i))
            CalculateTransformRoots(*child, marked, roots);
}
} // namespace

// A key already present keeps its first index and next stays put, so the indices run from 0 to
// lookup.size() - 1. BindCurves sizes its array by that count and indexes it with these values.
void InsertCurveIDIntoLookup(CurveID const& id, CurveIDLookup& lookup, int& next)
{
    if (lookup.insert(std::make_pair(id, next)).second)
        next++;
}

// Paths and attributes are compared by content, not by address, so equal texts held by different
// clips count as one key and share one bound entry.
bool CurveID::operator<(CurveID const& other) const
{
    if (classID != other.classID)
        return classID < other.classID;
    if (int const byPath = std::strcmp(path, other.path))
        return byPath < 0;
    if (int const byAttribute = std::strcmp(attribute, other.attribute))
        return byAttribute < 0;
    return script < other.script;
}

AnimationBinder::AnimationBinder() = default;
AnimationBinder::~AnimationBinder() = default;

// The binder is built on the first call and lives until the process exits, so its cached type
// trees outlast single rebinds.
AnimationBinder& GetAnimationBinder()
{
    static AnimationBinder binder;
    return binder;
}

// Tries the transform's values by exact name, then material properties, then a field lookup in a
// type tree. Callers should use pointer and type only after a true result.
bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, char const* attribute, void** pointer, int* type)
{
    if (target == nullptr || attribute == nullptr)
        return false;
    if (classID == ClassID(Transform))
    {
        Transform* transform = static_cast<Transform*>(target);
        struct Local
        {
            char const* name;
            void* address;
            int kind;
        };
        Local const locals[] = {{"m_LocalPosition", &transform->m_LocalPosition, kBindTransformPosition},
                                {"m_LocalScale", &transform->m_LocalScale, kBindTransformScale},
                                {"m_LocalRotation", &transform->m_LocalRotation, kBindTransformRotation}};
        for (Local const& local : locals)
        {
            if (std::strcmp(attribute, local.name) == 0)
            {
                *pointer = local.address;
                *type = local.kind;
                return true;
            }
        }
    }
    // The index and name are not checked against the renderer's materials here; that waits until
    // Animation::GetInstantiatedMaterial needs the slot.
    if (classID == ClassID(Material))
        return dynamic_cast<Renderer*>(target) != nullptr && CalculateMaterialTarget(attribute, pointer, type);

    // A field by name in the class's type tree; scripts of one class ID differ, so theirs is not kept
    bool const script = classID == ClassID(MonoBehaviour);
    std::unique_ptr<TypeTree> scriptTree;
    TypeTree* tree = nullptr;
    if (script)
    {
        scriptTree.reset(new TypeTree());
        GenerateTypeTree(*target, scriptTree.get(), kSkipSceneLinks);
        tree = scriptTree.get();
    }
    else
    {
        // The first target seen of a class supplies the tree, and later targets of that class
        // reuse it. This works because the tree is read for offsets, which are added to whichever
        // target is passed in.
        std::unique_ptr<TypeTree>& cached = m_TypeTrees[classID];
        if (cached == nullptr)
        {
            cached.reset(new TypeTree());
            GenerateTypeTree(*target, cached.get(), kSkipSceneLinks);
        }
        tree = cached.get();
    }
    TypeTree const* node = FindAttributeInTypeTree(*tree, attribute);
    if (node == nullptr)
        return false;
    // An offset is relative to the object, whereas m_FieldAddress is absolute and belongs to the
    // one object the tree was made from. It is therefore accepted only for scripts, whose tree is
    // fresh, and only for fields directly under the tree's root.
    void* address = nullptr;
    if (node->m_OffsetInObject >= 0)
        address = reinterpret_cast<char*>(target) + node->m_OffsetInObject;
    else if (script && node->m_FieldAddress != nullptr && node->m_Parent == tree)
        address = node->m_FieldAddress;
    else
        return false;
    if (node->m_TypeName == "float")
        *type = kBindFloat;
    else if (node->m_TypeName == "bool")
        *type = kBindFloatToBool;
    else
        return false;
    *pointer = address;
    return true;
}

// An empty path means root itself. The key's script is not consulted, unlike in BindCurves.
bool AnimationBinder::BindCurve(CurveID const& curve, BoundCurve& bound, Transform& root)
{
    Transform* transform = curve.path[0] == '\0' ? &root : FindRelativeTransformWithPath(root, curve.path);
    Krelo::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
        return false;
    Object* component = gameObject->QueryComponentImplementation(curve.classID);
    if (component == nullptr)
        return false;
    void* pointer = nullptr;
    int type = kUnbound;
    if (!CalculateTargetPtr(curve.classID, component, curve.attribute, &pointer, &type))
        return false;
    // Written only once every step has succeeded; stateMask is left alone.
    bound.targetPtr = pointer;
    bound.targetType = type;
    bound.targetObject = component;
    return true;
}

void AnimationBinder::BindCurves(CurveIDLookup& lookup, Transform& root, std::vector<BoundCurve>& bound,
                                 std::vector<BoundMaterial>& materials, std::vector<Transform*>& roots,
                                 int& transformChangedMask)
{
    // 1. One zeroed entry per key; no roots, no change bits, no marks.
    bound.assign(lookup.size(), BoundCurve());
    roots.clear();
    transformChangedMask = 0;
    std::set<Transform*> marked;

    // 2. Each key in key order; the unresolved ones leave the lookup.
    bool erased = false;
    for (CurveIDLookup::iterator i = lookup.begin(); i != lookup.end();)
    {
        // The iterator moves on before the body runs, because erasing a map element invalidates
        // iterators to that element only.
        CurveIDLookup::iterator const current = i++;
        CurveID const& id = current->first;
        // Uses the index handed out at insertion, not the position in key order. An entry whose
        // key fails stays kUnbound, which is how step 3 recognises it.
        BoundCurve& entry = bound[static_cast<size_t>(current->second)];
        Transform* transform = id.path[0] == '\0' ? &root : FindRelativeTransformWithPath(root, id.path);
        Krelo::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        Object* component = nullptr;
        if (gameObject != nullptr)
        {
            // Material curves are resolved on the renderer that holds the materials. Scripts share
            // one class ID, so the key's script is needed to pick the right component.
            if (id.classID == ClassID(Material))
                component = gameObject->QueryComponentImplementation(ClassID(Renderer));
            else if (id.classID == ClassID(MonoBehaviour))
                component = GetComponentWithScript(*gameObject, id.classID, id.script);
            else
                component = gameObject->QueryComponentImplementation(id.classID);
        }
        void* pointer = nullptr;
        int type = kUnbound;
        if (component == nullptr || !CalculateTargetPtr(id.classID, component, id.attribute, &pointer, &type))
        {
            lookup.erase(current);
            erased = true;
            continue;
        }
        if (id.classID == ClassID(Transform))
        {
            marked.insert(transform);
            transformChangedMask |= TransformChangeBit(id.attribute);
        }
        entry.targetPtr = pointer;
        entry.targetType = type;
        entry.targetObject = component;
        if ((type & kBindKindMask) > kBindFloatToBool)
        {
            // Material slots are shared by (renderer, index) and kept across rebinds
            Renderer* renderer = static_cast<Renderer*>(component);
            // For material kinds this pointer is the material index from CalculateMaterialTarget.
            int const index = static_cast<int>(reinterpret_cast<intptr_t>(pointer));
            size_t slot = 0;
            while (slot < materials.size() && !(materials[slot].renderer == renderer && materials[slot].materialIndex == index))
                slot++;
            if (slot == materials.size())
            {
                BoundMaterial material;
                material.materialIndex = index;
                material.renderer = renderer;
                materials.push_back(material);
            }
            // The material index is replaced by the slot number: if index 1 of this renderer sits
            // in materials[3], targetPtr becomes 3. Existing slots are never moved here, so slot
            // numbers stay valid while the list grows.
            entry.targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(slot));
        }
    }

    // 3. Compact the entries that bound and renumber the lookup.
    if (erased)
    {
        // With no key left there is nothing to renumber; roots and the change mask are already
        // empty from step 1.
        if (lookup.empty())
        {
            bound.clear();
            return;
        }
        // With four entries of which number 1 failed, newIndex is {0, -1, 1, 2} and the key that
        // held 3 now holds 2. Every key still in the lookup resolved to a nonzero kind, so none of
        // them picks up -1.
        std::vector<int> newIndex(bound.size(), -1);
        size_t kept = 0;
        for (size_t i = 0; i < bound.size(); i++)
        {
            if (bound[i].targetType == kUnbound)
                continue;
            newIndex[i] = static_cast<int>(kept);
            // Copying in place works because kept never runs ahead of i.
            bound[kept++] = bound[i];
        }
        bound.resize(kept);
        for (auto& entry : lookup)
            entry.second = newIndex[static_cast<size_t>(entry.second)];
    }

    // 4. The topmost driven transforms.
    CalculateTransformRoots(root, marked, roots);
}
