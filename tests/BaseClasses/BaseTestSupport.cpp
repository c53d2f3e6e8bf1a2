#include "BaseTestSupport.h"

#include "Runtime/BaseClasses/BaseClassRegistration.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

namespace
{
// Each row holds the class ID, the name, the base class ID and whether the class is abstract. A
// base of -1 marks the root. Rows are sorted by ID, so a base may come after its derived class
// (GameObject, 1, derives from 18), and registration can't simply follow the table's order.
std::vector<ClassTableEntry> const kClassTable = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {7, "BehaviourManager", 34, false},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 18, true},
    {11, "AudioManager", 6, false},
    {12, "ParticleAnimator", 2, false},
    {13, "InputManager", 6, false},
    {15, "EllipsoidParticleEmitter", 88, false},
    {16, "Filter", 2, true},
    {17, "Pipeline", 2, false},
    {18, "EditorExtension", 0, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {26, "ParticleRenderer", 25, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "Scene", 3, false},
    {30, "RenderManager", 6, false},
    {31, "PipelineManager", 3, false},
    {33, "MeshFilter", 2, false},
    {34, "BaseBehaviourManager", 3, true},
    {35, "LateBehaviourManager", 34, false},
    {43, "Mesh", 130, false},
    {45, "Skybox", 67, false},
    {46, "FixedBehaviourManager", 34, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {52, "NotificationManager", 6, false},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {57, "Joint", 2, true},
    {59, "HingeJoint", 57, false},
    {63, "UpdateManager", 34, false},
    {64, "MeshCollider", 56, false},
    {65, "BoxCollider", 56, false},
    {67, "RenderLayer", 8, true},
    {71, "AnimationManager", 6, false},
    {74, "AnimationClip", 130, false},
    {75, "ConstantForce", 8, false},
    {76, "WorldParticleCollider", 2, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 8, false},
    {82, "AudioSource", 8, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {87, "MeshParticleEmitter", 88, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {92, "GUILayer", 67, false},
    {93, "TextureRect", 28, false},
    {94, "ScriptMapper", 6, false},
    {96, "TrailRenderer", 25, false},
    {98, "DelayedCallManager", 6, false},
    {102, "TextMesh", 2, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {109, "CGProgram", 49, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {117, "Texture3D", 28, false},
    {119, "Projector", 8, false},
    {120, "LineRenderer", 25, false},
    {121, "Flare", 130, false},
    {122, "Halo", 8, false},
    {123, "LensFlare", 8, false},
    {124, "FlareLayer", 67, false},
    {125, "HaloLayer", 67, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {135, "SphereCollider", 56, false},
    {136, "CapsuleCollider", 56, false},
    {137, "SkinnedMeshRenderer", 25, false},
    {138, "FixedJoint", 57, false},
    {140, "RaycastCollider", 56, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {143, "CharacterController", 56, false},
    {144, "CharacterJoint", 57, false},
    {145, "SpringJoint", 57, false},
    {146, "WheelCollider", 56, false},
    {147, "ResourceManager", 6, false},
    {153, "ConfigurableJoint", 57, false},
    {155, "MasterServerInterface", 6, false},
    {157, "LightmapSettings", 3, false},
};

// A stand-in instance answers its class ID, so derivation tests on objects see the table's class.
template <int ID> class StandIn : public EditorExtension
{
public:
    explicit StandIn(ObjectCreationMode mode) : EditorExtension(mode) {}
    int GetClassID() const override { return ID; }
};

// What registration needs from a StandIn instantiation once its ID is only known at run time: the
// function that makes one, and the type's name as the key.
struct StandInClass
{
    Object::FactoryFunction* factory;
    char const* typeKey;
};

// Each ID gets its own function, because a factory is a plain function pointer that receives the
// creation mode and can't carry an ID with it.
template <int ID> Object* ProduceStandIn(ObjectCreationMode mode)
{
    return new StandIn<ID>(mode);
}

// The factory registered for abstract table classes, so producing one yields null.
Object* ProduceNothing(ObjectCreationMode)
{
    return nullptr;
}

template <size_t... I> std::array<StandInClass, sizeof...(I)> MakeStandIns(std::index_sequence<I...>)
{
    return {{StandInClass{&ProduceStandIn<static_cast<int>(I)>, typeid(StandIn<static_cast<int>(I)>*).name()}...}};
}

// 158 is one more than the table's highest ID, 157. A row with a higher ID needs both numbers
// raised, or the lookup by class ID would run past the end. IDs missing from the table get an
// element too, which is never looked up through it.
std::array<StandInClass, 158> const kStandIns = MakeStandIns(std::make_index_sequence<158>());

// The list is a local static, so it exists from the first call, whatever the order in which other
// globals are set up. Captures hold indexes into it, so entries may be added but not removed while
// a capture is alive.
std::vector<LogCapture::Entry>& CapturedLog()
{
    static std::vector<LogCapture::Entry> log;
    return log;
}

// The unnamed parameters are dropped. The context is kept as a bare pointer and may outlive its
// object, so compare it but don't follow it.
void CaptureLog(std::string const& message, int errorNum, char const*, int, int mode, Object const* context, int)
{
    CapturedLog().push_back(LogCapture::Entry{message, errorNum, mode, context});
}

// A stand-in for each class of the table that no library registered.
void RegisterTableStandIns()
{
    for (ClassTableEntry const& entry : kClassTable)
        EnsureTableClassRegistered(entry.classID);
}

class BaseEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The callback is in place before the engine starts, so messages from registration land in
        // the list as well. A capture made in a test begins after them.
        RegisterLogToConsole(&CaptureLog);
        // The library's classes and the tests', then stand-ins for every table class still missing, and the
        // derivation tables rebuilt with them.
        StartEngine(EngineStart{{&RegisterBaseClasses, &RegisterManagerTestClasses, &RegisterMessageTestClasses,
                                 &RegisterObjectTestClasses, &RegisterSceneTestClasses, &Object::InitializeAllClasses,
                                 &RegisterTableStandIns},
                                {}});
    }
};

::testing::Environment* const gBaseEnvironment = ::testing::AddGlobalTestEnvironment(new BaseEnvironment);
} // namespace

std::vector<ClassTableEntry> const& GetClassTable()
{
    return kClassTable;
}

// Registers the missing bases first, by recursion up to the root. If nothing were registered,
// asking for 93 would register 0, 18, 130, 27, 28 and then 93.
void EnsureTableClassRegistered(int classID)
{
    if (Object::ClassIDToRTTI(classID) != nullptr)
        return;
    std::vector<ClassTableEntry>::const_iterator entry =
        std::find_if(kClassTable.begin(), kClassTable.end(),
                     [classID](ClassTableEntry const& e) { return e.classID == classID; });
    // On an unknown ID the assertion fails the test and returns, so the end iterator isn't
    // dereferenced. ASSERT macros return without a value, which is why this function has to be
    // void.
    ASSERT_NE(entry, kClassTable.end()) << classID;
    if (entry->baseClassID >= 0)
        EnsureTableClassRegistered(entry->baseClassID);
    StandInClass const& standIn = kStandIns[classID];
    // The size of StandIn<0> serves for every ID, since the template adds no members that depend
    // on it.
    Object::RegisterClass(classID, entry->baseClassID, entry->name, standIn.typeKey,
                          static_cast<int>(sizeof(StandIn<0>)), entry->isAbstract ? &ProduceNothing : standIn.factory,
                          entry->isAbstract);
}

// Remembers how long the shared list is now; whatever is logged later belongs to this capture.
LogCapture::LogCapture() : m_First(CapturedLog().size())
{
    RegisterLogToConsole(&CaptureLog);
}

// Neither the callback nor the entries are removed, so an outer capture also sees what was logged
// during an inner one.
LogCapture::~LogCapture() {}

// Returns a copy, which doesn't grow with later messages; call it again to see them.
std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    std::vector<Entry> const& log = CapturedLog();
    return std::vector<Entry>(log.begin() + static_cast<std::ptrdiff_t>(m_First), log.end());
}

// Counts entries, not occurrences: a message holding the text twice counts once.
int LogCapture::Count(std::string const& text) const
{
    std::vector<Entry> entries = Entries();
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&text](Entry const& e) {
        return e.message.find(text) != std::string::npos;
    }));
}

FakeWrapperHost::FakeWrapperHost() : nextHandle(100)
{
    SetManagedWrapperHost(this);
}

// Clears the global host so that it doesn't point to a destroyed object. It doesn't bring back an
// earlier host, so keep only one alive at a time.
FakeWrapperHost::~FakeWrapperHost()
{
    SetManagedWrapperHost(nullptr);
}

// Handles count up from 100 and are not reused, so a handle freed twice can't be mistaken for a
// newer one. The object itself is ignored.
UInt32 FakeWrapperHost::NewPinnedHandle(MonoObject*)
{
    liveHandles.push_back(nextHandle);
    return nextHandle++;
}

// Freeing an unknown handle, or the same one twice, fails the test. What remains in liveHandles at
// the end was not freed.
void FakeWrapperHost::FreeHandle(UInt32 handle)
{
    std::vector<UInt32>::iterator it = std::find(liveHandles.begin(), liveHandles.end(), handle);
    ASSERT_NE(it, liveHandles.end()) << "freed a handle that is not live: " << handle;
    liveHandles.erase(it);
}

// The cast holds only if the wrapper passed in is really a FakeWrapper, so tests must hand out no
// other kind while this host is set.
void FakeWrapperHost::ClearCachedNativePointer(MonoObject* wrapper)
{
    reinterpret_cast<FakeWrapper*>(wrapper)->cachedPtr = nullptr;
}

ScopedTestMessage::ScopedTestMessage(char const* name, MessageIdentifier::Options options, char const* parameterType)
    : m_Identifier(new MessageIdentifier(name, options, parameterType))
{
}

// The pointer leaves the global list before the identifier is deleted, or later walks over the
// registered messages would reach freed memory. If it isn't in the list, the erase removes
// nothing.
ScopedTestMessage::~ScopedTestMessage()
{
    MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    registered.erase(std::remove(registered.begin(), registered.end(), m_Identifier), registered.end());
    delete m_Identifier;
}

// One list is shared by all callers and nothing here empties it, so a test that checks its
// contents should clear it first.
std::vector<std::string>& ClassCallbackLog()
{
    static std::vector<std::string> log;
    return log;
}
