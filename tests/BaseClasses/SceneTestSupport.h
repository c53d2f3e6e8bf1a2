#pragma once

// Test components and behaviours of the scene-graph tests, registered under class IDs of the table, and
// helpers that build game objects.

#include "BaseTestSupport.h"

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Math/AABB.h"

#include <functional>
#include <string>
#include <vector>

namespace scene
{
// Events of all test components in the order they happened ("activate A", "destroy B", ...).
std::vector<std::string>& Events();

// Records what happens to it; takes kTransformChanged, kLayerChanged, kDidAddComponent and
// kWillRemoveComponent. Registered as TextMesh (102, a component).
class TextMesh : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(TextMesh, Krelo::Component)
    explicit TextMesh(ObjectCreationMode mode);
    virtual ~TextMesh() override;

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(Krelo::DeactivateOperation operation) override;
    virtual int CalculateSupportedMessages() override { return supported; }
    virtual void SupportedMessagesDidChange(int bits) override { supportedChanges.push_back(bits); }

    void OnTransformChanged(int mask)
    {
        masks.push_back(mask);
        if (onTransformChanged)
            onTransformChanged();
    }
    void OnLayersChanged() { Events().push_back("layers " + label); }
    void OnDidAddComponent(Krelo::Component* component);
    void OnDidRemoveComponent(Krelo::Component* component);
    static void InitializeClass();

    std::string label;
    int supported = 0;
    std::vector<int> masks;
    std::vector<int> supportedChanges;
    std::vector<Krelo::Component*> added;
    std::vector<Krelo::Component*> removed;
    // Run by OnDidAddComponent, when set.
    std::function<void()> onAdd;
    // Run by OnTransformChanged, when set.
    std::function<void()> onTransformChanged;
};

// A component whose class takes no message. Registered as WorldParticleCollider (76).
class WorldParticleCollider : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Krelo::Component)
    explicit WorldParticleCollider(ObjectCreationMode mode);
};

// Renderer (25, abstract) and MeshRenderer (23) with their boxes and switch, and MeshFilter (33) with
// the bounds of its mesh, as the bounds hooks of the tests read them.
class Renderer : public Krelo::Component
{
public:
    REGISTER_DERIVED_ABSTRACT_CLASS(Renderer, Krelo::Component)
    explicit Renderer(ObjectCreationMode mode);
    bool enabled = true;
    AABB localBox{Vector3f::zero, Vector3f::zero};
    AABB worldBox{Vector3f::zero, Vector3f::zero};
};

class MeshRenderer : public Renderer
{
public:
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
    explicit MeshRenderer(ObjectCreationMode mode);
};

class MeshFilter : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(MeshFilter, Krelo::Component)
    explicit MeshFilter(ObjectCreationMode mode);
    bool hasMesh = false;
    AABB meshBounds{Vector3f::zero, Vector3f::zero};
};

// Records its Update, FixedUpdate and LateUpdate calls ("update A") and runs a hook from Update.
class Ticker : public Behaviour
{
public:
    explicit Ticker(ObjectCreationMode mode) : Behaviour(mode) {}
    virtual void Update() override;
    virtual void FixedUpdate() override { Events().push_back("fixed " + label); }
    virtual void LateUpdate() override { Events().push_back("late " + label); }
    std::string label;
    std::function<void()> onUpdate;
};

// AudioSource (82) joins the BehaviourManager only (the default); Light (108) joins all four managers.
class AudioSource : public Ticker
{
public:
    REGISTER_DERIVED_CLASS(AudioSource, Ticker)
    explicit AudioSource(ObjectCreationMode mode);
};

class Light : public Ticker
{
public:
    REGISTER_DERIVED_CLASS(Light, Ticker)
    explicit Light(ObjectCreationMode mode);
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;
};

// Puts the four behaviour managers into their slots; takes them out and destroys them at the end.
class ScopedBehaviourManagers
{
public:
    ScopedBehaviourManagers();
    ~ScopedBehaviourManagers();
    BehaviourManager& behaviours;
    FixedBehaviourManager& fixed;
    LateBehaviourManager& late;
    UpdateManager& update;
};

// A reset, named game object; DestroyObject it (or let a Scoped hold it).
Krelo::GameObject* NewGameObject(std::string const& name);

template <class T> T* AddNew(Krelo::GameObject& gameObject)
{
    T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    gameObject.AddComponent(component);
    return component;
}

// A game object with a reset Transform.
Transform* NewTransform(std::string const& name);

// Destroys the object when it goes out of scope unless it is gone already.
class Scoped
{
public:
    explicit Scoped(Object* object) : m_ID(object != nullptr ? object->GetInstanceID() : 0) {}
    ~Scoped() { DestroyObject(Object::IDToPointer(m_ID)); }
    Scoped(Scoped const&) = delete;
    Scoped& operator=(Scoped const&) = delete;

private:
    int m_ID;
};
} // namespace scene
