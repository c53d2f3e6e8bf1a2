/*
 * Ties a script asset to its managed class and works out which engine callbacks that class
 * implements. On load the class is looked up through the manager and handed to Rebuild, which
 * decides the script's kind, caches its instance methods by name, and fills one table of methods
 * and a parallel table of direct thunks. The order matters: the slot fillers read the name cache,
 * and the thunks are made from the filled slots. A callback with an unsuitable signature is logged
 * and its slot stays null, while the rest of the script remains usable. The behaviours of a script
 * use its tables, so destroying the script first takes their managed instances away.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptCodeLoader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>
#include <typeinfo>

// Indexed by fixed slot number, in step with kMethodSignatures below and the slot constants used
// in FillFixedSlots, so a new name has to go into both tables at the same position. Start and Main
// appear twice because their coroutine forms have slots of their own.
char const* const MonoScript::kMethodNames[kMessageSlotBase] = {
    "Update",     "LateUpdate",    "FixedUpdate", "Awake",         "Start",        "Main",
    "OnRenderObject", "OnPreCullObject", "PreRender", "PostRender", "OnEnable",    "OnDisable",
    "Start",      "Main",          "OnRenderImage", "OnDrawGizmos", "OnSceneGUI",  "OnGUI",
    "OnValidate", "OnSerializeNetworkView", "OnNetworkInstantiate"};

// Kept with FillFixedSlots: a coroutine slot takes the IEnumerator form of its name, the render-object
// slot an optional queue index, the image filter its source and destination.
MonoScript::SlotSignature const MonoScript::kMethodSignatures[kMessageSlotBase] = {
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", " | int queue", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"IEnumerator", "", nullptr},
    {"IEnumerator", "", nullptr},
    {"void", "RenderTexture source, RenderTexture destination", nullptr},
    {"void", "", "an editor's callback"},
    {"void", "", "an editor's callback"},
    {"void", "", nullptr},
    {"void", "", nullptr},
    {"void", "BitStream stream | BitStream stream, NetworkMessageInfo info", "the player has no network views"},
    {"void", "NetworkMessageInfo info", "the player has no network instantiation"}};

// Optional hooks. Without the first, Rebuild skips its search for remotely called methods; without
// the second, script errors go to the log through DebugStringToFile.
void (*MonoScript::ms_RegisterMonoRPC)(char const* name) = nullptr;
void (*MonoScript::ms_ReportScriptError)(std::string const& message, std::string const& file, int line) = nullptr;

namespace
{
int const kScriptErrorMode = 0x804;

bool IsReferenceType(MonoType* type)
{
    // The element kind alone is not enough, since a by-reference parameter reports the kind of
    // what it refers to. A generic instance such as List<int> has a type code of its own and is
    // not counted here, so a message method that uses one gets no thunk.
    int const code = mono_type_get_type(type);
    return !mono_type_is_byref(type) && (code == MONO_TYPE_CLASS || code == MONO_TYPE_OBJECT || code == MONO_TYPE_STRING ||
                                         code == MONO_TYPE_SZARRAY || code == MONO_TYPE_ARRAY);
}

MonoClass* ParameterClass(MonoMethod* method, int index)
{
    // The runtime hands out parameter types one by one through an iterator, so reaching index 1
    // takes two calls. An index past the last parameter ends with a null type and gives a null
    // class.
    void* iterator = nullptr;
    MonoType* type = nullptr;
    for (int i = 0; i <= index; i++)
        type = mono_signature_get_params(mono_method_signature(method), &iterator);
    return type != nullptr ? mono_class_from_mono_type(type) : nullptr;
}

MonoType* ParameterType(MonoMethod* method)
{
    // Gives the first parameter's type, or null when the method has none. The type is needed
    // beside the class where the exact type code decides, as for bool, int and float messages.
    void* iterator = nullptr;
    return mono_signature_get_params(mono_method_signature(method), &iterator);
}

// The parameter takes System.Object or a base of the expected class (interfaces considered).
bool AcceptsClass(MonoClass* parameter, MonoClass* expected)
{
    if (parameter == nullptr)
        return false;
    // A parameter of type object can hold whatever is passed, so it is accepted even when the
    // expected class was not found and is null.
    if (parameter == mono_get_object_class())
        return true;
    // The direction matters: the expected class must be the parameter's class or derive from it. A
    // method that asks for something more derived than what the engine passes is refused.
    return expected != nullptr && mono_class_is_subclass_of(expected, parameter, true);
}

bool IsCollisionType(char const* type)
{
    if (type == nullptr)
        return false;
    // The name may be plain or a compiler's type name, in which the length comes before the
    // identifier. Keeping the 9 in the ten-character suffix prevents false matches: "P9Collision"
    // fits, while "11MyCollision" ends in "yCollision" and does not.
    size_t const length = std::strlen(type);
    return std::strcmp(type, "Collision") == 0 || (length >= 10 && std::strcmp(type + length - 10, "9Collision") == 0);
}

char const* ClassName(MonoClass* klass)
{
    // Expected classes come from the common class table, whose entries may be null, and an error
    // text still has to be built then.
    return klass != nullptr ? mono_class_get_name(klass) : "(null)";
}
} // namespace

MonoScript::MonoScript(ObjectCreationMode mode)
    : Super(mode), m_Class(nullptr), m_ScriptType(kScriptNotBuilt), m_IsEditorScript(false)
{
}

MonoScript::~MonoScript()
{
    // The cache owns its key strings, so clearing the map alone would leak them.
    ClearMethodCache();
    // Behaviours share this script's tables
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(ClassID(MonoBehaviour), &behaviours);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
        // Behaviours are matched by the script's instance ID, so those of other scripts keep their
        // instances.
        if (behaviour->GetScriptInstanceID() == GetInstanceID())
            behaviour->SetInstanceNULLAndCreateBackup();
    }
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager there is no class to look up, and the script keeps the kScriptNotBuilt
    // state from its constructor.
    if (manager == nullptr)
        return;
    MonoClass* klass = manager->GetMonoClassWithAssemblyIdentifier(m_ClassName, GetNameSpace(), m_AssemblyIdentifier);
    // The result is not needed here: a script whose class is missing has been reported by Rebuild
    // and still joins the manager's set. Inserting the same script again leaves the set unchanged.
    Rebuild(klass, mono_domain_get(), manager);
    // A loaded script is a runtime script: scripts add its class by name in any level, also after the
    // first level's own copies went with it (a level loaded again brings new ones).
    manager->GetScripts().insert(PPtr<MonoScript>(this));
}

std::string MonoScript::GetNameSpace() const
{
    // Only the engine and editor assemblies imply a namespace. Classes of any other assembly are
    // looked up with an empty one.
    if (m_AssemblyIdentifier == kEngineAssemblyIdentifier)
        return kEngineNameSpace;
    if (m_AssemblyIdentifier == kEditorAssemblyIdentifier)
        return kEditorNameSpace;
    return std::string();
}

void MonoScript::Init(std::string const& text, std::string const& className, std::string const& assemblyIdentifier,
                      bool isEditorScript)
{
    // Only the description is stored. The class, methods and thunks stay as they were until
    // Rebuild runs again.
    m_Script = text;
    m_ClassName = className;
    m_AssemblyIdentifier = assemblyIdentifier;
    m_IsEditorScript = isEditorScript;
    SetDirty();
}

MonoMethod* MonoScript::FindMethod(char const* name) const
{
    // Rebuild drops the class before it knows the new one, and when none is found it returns with
    // the name cache untouched. This test keeps the previous class's methods from being handed out
    // in that state.
    if (m_Class == nullptr)
        return nullptr;
    MethodCache::const_iterator found = m_MethodCache.find(name);
    return found != m_MethodCache.end() ? found->second : nullptr;
}

void MonoScript::ClearMethodCache()
{
    // The keys are arrays allocated in Rebuild. Between this loop and the clear the map holds
    // dangling keys, so no lookup may come in between.
    for (auto const& entry : m_MethodCache)
        delete[] entry.first;
    m_MethodCache.clear();
}

void MonoScript::LogScriptError(std::string const& message, MonoManager const& manager, MonoMethod* method) const
{
    // The line's place is the method's file and line where the debug files give them, else the script's
    // path where the asset has one, else its class; the message names the class
    NoteScriptError();
    // A fallback that is replaced below when the debug files know the method; the line stays 0
    // otherwise.
    std::string place = !GetPathName().empty() ? GetPathName() : m_ClassName;
    int line = 0;
    std::string file;
    if (MethodSourcePosition(method, file, line))
        place = ScriptSourcePath(file);
    // An installed hook takes the report in place of the log, so the error is not written twice
    // from here.
    if (ms_ReportScriptError != nullptr)
        ms_ReportScriptError(message + "\n(in class " + m_ClassName + ")", place, line);
    else
        DebugStringToFile(message + "\n(in class " + m_ClassName + ")", 0, place.c_str(), line, kScriptErrorMode, this,
                          manager.GetInstanceID());
}

bool MonoScript::Check1MethodParameters(MonoMethod* method, MonoClass* expected, MonoManager const& manager) const
{
    char const* name = mono_method_get_name(method);
    // The count is tested before the type, so the type test always has a parameter to look at and
    // a wrong count gets its own message.
    if (mono_signature_get_param_count(mono_method_signature(method)) != 1)
    {
        LogScriptError(Format("Script error: %s.\n", name) + "The function must have exactly 1 parameter.\n" +
                           "The function will be ignored.",
                       manager, method);
        return false;
    }
    // If the expected class is null, only a parameter of type object passes, and the message then
    // names the type as "(null)".
    if (!AcceptsClass(ParameterClass(method, 0), expected))
    {
        LogScriptError(Format("Script error: %s.\n", name) + "The function parameter has to be of type: " +
                           ClassName(expected) + "\n" + "The function will be ignored.",
                       manager, method);
        return false;
    }
    return true;
}

bool MonoScript::Check2MethodParameters(MonoMethod* method, MonoClass* first, MonoClass* second,
                                        MonoManager const& manager) const
{
    char const* name = mono_method_get_name(method);
    // OnSerializeNetworkView comes here with any count but one, so a version with no parameters or
    // with three is reported as needing exactly 2.
    if (mono_signature_get_param_count(mono_method_signature(method)) != 2)
    {
        LogScriptError(Format("Script error: %s.\n", name) + "The function must have exactly 2 parameters.\n" +
                           "The function will be ignored.",
                       manager, method);
        return false;
    }
    // Both parameters are checked in order, so the right two types the wrong way round are
    // refused, unless the parameters are wide enough to take either.
    if (!AcceptsClass(ParameterClass(method, 0), first) || !AcceptsClass(ParameterClass(method, 1), second))
    {
        LogScriptError(Format("Script error: %s.\n", name) + "The function parameters have to of type: " +
                           ClassName(first) + " and " + ClassName(second) + "\n" + "The function will be ignored.",
                       manager, method);
        return false;
    }
    return true;
}

std::string MonoScript::MissingClassText(MonoManager const& manager) const
{
    std::string const nameSpace = GetNameSpace();
    std::string const name = nameSpace.empty() ? m_ClassName : nameSpace + "." + m_ClassName;
    // A negative index means that the identifier is not in the manager's list, which is a fault of
    // the game's data. Otherwise the assembly is known and the class name is what fails to match.
    if (manager.GetAssemblyIndexFromIdentifier(m_AssemblyIdentifier) < 0)
        return "The class '" + name + "' names the assembly '" + m_AssemblyIdentifier +
               "', which is not among the game's assemblies (the bundle's \"scripts\": {\"assemblies\": [...]}).";
    return "The assembly '" + m_AssemblyIdentifier + "' has no class '" + name +
           "' (a renamed class, or an assembly built before the class was added).";
}

bool MonoScript::Rebuild(MonoClass* klass, MonoDomain*, MonoManager* manager)
{
    // Everything taken from the old class is dropped first, so each early return leaves both
    // tables empty. They get their full size only for a class that passes the checks below, and
    // true is returned only then.
    m_Class = nullptr;
    m_Methods.clear();
    m_Thunks.clear();
    if (manager == nullptr)
        return false;

    // The class must exist; the second line says what is missing here, and a strict run fails on it
    if (klass == nullptr)
    {
        DebugStringToFile("Couldn't load the script \"" + m_ClassName +
                              "\" because its file name doesn't match the class name.\nPlease make sure the file name "
                              "of the script is the same as the class defined inside it.\n" +
                              MissingClassText(*manager),
                          0, __FILE__, __LINE__, 0x1004, this, manager->GetInstanceID());
        NoteScriptError();
        m_ScriptType = kScriptClassNotFound;
        return false;
    }

    // Its kind
    m_Class = klass;
    // These two base classes decide the kind. Either may be null, and its test is then skipped. A
    // class that derives from neither keeps its m_Class but gets no slots.
    MonoClass* behaviourClass = manager->ClassIDToMonoClass(ClassID(MonoBehaviour));
    MonoClass* scriptableClass = manager->GetCommonClasses().scriptableObject;
    if (behaviourClass != nullptr && mono_class_is_subclass_of(klass, behaviourClass, true))
        m_ScriptType = kScriptBehaviour;
    else if (scriptableClass != nullptr && mono_class_is_subclass_of(klass, scriptableClass, true))
        m_ScriptType = kScriptScriptableObject;
    else
    {
        m_ScriptType = kScriptOther;
        return false;
    }
    if (m_IsEditorScript)
    {
        // An editor script is usable only as a scriptable object; one that derives from
        // MonoBehaviour is turned into kScriptOther and gets no tables.
        if (m_ScriptType != kScriptScriptableObject)
        {
            m_ScriptType = kScriptOther;
            return false;
        }
        m_ScriptType = kScriptEditorScriptableObject;
    }

    // Instance methods by name, the most derived declaration first
    ClearMethodCache();
    // For a behaviour the walk stops before MonoBehaviour itself, so the base's own methods never
    // fill a slot. A scriptable object does not have that class among its parents, so its walk
    // goes on through every base up to the root.
    for (MonoClass* walk = klass; walk != nullptr && walk != behaviourClass; walk = mono_class_get_parent(walk))
    {
        void* iterator = nullptr;
        while (MonoMethod* method = mono_class_get_methods(walk, &iterator))
        {
            // Slots are for calls on an instance, so a static Update is passed over and does not
            // hide an instance method of the same name in a base class.
            if ((mono_method_get_flags(method, nullptr) & MONO_METHOD_ATTR_STATIC) != 0)
                continue;
            char const* name = mono_method_get_name(method);
            // The first method found under a name wins. If both a class and its base declare
            // Update, the derived one is kept. Overloads share one entry too: of two in the same
            // class, only the first the runtime lists is cached and later checked.
            if (m_MethodCache.count(name) != 0)
                continue;
            // The key is copied with its terminator, so the cache does not depend on how long the
            // runtime keeps the name. ClearMethodCache frees the copy.
            size_t const length = std::strlen(name);
            char* copy = new char[length + 1];
            std::memcpy(copy, name, length + 1);
            m_MethodCache.insert(std::make_pair(copy, method));
        }
    }

    // Methods called remotely
    MonoClass* rpc = manager->GetCommonClasses().rpc;
    if (ms_RegisterMonoRPC != nullptr && rpc != nullptr)
    {
        // This runs over the finished cache, so an overridden method is judged by the attributes
        // of its most derived declaration only.
        for (auto const& entry : m_MethodCache)
        {
            MonoCustomAttrInfo* attributes = mono_custom_attrs_from_method(entry.second);
            // Null means the method has no attributes at all, and there is nothing to free.
            if (attributes == nullptr)
                continue;
            if (mono_custom_attrs_has_attr(attributes, rpc))
                ms_RegisterMonoRPC(entry.first);
            mono_custom_attrs_free(attributes);
        }
    }

    // The slot table
    m_Methods.assign(kMessageSlotBase + Krelo::GetMessageHandler().GetMessageCount(), nullptr);
    FillFixedSlots(*manager);
    FillMessageSlots(*manager);

    // Per-frame calls and messages skip the runtime's reflective invoke (whose first call of each method
    // sets the method up, mid-play)
    m_Thunks.assign(m_Methods.size(), nullptr);
    for (size_t slot = 0; slot < m_Methods.size(); slot++)
    {
        MonoMethod* method = m_Methods[slot];
        if (method == nullptr)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        // A thunk is called through one fixed native form, so the signature must be known to fit.
        // Fixed slots need no parameters and a void return: a coroutine Start or an OnRenderImage
        // with two textures keeps its method but gets no thunk. Message slots follow the looser
        // rule of HasMessageThunkSignature.
        bool const direct = slot < size_t(kMessageSlotBase)
                                ? mono_signature_get_param_count(signature) == 0 &&
                                      mono_type_get_type(mono_signature_get_return_type(signature)) == MONO_TYPE_VOID
                                : HasMessageThunkSignature(signature);
        if (direct)
            m_Thunks[slot] = reinterpret_cast<VoidThunk>(mono_method_get_unmanaged_thunk(method));
    }

    // The code of its methods and what they call, so their first calls in play find it in place
    LoadScriptClassCode(klass, m_ScriptType == kScriptBehaviour ? behaviourClass : scriptableClass);

    return true;
}

void MonoScript::FillFixedSlots(MonoManager& manager)
{
    CommonMonoClasses const& common = manager.GetCommonClasses();
    for (int slot = 0; slot < kMessageSlotBase; slot++)
    {
        char const* name = kMethodNames[slot];
        // The lookup is by name alone, so both Start slots are offered the same method, and the
        // checks below decide where it may go.
        MonoMethod* method = FindMethod(name);
        if (method == nullptr)
            continue;
        MonoMethodSignature* signature = mono_method_signature(method);
        int const parameters = static_cast<int>(mono_signature_get_param_count(signature));
        bool accepted = false;
        switch (slot)
        {
        case kSerializeNetView:
            // The count picks the form to check: one parameter must take the BitStream, and
            // anything else is held to the form with BitStream and NetworkMessageInfo.
            accepted = parameters == 1 ? Check1MethodParameters(method, common.bitStream, manager)
                                       : Check2MethodParameters(method, common.bitStream, common.networkMessageInfo, manager);
            break;
        case kNetworkInstantiate:
            accepted = Check1MethodParameters(method, common.networkMessageInfo, manager);
            break;
        case kRenderImageFilter:
            accepted = Check2MethodParameters(method, common.renderTexture, common.renderTexture, manager);
            break;
        case kRenderObject:
            // No parameter, or a single int for the queue index, is accepted; more than one is an
            // error.
            if (parameters == 0)
                accepted = true;
            else if (parameters == 1)
                accepted = Check1MethodParameters(method, common.systemInt32, manager);
            else
                LogScriptError(std::string("Script error: ") + name + "() can not take parameters.", manager, method);
            break;
        default:
            if (parameters != 0)
            {
                LogScriptError(std::string("Script error: ") + name + "() can not take parameters.", manager, method);
                break;
            }
            // From here on the method takes no parameters and only its return type matters. If the
            // IEnumerator class was not found, the coroutine test is skipped and the method is
            // accepted whatever it returns.
            MonoClass* returned = mono_class_from_mono_type(mono_signature_get_return_type(signature));
            if (common.iEnumerator != nullptr && returned == common.iEnumerator)
            {
                // A Start that returns IEnumerator is taken by the kCoroutineStart slot. At kStart
                // the same method is left out without an error, because the coroutine slot handles
                // it. An Update that returns IEnumerator has no such slot and is reported.
                if (slot == kCoroutineStart || slot == kCoroutineMain)
                    accepted = true;
                else if (slot != kStart && slot != kMain)
                    LogScriptError(std::string("Script error: ") + name + "() can not be a coroutine.", manager, method);
                break;
            }
            // Other return types are let through: an Update returning int fills its slot, but the
            // return test in Rebuild denies it a thunk.
            accepted = true;
            break;
        }
        // The slot is written only after acceptance, so a refused method leaves the null that
        // Rebuild put there.
        if (accepted)
            m_Methods[slot] = method;
    }
}

bool MonoScript::HasMessageThunkSignature(MonoMethodSignature* signature)
{
    MonoType* returned = mono_signature_get_return_type(signature);
    // References travel as plain object pointers, so void and any reference can share one native
    // form. A method returning a value type such as int would not fit it.
    if (mono_type_get_type(returned) != MONO_TYPE_VOID && !IsReferenceType(returned))
        return false;
    uint32_t const parameters = mono_signature_get_param_count(signature);
    if (parameters == 0)
        return true;
    void* iterator = nullptr;
    // At most one parameter is allowed, and it must be a reference. A message method taking an int
    // or a float is still a valid handler, only without a thunk.
    return parameters == 1 && IsReferenceType(mono_signature_get_params(signature, &iterator));
}

std::string MonoScript::MessageParameterTypeName(MessageIdentifier const& message)
{
    // The name is only used in error texts; whether a method is accepted is decided separately in
    // FillMessageSlots.
    char const* type = message.parameterClassName;
    if (type == nullptr)
        return std::string();
    if (IsCollisionType(type))
        return "Collision";
    int const engineClassID = Object::TypeIDToClassID(type);
    if (engineClassID >= 0)
        return Object::ClassIDToString(engineClassID);
    if (message.scriptParamClassName != nullptr)
        return message.scriptParamClassName;
    if (std::strcmp(type, kMonoObjectPtrType) == 0)
        return "object";
    // Basic types are recorded under the compiler's own type names, so they are compared with
    // typeid and not with a fixed spelling.
    if (std::strcmp(type, typeid(bool).name()) == 0)
        return "bool";
    if (std::strcmp(type, typeid(int).name()) == 0)
        return "int";
    if (std::strcmp(type, typeid(float).name()) == 0)
        return "float";
    // An unrecognised type is shown under its raw recorded name, which may be in the compiler's
    // encoded form.
    return type;
}

void MonoScript::FillMessageSlots(MonoManager& manager)
{
    MessageHandler const& handler = Krelo::GetMessageHandler();
    CommonMonoClasses const& common = manager.GetCommonClasses();
    MonoImage* engineImage = manager.GetEngineImage();
    for (int n = 0; n < handler.GetMessageCount(); n++)
    {
        MessageIdentifier const& message = handler.MessageIDToMessageIdentifier(n);
        // Messages not meant for scripts, or without a name, keep a null slot even if the class
        // has a method of that name.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0 || message.messageName == nullptr)
            continue;
        MonoMethod* method = FindMethod(message.messageName);
        if (method == nullptr)
            continue;
        std::string const name = message.messageName;
        int const parameters = static_cast<int>(mono_signature_get_param_count(mono_method_signature(method)));
        // A method without parameters is accepted for every message, including those that carry a
        // value; the type checks below are only for a method that asks for one.
        if (parameters > 1)
        {
            LogScriptError("Script error: " + name + "\n" + "The message must have 0 or 1 parameters.\n" +
                               "The message will be ignored.",
                           manager, method);
            continue;
        }
        if (parameters == 1)
        {
            char const* type = message.parameterClassName;
            if (type == nullptr)
            {
                LogScriptError("Script error: " + name + "\n" + "The message may not have any parameters.\n" +
                                   "The message will be ignored.",
                               manager, method);
                continue;
            }
            MonoClass* parameterClass = ParameterClass(method, 0);
            // For bool, int and float the type code must match exactly, with no conversion: an int
            // message does not fit a float parameter.
            int const parameterCode = mono_type_get_type(ParameterType(method));
            int const engineClassID = Object::TypeIDToClassID(type);
            bool const isCollision = IsCollisionType(type);
            // The first branch that applies decides alone. A script-side class name therefore
            // takes precedence over the engine class, and a message carrying a managed object
            // accepts a parameter of any type.
            bool accepted = false;
            if (message.scriptParamClassName != nullptr)
                accepted = engineImage != nullptr &&
                           AcceptsClass(parameterClass,
                                        mono_class_from_name(engineImage, kEngineNameSpace, message.scriptParamClassName));
            else if (engineClassID >= 0)
            {
                // Engine classes are compared through their native class IDs. The parameter may be
                // the message's class or a base of it; a managed class without an ID is refused,
                // unless it is object.
                int const parameterClassID = GetClassIDFromMonoClass(parameterClass);
                accepted = parameterClass == mono_get_object_class() ||
                           (parameterClassID >= 0 && Object::IsDerivedFromClassID(engineClassID, parameterClassID));
            }
            else if (isCollision)
                accepted = parameterClass != nullptr &&
                           (parameterClass == common.collision || parameterClass == mono_get_object_class());
            else if (std::strcmp(type, kMonoObjectPtrType) == 0)
                accepted = true;
            else
                accepted = (parameterCode == MONO_TYPE_BOOLEAN && std::strcmp(type, typeid(bool).name()) == 0) ||
                           (parameterCode == MONO_TYPE_I4 && std::strcmp(type, typeid(int).name()) == 0) ||
                           (parameterCode == MONO_TYPE_R4 && std::strcmp(type, typeid(float).name()) == 0);
            if (!accepted)
            {
                LogScriptError("Script error: " + name + "\n" + "This message parameter has to be of type: " +
                                   MessageParameterTypeName(message) +
                                   "\n" + "The message will be ignored.",
                               manager, method);
                continue;
            }
        }
        // The index comes from the message's ID, so skipped messages leave gaps and the later ones
        // are not moved up.
        m_Methods[kMessageSlotBase + n] = method;
    }
}

IMPLEMENT_CLASS(MonoScript)
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)
