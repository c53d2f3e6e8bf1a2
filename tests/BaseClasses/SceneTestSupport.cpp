/*
 * Backs the scene-graph tests with recording components, their registration and builders for game
 * objects. TextMesh and Ticker append to the one list behind Events, so a test clears it and then
 * compares the order in which things happened. RegisterSceneTestClasses has to run before one of
 * the test classes is produced by its class ID. ScopedBehaviourManagers supplies the managers that
 * a Light joins and leaves, so it has to be alive around both.
 */
#include "SceneTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"

namespace scene
{
std::vector<std::string>& Events()
{
    // Built on the first call and kept to the end of the program, so events carry over from test
    // to test until someone clears them.
    static std::vector<std::string> events;
    return events;
}

TextMesh::TextMesh(ObjectCreationMode mode) : Super(mode) {}

TextMesh::~TextMesh()
{
    Events().push_back("destroy " + label);
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Events().push_back("awake " + label);
}

void TextMesh::Activate()
{
    Events().push_back("activate " + label);
}

void TextMesh::Deactivate(Krelo::DeactivateOperation)
{
    Events().push_back("deactivate " + label);
}

void TextMesh::OnDidAddComponent(Krelo::Component* component)
{
    added.push_back(component);
    if (onAdd)
        onAdd();
}

void TextMesh::OnDidRemoveComponent(Krelo::Component* component)
{
    removed.push_back(component);
}

void TextMesh::InitializeClass()
{
    REGISTER_MESSAGE(TextMesh, kTransformChanged, OnTransformChanged, int);
    REGISTER_MESSAGE_VOID(TextMesh, Krelo::kLayerChanged, OnLayersChanged);
    REGISTER_MESSAGE(TextMesh, Krelo::kDidAddComponent, OnDidAddComponent, Krelo::Component*);
    // Bound to the will-remove message, so the handler runs ahead of the removal although its name
    // says otherwise.
    REGISTER_MESSAGE(TextMesh, Krelo::kWillRemoveComponent, OnDidRemoveComponent, Krelo::Component*);
}

WorldParticleCollider::WorldParticleCollider(ObjectCreationMode mode) : Super(mode) {}
Renderer::Renderer(ObjectCreationMode mode) : Super(mode) {}
MeshRenderer::MeshRenderer(ObjectCreationMode mode) : Super(mode) {}
MeshFilter::MeshFilter(ObjectCreationMode mode) : Super(mode) {}

AudioSource::AudioSource(ObjectCreationMode mode) : Super(mode) {}

void Ticker::Update()
{
    Events().push_back("update " + label);
    if (onUpdate)
        onUpdate();
}

Light::Light(ObjectCreationMode mode) : Super(mode) {}

// Joins the four managers without calling the base version. RemoveFromManager must name the same
// four, or a manager would keep a behaviour that has left.
void Light::AddToManager()
{
    GetBehaviourManager()->AddBehaviour(this);
    GetFixedBehaviourManager()->AddBehaviour(this);
    GetLateBehaviourManager()->AddBehaviour(this);
    GetUpdateManager()->AddBehaviour(this);
}

void Light::RemoveFromManager()
{
    GetBehaviourManager()->RemoveBehaviour(this);
    GetFixedBehaviourManager()->RemoveBehaviour(this);
    GetLateBehaviourManager()->RemoveBehaviour(this);
    GetUpdateManager()->RemoveBehaviour(this);
}

IMPLEMENT_CLASS_INIT_ONLY(TextMesh)
IMPLEMENT_CLASS(WorldParticleCollider)
IMPLEMENT_CLASS(Renderer)
IMPLEMENT_CLASS(MeshRenderer)
IMPLEMENT_CLASS(MeshFilter)
IMPLEMENT_CLASS(AudioSource)
IMPLEMENT_CLASS(Light)
} // namespace scene

void RegisterSceneTestClasses()
{
    scene::TextMesh::RegisterClassCallbacks();
    scene::WorldParticleCollider::RegisterClassCallbacks();
    // Renderer goes before MeshRenderer, which names it as its base.
    scene::Renderer::RegisterClassCallbacks();
    scene::MeshRenderer::RegisterClassCallbacks();
    scene::MeshFilter::RegisterClassCallbacks();
    scene::AudioSource::RegisterClassCallbacks();
    scene::Light::RegisterClassCallbacks();
}

namespace scene
{
namespace
{
// Produces the manager registered under T's class ID and stores it in the slot. The cast is
// unchecked and nothing compares the two, so slot and T must belong together.
template <class T> T& Install(int slot)
{
    T* manager = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    GetManagerContext().m_Managers[slot] = manager;
    return *manager;
}
} // namespace

ScopedBehaviourManagers::ScopedBehaviourManagers()
    : behaviours(Install<BehaviourManager>(ManagerContext::kBehaviourManager)),
      fixed(Install<FixedBehaviourManager>(ManagerContext::kFixedBehaviourManager)),
      late(Install<LateBehaviourManager>(ManagerContext::kLateBehaviourManager)),
      update(Install<UpdateManager>(ManagerContext::kUpdateManager))
{
}

ScopedBehaviourManagers::~ScopedBehaviourManagers()
{
    // Destroying a manager empties its slot.
    DestroyObject(&behaviours);
    DestroyObject(&fixed);
    DestroyObject(&late);
    DestroyObject(&update);
}

Krelo::GameObject* NewGameObject(std::string const& name)
{
    Krelo::GameObject* gameObject = static_cast<Krelo::GameObject*>(Object::Produce(ClassID(GameObject)));
    // Reset runs before the name is set, so that it cannot undo the name.
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}

Transform* NewTransform(std::string const& name)
{
    Krelo::GameObject* gameObject = NewGameObject(name);
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    // The transform is reset before it is attached. Callers hold only the transform and reach the
    // game object, which they must destroy, through it.
    transform->Reset();
    gameObject->AddComponent(transform);
    return transform;
}
} // namespace scene
