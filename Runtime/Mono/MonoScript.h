#pragma once

// The asset that names one script class. Bound to its managed class after the assemblies load, it
// builds what every behaviour of the script shares: the class's instance methods by name and a slot
// table with one entry per engine callback and per engine message, each checked for its shape.

#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Serialize/NamedObject.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

class MonoManager;
struct MessageIdentifier;

class MonoScript : public TextAsset
{
public:
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()

    // The fixed slots; slot kMessageSlotBase + n holds the method of message n.
    enum MethodSlot
    {
        kUpdate = 0,
        kLateUpdate,
        kFixedUpdate,
        kAwake,
        kStart,
        kMain,
        kRenderObject,
        kPreCullObject,
        kPreRender,
        kPostRender,
        kOnEnable,
        kOnDisable,
        kCoroutineStart,
        kCoroutineMain,
        kRenderImageFilter,
        kDrawGizmos,
        kSceneGUI,
        kGUI,
        kValidate,
        kSerializeNetView,
        kNetworkInstantiate,
        kMessageSlotBase
    };
    static char const* const kMethodNames[kMessageSlotBase];
    // The forms FillFixedSlots accepts for each slot's method, for the scripting reference: the return
    // type, the parameter lists (alternatives separated by " | ", "" for none) and, for a slot the player
    // never calls, why (else null).
    struct SlotSignature
    {
        char const* returns;
        char const* parameters;
        char const* notCalled;
    };
    static SlotSignature const kMethodSignatures[kMessageSlotBase];
    // The managed type a script method for the message takes ("Collision", an engine class's name,
    // "bool", "int", "float", "object" for any managed value), "" for a message without a parameter.
    static std::string MessageParameterTypeName(MessageIdentifier const& message);

    struct CStringLess
    {
        bool operator()(char const* a, char const* b) const { return std::strcmp(a, b) < 0; }
    };
    typedef std::map<char const*, MonoMethod*, CStringLess> MethodCache;
    typedef std::vector<MonoMethod*> MethodTable;

    explicit MonoScript(ObjectCreationMode mode);
    virtual ~MonoScript() override;

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Binds the class and builds the tables; false when the class is missing or unusable.
    bool Rebuild(MonoClass* klass, MonoDomain* domain, MonoManager* manager);

    void Init(std::string const& text, std::string const& className, std::string const& assemblyIdentifier,
              bool isEditorScript);

    virtual std::string GetScriptClassName() const override { return m_ClassName; }
    std::string GetNameSpace() const;
    std::string const& GetAssemblyIdentifier() const { return m_AssemblyIdentifier; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    MonoClass* GetClass() const { return m_Class; }
    int GetScriptType() const { return m_ScriptType; }
    MonoMethod* FindMethod(char const* name) const;
    MethodTable const& GetMethods() const { return m_Methods; }
    // Direct entry points by slot: of the fixed slots whose method takes nothing and returns nothing,
    // called as thunk(instance, &exception), and of the messages whose method has a message entry
    // signature (HasMessageThunkSignature), called in that signature's form; null for the others.
    typedef void (*VoidThunk)(MonoObject* instance, MonoException** exception);
    std::vector<VoidThunk> const& GetThunks() const { return m_Thunks; }
    // Whether a message method is called through an entry point: it returns nothing or an object and
    // takes nothing or one object. The entry point then is one of
    //   void (*)(MonoObject* instance, MonoException**)       MonoObject* (*)(MonoObject* instance, MonoException**)
    //   void (*)(MonoObject* instance, MonoObject* argument, MonoException**)   and its object-returning form.
    static bool HasMessageThunkSignature(MonoMethodSignature* signature);
    MethodCache const& GetMethodCache() const { return m_MethodCache; }

    // Optional hook called with the name of every method carrying the RPC attribute.
    static void (*ms_RegisterMonoRPC)(char const* name);
    // Optional hook that takes the script errors (a method's wrong form) in place of the log: the
    // message, its class line and the method's place (file and line; the script's when unknown).
    static void (*ms_ReportScriptError)(std::string const& message, std::string const& file, int line);

private:
    void ClearMethodCache();
    void FillFixedSlots(MonoManager& manager);
    void FillMessageSlots(MonoManager& manager);
    // What is missing when the class is not found: the assembly among the loaded ones, or the class in it.
    std::string MissingClassText(MonoManager const& manager) const;
    // A script error of method (its place, when the debug files give one; null: the script's).
    void LogScriptError(std::string const& message, MonoManager const& manager, MonoMethod* method) const;
    bool Check1MethodParameters(MonoMethod* method, MonoClass* expected, MonoManager const& manager) const;
    bool Check2MethodParameters(MonoMethod* method, MonoClass* first, MonoClass* second, MonoManager const& manager) const;

    MonoClass* m_Class;
    MethodTable m_Methods;
    std::vector<VoidThunk> m_Thunks;
    MethodCache m_MethodCache;
    std::string m_ClassName;
    std::string m_AssemblyIdentifier;
    SInt32 m_ScriptType;
    bool m_IsEditorScript;
};

// The named-object fields, then the path, class name, assembly identifier and editor flag; the script
// text of the text asset is not stored.
template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
    transfer.Transfer(m_ClassName, "m_ClassName", 16);
    transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier", 16);
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", kHideInEditorMask);
    transfer.Align();
}
