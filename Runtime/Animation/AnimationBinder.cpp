#include "Runtime/Animation/AnimationBinder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstring>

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

AnimationBinder& GetAnimationBinder()
{
    static AnimationBinder binder;
    return binder;
}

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
    // Material properties are bound by the animation component's own binding
    if (classID == ClassID(Material))
        return false;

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
    bound.targetPtr = pointer;
    bound.targetType = type;
    bound.targetObject = component;
    return true;
}
