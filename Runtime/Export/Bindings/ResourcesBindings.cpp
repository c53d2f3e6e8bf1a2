// Assets for scripts: the resource container and built-in resources by path, a downloaded bundle's
// assets and its unloading, engine objects by class name and the objects of a data file.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/AssetCollector.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

#include <iterator>
#include <set>
#include <vector>

namespace
{
// The class a Load or LoadAll type names; a null type raises the null-reference exception.
MonoClass* RequiredClass(MonoReflectionType* type)
{
    // Callers use this in two ways: the loaders below need the class itself, while the bindings
    // call it first just for the exception and drop the result.
    MonoClass* klass = GetClassFromReflectionType(type);
    if (klass == nullptr)
        RaiseNullException("");
    return klass;
}

// A class counts as a subclass of itself, so an exact match passes. With interfaces set, a wrapper
// that implements the requested interface passes too. A null wrapper never matches.
bool WrapperIsOfClass(MonoObject* wrapper, MonoClass* klass, bool interfaces)
{
    return wrapper != nullptr && mono_class_is_subclass_of(mono_object_get_class(wrapper), klass, interfaces);
}

// The cast is static, so the class test must come first. The object is dereferenced at once; both
// callers skip null objects before they get here.
Krelo::GameObject* AsGameObject(Object* object)
{
    return object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<Krelo::GameObject*>(object) : nullptr;
}

// The first entry of [begin, end) whose object is of the type, or the first such component of a game
// object entry; null when none is.
template <class Iterator, class ObjectOf>
MonoObject* LoadFirst(Iterator begin, Iterator end, ObjectOf objectOf, MonoReflectionType* type)
{
    MonoClass* klass = RequiredClass(type);
    for (Iterator entry = begin; entry != end; ++entry)
    {
        Object* object = objectOf(*entry);
        // An entry whose object is gone does not end the search; the next entry may still match.
        if (object == nullptr)
            continue;
        MonoObject* wrapper = ObjectToMonoObjectImpl(object);
        // The entry itself is tried before its components. Asked for the game object class, a game
        // object entry returns itself; asked for a component class, it fails here and its
        // components are searched next.
        if (WrapperIsOfClass(wrapper, klass, true))
            return wrapper;
        if (Krelo::GameObject* gameObject = AsGameObject(object))
            if (MonoObject* component = MonoGetComponentImplementation(*gameObject, type))
                return component;
    }
    return nullptr;
}

// Every kept entry's object of the type, each game object followed by its first component of the type.
template <class Iterator, class ObjectOf, class Keep>
MonoArray* LoadEvery(Iterator begin, Iterator end, ObjectOf objectOf, Keep keep, MonoReflectionType* type)
{
    MonoClass* klass = RequiredClass(type);
    // Matches are gathered first because a managed array needs its length when it is made.
    std::vector<MonoObject*> found;
    for (Iterator entry = begin; entry != end; ++entry)
    {
        // The filter runs before the object is fetched, so entries outside the wanted path cost no
        // object lookup.
        if (!keep(*entry))
            continue;
        Object* object = objectOf(*entry);
        if (object == nullptr)
            continue;
        MonoObject* wrapper = ObjectToMonoObjectImpl(object);
        // Unlike LoadFirst, a match here does not end the work on this entry, so one game object
        // can add both itself and a component.
        if (WrapperIsOfClass(wrapper, klass, true))
            found.push_back(wrapper);
        if (Krelo::GameObject* gameObject = AsGameObject(object))
            if (MonoObject* component = MonoGetComponentImplementation(*gameObject, type))
                found.push_back(component);
    }
    // The elements are typed as the base Object class whatever type was asked for, so a script has
    // to cast them.
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->GetBuiltinMonoClass("Object"), uintptr_t(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(array, i, found[i]);
    return array;
}

Object* ContainerObject(ResourceManager::Container::value_type const& entry)
{
    return entry.second;
}

// A bundle's container maps a path to a record, so the object is one member deeper than in the
// resource container. These two small functions hide that difference from the loaders.
Object* BundleObject(AssetBundle::Container::value_type const& entry)
{
    return entry.second.asset;
}

ResourceManager::range ResourceEntries(std::string const& path)
{
    ResourceManager* resources = GetResourceManager();
    // Without a resource manager the default range has equal ends, so Load finds nothing and
    // returns null.
    if (resources == nullptr)
        return ResourceManager::range();
    // The path is looked up in lower case: "Textures/Wood" is searched as "textures/wood", so a
    // script need not match the case.
    return resources->GetPathRange(ToLower(path));
}
} // namespace

KRELO_BINDING MonoObject* Resources_CUSTOM_Load(MonoString* path, MonoReflectionType* type)
{
    return InvokeBinding<MonoObject*>([&] {
        // Checks the type before the path is converted and looked up, so a null type raises even
        // when the path matches nothing.
        RequiredClass(type);
        ResourceManager::range entries = ResourceEntries(MonoStringToCpp(path));
        return LoadFirst(entries.first, entries.second, &ContainerObject, type);
    });
}

KRELO_BINDING MonoArray* Resources_CUSTOM_LoadAll(MonoString* path, MonoReflectionType* type)
{
    return InvokeBinding<MonoArray*>([&] {
        RequiredClass(type);
        ResourceManager* resources = GetResourceManager();
        ResourceManager::range entries = resources != nullptr ? resources->GetAll() : ResourceManager::range();
        // Lowered once here and captured by reference in the filter, which is used only while
        // LoadEvery runs.
        std::string const prefix = ToLower(MonoStringToCpp(path));
        auto keep = [&](ResourceManager::Container::value_type const& entry) { return StartsWithPath(entry.first, prefix); };
        return LoadEvery(entries.first, entries.second, &ContainerObject, keep, type);
    });
}

KRELO_BINDING MonoObject* Resources_CUSTOM_GetBuiltinResource(MonoReflectionType* type, MonoString* path, int hideFlags)
{
    // Unlike Load, a null type raises nothing here: it gives class ID -1, the same as a class the
    // engine has no ID for, and the script gets null.
    MonoClass* klass = GetClassFromReflectionType(type);
    int const classID = klass != nullptr ? GetClassIDFromMonoClass(klass) : -1;
    if (classID == -1)
        return nullptr;
    Object* resource = GetBuiltinResourceManager().GetResource(classID, MonoStringToCpp(path), hideFlags);
    MonoObject* wrapper = ObjectToMonoObjectImpl(resource);
    // Checks the found resource against the requested class once more, this time without
    // interfaces, so a resource of another class comes back as null.
    return WrapperIsOfClass(wrapper, klass, false) ? wrapper : nullptr;
}

KRELO_BINDING MonoObject* Resources_CUSTOM_LoadAssetAtPath(MonoString*, MonoReflectionType*)
{
    return nullptr;
}

KRELO_BINDING MonoObject* AssetBundle_Get_Custom_PropMainAsset(MonoObject* self)
{
    return InvokeBinding<MonoObject*>([&] { return ObjectToMonoObjectImpl(GetReference<AssetBundle>(self).m_MainAsset.asset); });
}

KRELO_BINDING MonoObject* AssetBundle_CUSTOM_Load(MonoObject* self, MonoString* name, MonoReflectionType* type)
{
    return InvokeBinding<MonoObject*>([&] {
        RequiredClass(type);
        // Names in a bundle are looked up in lower case as well, so AssetBundle.Load ignores case
        // just as Resources.Load does.
        AssetBundle::range entries = GetReference<AssetBundle>(self).GetPathRange(ToLower(MonoStringToCpp(name)));
        return LoadFirst(entries.first, entries.second, &BundleObject, type);
    });
}

KRELO_BINDING MonoArray* AssetBundle_CUSTOM_LoadAll(MonoObject* self, MonoReflectionType* type)
{
    return InvokeBinding<MonoArray*>([&] {
        RequiredClass(type);
        AssetBundle::range entries = GetReference<AssetBundle>(self).GetAll();
        // A bundle's LoadAll takes no path, so the filter accepts each entry and only the type
        // decides.
        auto all = [](AssetBundle::Container::value_type const&) { return true; };
        return LoadEvery(entries.first, entries.second, &BundleObject, all, type);
    });
}

KRELO_BINDING void AssetBundle_CUSTOM_Preload(MonoObject*, MonoString*) {}

KRELO_BINDING void AssetBundle_CUSTOM_Unload(MonoObject* self, MonoBoolean unloadAllLoadedObjects)
{
    InvokeBinding<int>([&] {
        UnloadAssetBundle(GetReference<AssetBundle>(self), unloadAllLoadedObjects != 0);
        return 0;
    });
}

KRELO_BINDING MonoObject* AssetUtility_CUSTOM_CreateEngineObject(MonoString* className)
{
    // A negative ID means the name is no known class; Produce is then not called and the script
    // gets null.
    int const classID = Object::StringToClassID(MonoStringToCpp(className));
    Object* made = classID >= 0 ? Object::Produce(classID, 0, kObjectCreationDefault) : nullptr;
    if (made == nullptr)
        return nullptr;
    // Puts the new object into its default state before a script can see it.
    made->Reset();
    return ObjectToMonoObjectImpl(made);
}

KRELO_BINDING MonoObject* AssetUtility_CUSTOM_LoadWithPathAndFileID(MonoString* path, int index)
{
    PersistentManager* persistent = GetPersistentManager();
    // Turning away negative indices here also means that the conversion to an unsigned type below
    // keeps the value.
    if (persistent == nullptr || index < 0)
        return nullptr;
    // The set is sorted, so index counts through the file's object IDs in ascending order, and
    // that order is what makes an index repeatable between calls.
    std::set<SInt32> ids;
    persistent->GetObjectIDsAtPath(MonoStringToCpp(path), &ids);
    // With three objects, indices 0 to 2 are valid and 3 returns null.
    if (static_cast<size_t>(index) >= ids.size())
        return nullptr;
    // The set has no random access, so this steps forward index times. The set is also rebuilt on
    // each call, which makes walking a large file by index slow.
    return ObjectToMonoObjectImpl(PPtr<Object>(*std::next(ids.begin(), index)));
}

KRELO_BINDING int AssetUtility_CUSTOM_GetObjectCountAtPath(MonoString* path)
{
    // Without a persistent manager the count is 0, so a script looping up to it never asks for an
    // object.
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr ? persistent->CountObjectIDsAtPath(MonoStringToCpp(path)) : 0;
}

KRELO_BINDING void AssetUtility_CUSTOM_CreateAsset(MonoObject*, MonoString*, MonoReflectionType*)
{
    ErrorString("SaveAsset is not supported in the player!");
}

// Only logs the error: nothing is written, and the script carries on without an exception.
KRELO_BINDING void AssetUtility_CUSTOM_SaveAsset(MonoObject*)
{
    ErrorString("SaveAsset is not supported in the player!");
}

KRELO_BINDING void AssetUtility_CUSTOM_AddAssetToSameFile(MonoObject*, MonoObject*)
{
    ErrorString("AddAssetToSameFile is not supported in the player!");
}
