#pragma once

// Test stand-ins of the engine classes that the resources and game-object utilities work with and that no
// library of this binary makes (the tool's classes, cameras, renderers, meshes, materials, textures, shaders
// and fonts, are the real ones), a fake script host, and the engine start-up that every test of this binary
// runs under.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Serialize/NamedObject.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Serialize/DataFileTestUtility.h"

#include <gtest/gtest.h>
#include <memory>

#include <string>
#include <vector>

// A managed class of the fake script host.
struct _MonoClass
{
    std::string name;
    std::string nameSpace;
    _MonoClass* parent = nullptr;
    bool isAbstract = false;
    std::vector<_MonoClass*> required;
};

#define KRELO_STAND_IN(Name, Base)                                           \
    class Name : public Base                                                 \
    {                                                                        \
    public:                                                                  \
        REGISTER_DERIVED_CLASS(Name, Base)                                   \
        explicit Name(ObjectCreationMode mode);                              \
    };
#define KRELO_ABSTRACT_STAND_IN(Name, Base)                                  \
    class Name : public Base                                                 \
    {                                                                        \
    public:                                                                  \
        REGISTER_DERIVED_ABSTRACT_CLASS(Name, Base)                          \
        explicit Name(ObjectCreationMode mode);                              \
    };

// The stand-ins without members of their own: X(name, base).
#define KRELO_CONCRETE_STAND_INS(X)                                                                                  \
    X(Rigidbody, Krelo::Component) X(HingeJoint, Joint) X(SpringJoint, Joint) X(GUILayer, RenderLayer)               \
    X(AudioSource, Behaviour)
#define KRELO_ABSTRACT_STAND_INS(X) X(Joint, Krelo::Component)

namespace standin
{
KRELO_ABSTRACT_STAND_INS(KRELO_ABSTRACT_STAND_IN)
// The C++ base of the GUI layer stand-in; the registry holds the real RenderLayer.
KRELO_ABSTRACT_STAND_IN(RenderLayer, Behaviour)
KRELO_CONCRETE_STAND_INS(KRELO_STAND_IN)

// Colliders count their resets.
class Collider : public Krelo::Component
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Krelo::Component)
    explicit Collider(ObjectCreationMode mode);
    void Reset() override { resets++; }
    int resets = 0;
};
KRELO_STAND_IN(BoxCollider, Collider)
KRELO_STAND_IN(SphereCollider, Collider)
KRELO_STAND_IN(CapsuleCollider, Collider)
KRELO_STAND_IN(MeshCollider, Collider)

class MonoScript : public TextAsset
{
public:
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    explicit MonoScript(ObjectCreationMode mode);
    MonoClass* klass = nullptr;
    int type = kScriptBehaviour;
    bool isEditorScript = false;
    std::string className;
    std::string nameSpace;
};

class MonoBehaviour : public Behaviour
{
public:
    REGISTER_DERIVED_CLASS(MonoBehaviour, Behaviour)
    explicit MonoBehaviour(ObjectCreationMode mode);
    PPtr<MonoScript> script;
    bool hasInstance = false;
    int setupAwakeCalls = 0;
    int awakeCalls = 0;
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        awakeCalls++;
        Behaviour::AwakeFromLoad(mode);
    }
};

// Registers the stand-ins (with the test environment, before the class registry is built).
void RegisterStandIns();
} // namespace standin

// The probe class of the game-object utility tests.
void RegisterGameObjectUtilityTestClasses();

// Scripts by class; the engine classes' managed counterparts in namespace KreloEngine.
class FakeScriptHost : public ScriptHost
{
public:
    FakeScriptHost();
    ~FakeScriptHost() override;

    MonoClass* EngineClass(int classID);
    // A script asset of a new script class (derived from parent when given).
    standin::MonoScript* AddScript(std::string const& className, MonoClass* parent = nullptr);

    Object* FindRuntimeScript(std::string const& className) override;
    Object* FindRuntimeScript(MonoClass* klass) override;
    MonoClass* ClassIDToMonoClass(int classID) override { return EngineClass(classID); }
    MonoClass* GetScriptClass(Object& script) override;
    int GetScriptType(Object& script) override;
    bool IsEditorScript(Object& script) override;
    void InitScript(Object& script, std::string const& text, std::string const& className, std::string const& nameSpace,
                    bool isEditorScript) override;
    Object* GetBehaviourScript(Krelo::Component& behaviour) override;
    MonoClass* GetBehaviourClass(Krelo::Component& behaviour) override;
    MonoClass* GetBehaviourInstanceClass(Krelo::Component& behaviour) override;
    void SetBehaviourScript(Krelo::Component& behaviour, Object* script) override;
    void SetupAwake(Krelo::Component& behaviour) override;
    bool IsAbstract(MonoClass* klass) override { return klass->isAbstract; }
    std::string GetClassName(MonoClass* klass) override { return klass->name; }
    std::string GetClassNamespace(MonoClass* klass) override { return klass->nameSpace; }
    bool IsSubclassOf(MonoClass* klass, MonoClass* parent) override;
    std::vector<MonoClass*> GetRequiredComponents(MonoClass* scriptClass) override { return scriptClass->required; }
    [[noreturn]] void RaiseNullException(MonoObject*) override;

    std::vector<MonoClass*> classes; // owned
    std::vector<standin::MonoScript*> scripts;
};

// What FakeScriptHost::RaiseNullException throws.
struct ManagedNullReference
{
};

// Records the messages logged while it lives.
class MiscLog
{
public:
    MiscLog();
    ~MiscLog();
    size_t Count() const { return messages.size(); }
    size_t Count(std::string const& text) const;
    std::vector<std::string> messages;
};

// A bundle folder with a "Data" folder as the current directory, the application path at the bundle and
// a fresh persistent manager whose path remap opens the built-in resources from the data folder, as
// start-up makes them. Objects loaded from the paths the test names are destroyed with it.
class DataFolderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds a description into the data folder.
    void Build(std::string const& name, kdata::Json const& description);
    SInt32 ID(std::string const& path, SInt32 fileID) { return manager->GetInstanceIDFromPathAndFileID(path, fileID); }
    std::string DataPath(std::string const& name) const { return bundle.File("Data/" + name); }

    TempFolder bundle;
    std::unique_ptr<PathNamePersistentManager> manager;
    std::vector<std::string> paths;

private:
    std::string m_OldDirectory;
    std::string m_OldApplicationPath;
};
