#include "tests/Misc/MiscTestSupport.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Utilities/ApplicationPath.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <filesystem>
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "tools/kdata/Kdata.h"

#include <gtest/gtest.h>

namespace standin
{
// The lists passed this macro also drive the declarations and the registration, so a name added to
// a list needs nothing more. A class outside the lists needs its own line here and in
// RegisterStandIns; RenderLayer is defined for GUILayer to derive from but is not registered.
#define KRELO_DEFINE_STAND_IN(Name, Base)                 \
    Name::Name(ObjectCreationMode mode) : Base(mode) {}   \
    IMPLEMENT_CLASS(Name)
KRELO_ABSTRACT_STAND_INS(KRELO_DEFINE_STAND_IN)
KRELO_CONCRETE_STAND_INS(KRELO_DEFINE_STAND_IN)
KRELO_DEFINE_STAND_IN(Collider, Krelo::Component)
KRELO_DEFINE_STAND_IN(BoxCollider, Collider)
KRELO_DEFINE_STAND_IN(SphereCollider, Collider)
KRELO_DEFINE_STAND_IN(CapsuleCollider, Collider)
KRELO_DEFINE_STAND_IN(MeshCollider, Collider)
KRELO_DEFINE_STAND_IN(MonoScript, TextAsset)
KRELO_DEFINE_STAND_IN(MonoBehaviour, Behaviour)
KRELO_DEFINE_STAND_IN(RenderLayer, Behaviour)

#define KRELO_REGISTER_STAND_IN(Name, Base) Name::RegisterClassCallbacks();
void RegisterStandIns()
{
    // Bases are registered before the classes derived from them, such as Joint before HingeJoint
    // and Collider before BoxCollider.
    KRELO_ABSTRACT_STAND_INS(KRELO_REGISTER_STAND_IN)
    KRELO_CONCRETE_STAND_INS(KRELO_REGISTER_STAND_IN)
    KRELO_REGISTER_STAND_IN(Collider, Krelo::Component)
    KRELO_REGISTER_STAND_IN(BoxCollider, Collider)
    KRELO_REGISTER_STAND_IN(SphereCollider, Collider)
    KRELO_REGISTER_STAND_IN(CapsuleCollider, Collider)
    KRELO_REGISTER_STAND_IN(MeshCollider, Collider)
    KRELO_REGISTER_STAND_IN(MonoScript, TextAsset)
    KRELO_REGISTER_STAND_IN(MonoBehaviour, Behaviour)
}
} // namespace standin

FakeScriptHost::FakeScriptHost()
{
    // The destructor installs null, not the host that was there before, so the lifetimes of two
    // hosts must not overlap.
    SetScriptHost(this);
}

FakeScriptHost::~FakeScriptHost()
{
    SetScriptHost(nullptr);
    for (MonoClass* klass : classes)
        delete klass;
}

// Finds or makes the record of an engine class, making its bases by recursion up to Object.
// Repeated calls for one class give the same pointer, which IsSubclassOf relies on because it
// compares pointers, not names.
MonoClass* FakeScriptHost::EngineClass(int classID)
{
    std::string const& name = Object::ClassIDToString(classID);
    if (name.empty())
        return nullptr;
    for (MonoClass* klass : classes)
    {
        // The namespace test keeps a script class from AddScript, whose nameSpace stays empty,
        // from being taken for an engine class of the same name.
        if (klass->name == name && klass->nameSpace == "KreloEngine")
            return klass;
    }
    MonoClass* klass = new MonoClass;
    klass->name = name;
    klass->nameSpace = "KreloEngine";
    int base = Object::GetSuperCassID(classID);
    // Object ends the recursion with a null parent. The call can append to classes, which is why
    // it comes after the loop over that vector.
    klass->parent = classID != ClassID(Object) ? EngineClass(base) : nullptr;
    classes.push_back(klass);
    return klass;
}

// Makes the class and its script together without looking for an earlier one of that name; with
// duplicates, the lookup by name finds the first. A test sets isAbstract or required afterwards
// through script->klass.
standin::MonoScript* FakeScriptHost::AddScript(std::string const& className, MonoClass* parent)
{
    MonoClass* klass = new MonoClass;
    klass->name = className;
    klass->parent = parent != nullptr ? parent : EngineClass(ClassID(MonoBehaviour));
    classes.push_back(klass);
    standin::MonoScript* script = new standin::MonoScript(kObjectCreationDefault);
    script->klass = klass;
    script->className = className;
    script->SetName(className);
    scripts.push_back(script);
    return script;
}

// Only scripts listed in scripts are found, and their namespace is not compared.
Object* FakeScriptHost::FindRuntimeScript(std::string const& className)
{
    for (standin::MonoScript* script : scripts)
    {
        if (script->className == className)
            return script;
    }
    return nullptr;
}

Object* FakeScriptHost::FindRuntimeScript(MonoClass* klass)
{
    for (standin::MonoScript* script : scripts)
    {
        if (script->klass == klass)
            return script;
    }
    return nullptr;
}

MonoClass* FakeScriptHost::GetScriptClass(Object& script)
{
    // The cast is unchecked here and in the methods below: a script must be a standin::MonoScript
    // and a behaviour a standin::MonoBehaviour.
    return static_cast<standin::MonoScript&>(script).klass;
}

int FakeScriptHost::GetScriptType(Object& script)
{
    return static_cast<standin::MonoScript&>(script).type;
}

bool FakeScriptHost::IsEditorScript(Object& script)
{
    return static_cast<standin::MonoScript&>(script).isEditorScript;
}

// Changes the script's own fields but neither klass nor type, so a script from AddScript is then
// found under the new className while klass->name keeps the old one.
void FakeScriptHost::InitScript(Object& script, std::string const& text, std::string const& className,
                                std::string const& nameSpace, bool isEditorScript)
{
    standin::MonoScript& monoScript = static_cast<standin::MonoScript&>(script);
    monoScript.SetScriptDontDirty(text);
    monoScript.className = className;
    monoScript.nameSpace = nameSpace;
    monoScript.isEditorScript = isEditorScript;
}

Object* FakeScriptHost::GetBehaviourScript(Krelo::Component& behaviour)
{
    // The outer cast turns the PPtr into a pointer, which then converts to Object*; without a
    // script the result is null.
    return static_cast<standin::MonoScript*>(static_cast<standin::MonoBehaviour&>(behaviour).script);
}

MonoClass* FakeScriptHost::GetBehaviourClass(Krelo::Component& behaviour)
{
    standin::MonoScript* script = static_cast<standin::MonoBehaviour&>(behaviour).script;
    return script != nullptr ? script->klass : nullptr;
}

// Unlike GetBehaviourClass, this needs hasInstance too, so a behaviour whose script field was
// filled without SetBehaviourScript has a class but no instance class.
MonoClass* FakeScriptHost::GetBehaviourInstanceClass(Krelo::Component& behaviour)
{
    standin::MonoBehaviour& monoBehaviour = static_cast<standin::MonoBehaviour&>(behaviour);
    return monoBehaviour.hasInstance ? GetBehaviourClass(behaviour) : nullptr;
}

void FakeScriptHost::SetBehaviourScript(Krelo::Component& behaviour, Object* script)
{
    standin::MonoBehaviour& monoBehaviour = static_cast<standin::MonoBehaviour&>(behaviour);
    // The reference is kept as an instance ID, with 0 for no script; passing null therefore clears
    // both the script and hasInstance.
    monoBehaviour.script = PPtr<standin::MonoScript>(script != nullptr ? script->GetInstanceID() : 0);
    monoBehaviour.hasInstance = script != nullptr;
}

void FakeScriptHost::SetupAwake(Krelo::Component& behaviour)
{
    static_cast<standin::MonoBehaviour&>(behaviour).setupAwakeCalls++;
}

bool FakeScriptHost::IsSubclassOf(MonoClass* klass, MonoClass* parent)
{
    // Starts at the parent, so a class is no subclass of itself. For a script added without a
    // parent, the first step reaches the MonoBehaviour record and the next ones its bases. klass
    // must not be null.
    for (MonoClass* walk = klass->parent; walk != nullptr; walk = walk->parent)
    {
        if (walk == parent)
            return true;
    }
    return false;
}

void FakeScriptHost::RaiseNullException(MonoObject*)
{
    // The method is declared noreturn, so it has to leave by an exception; tests catch this type
    // to see that the null path was taken.
    throw ManagedNullReference();
}

namespace
{
// The log callback is a plain function without a context argument, so it reaches the current
// MiscLog through this pointer.
MiscLog* gActiveLog = nullptr;

void RecordLog(std::string const& message, int, char const*, int, int, Object const*, int)
{
    if (gActiveLog != nullptr)
        gActiveLog->messages.push_back(message);
}
} // namespace

MiscLog::MiscLog()
{
    // A second MiscLog takes over from the first, and its end leaves none active, so logs must not
    // be nested.
    gActiveLog = this;
    RegisterLogToConsole(&RecordLog);
}

MiscLog::~MiscLog()
{
    RegisterLogToConsole(nullptr);
    gActiveLog = nullptr;
}

// Counts messages, not occurrences: a message that holds the text twice adds one.
size_t MiscLog::Count(std::string const& text) const
{
    size_t count = 0;
    for (std::string const& message : messages)
        count += message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void DataFolderTest::SetUp()
{
    std::filesystem::create_directories(bundle.File("Data"));
    // Both old values are read before either is changed, for TearDown to restore.
    m_OldDirectory = File::GetCurrentDirectory();
    m_OldApplicationPath = GetApplicationPath();
    SetApplicationPath(bundle.Path());
    manager.reset(new PathNamePersistentManager(0, 2));
    File::SetCurrentDirectory(bundle.File("Data"));
    // The target is built from the application path, so that path must already be the bundle's.
    manager->SetPathRemap("library/krelo default resources",
                          AppendPathName(GetApplicationPath(), "Data/krelo default resources"));
    // Built-in resources that a test loads are destroyed in TearDown like objects from its own
    // files.
    paths.push_back(kResourcePath);
}

void DataFolderTest::TearDown()
{
    // The manager is asked which objects came from each path, so this must run before it is reset.
    // Objects made in memory or cloned are not reached; the test that makes them destroys them.
    for (std::string const& path : paths)
    {
        std::set<SInt32> loaded;
        manager->GetLoadedObjectIDsAtPath(path, &loaded);
        for (SInt32 id : loaded)
            DestroyObject(Object::IDToPointer(id));
    }
    manager.reset();
    // Leaves the data folder while the bundle member still exists, as members are destroyed after
    // TearDown.
    File::SetCurrentDirectory(m_OldDirectory);
    SetApplicationPath(m_OldApplicationPath);
}

void DataFolderTest::Build(std::string const& name, kdata::Json const& description)
{
    BuildFixture(description, DataPath(name));
    // The file is written under its full path but recorded by the relative name, as tests load it
    // from the current directory: "level0" is written to Data/level0 in the bundle.
    paths.push_back(name);
}

namespace
{
// Engine start-up without graphics and the class initialisers, once for the binary.
class MiscEnvironment : public ::testing::Environment
{
public:
    // Runs once, ahead of every fixture's SetUp, so fixtures can count on a started engine.
    void SetUp() override
    {
        // The stand-ins and the probe of the game-object utility tests, then every class the tool writes.
        // The stand-ins of physics classes take their class IDs first and keep their own (empty) hooks; the
        // tool's start builds the registry with the engine's classes between.
        StartEngine(EngineStart{{&standin::RegisterStandIns, &RegisterGameObjectUtilityTestClasses,
                                 &Object::InitializeAllClasses, &kdata::EnsureEngineClasses, &standin::RegisterStandIns},
                                {}});
        GetBuiltinResourceManager().InitializeResources();
    }
};

::testing::Environment* const gMiscEnvironment = ::testing::AddGlobalTestEnvironment(new MiscEnvironment);
} // namespace
