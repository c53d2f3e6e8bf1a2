#pragma once

// Game objects and components: a game object is a named, tagged, layered container of components in a
// fixed order. Activation cascades to the components; active game objects are linked into one of two
// lists (tagged, untagged) that tag and path searches walk; messages sent to a game object reach every
// component whose class takes them.

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>
#include <utility>
#include <vector>

namespace Krelo
{
class Component;

enum DeactivateOperation
{
    // The script API's active setter, removal of a component, destruction of a game object.
    kDeactivateNormal = 0,
    // The level loader deactivating the game objects it keeps while the old level is destroyed.
    kDeactivateForLevelLoad = 1
};

// Supported-message bits: the OR of the components' CalculateSupportedMessages.
enum
{
    kSupportsCollisionStay = 1,
    kSupportsCollisionEnterExit = 2,
    kSupportsTransformChanged = 8,
    kSupportsWillRenderObject = 16
};

// Meta flags of the game-object link and of the component list.
const int kComponentLinkMetaFlags = 0x10061;

// One entry of a game object's component list: the component's class ID, recorded when it was added
// or read from data, and the component.
struct ComponentPair
{
    SInt32 first;
    ImmediatePtr<Component> second;

    ComponentPair() : first(0) {}
    ComponentPair(SInt32 classID, Component* component) : first(classID), second(component) {}

    static char const* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class GameObject : public EditorExtension
{
public:
    REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::vector<ComponentPair> Container;

    // Active, no components, tag 0, in the untagged active list.
    explicit GameObject(ObjectCreationMode mode);
    // Non-persistent game objects deactivate and destroy their components, last to first; persistent
    // ones deactivate and detach those in memory, last to first, and leave them to their data file.
    virtual ~GameObject() override;

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    // Default layer, tag 0.
    virtual void Reset() override;
    virtual std::string const& GetName() const override { return m_Name; }
    virtual void SetName(std::string const& name) override { m_Name = name; }
    // Hide flags 0 and an empty component list; the components are not touched.
    virtual void ClearPropertiesForCloning() override;
    // The game object's own flags, then every component's.
    virtual void SetHideFlags(int flags) override;

    // Changes of the list only; requirements and the creation and destruction of components are the
    // game-object utilities' work.
    void AddComponent(Component* component);
    // Sends kWillRemoveComponent (also for a component that is not in the list), then removes it.
    void RemoveComponent(Component* component);
    void RemoveComponentAtIndex(int index);

    // The first component whose class is classID or derives from it; null when none.
    Component* QueryComponentImplementation(int classID) const;
    template <class T> T* QueryComponent() const
    {
        return static_cast<T*>(QueryComponentImplementation(T::GetClassIDStatic()));
    }
    int CountDerivedComponents(int classID) const;
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    // Null for an index outside the list.
    Component* GetComponentAtIndex(int index) const;
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    Container& GetComponentContainer() { return m_Component; }
    Container const& GetComponentContainer() const { return m_Component; }

    void Activate();
    void Deactivate(DeactivateOperation operation);
    bool IsActive() const { return m_IsActive != 0; }
    // Set while the destructor tears the components down.
    bool IsDestroying() const { return m_IsDestroying; }

    UInt32 GetLayer() const { return m_Layer; }
    // Layers above 31 (or negative) are refused with a message.
    void SetLayer(int layer);
    UInt32 GetTag() const { return m_Tag; }
    // Keeps the low 16 bits.
    void SetTag(UInt32 tag);

    bool GetIsStatic() const { return false; }
    void SetIsStatic(bool) {}

    int GetSupportedMessages();
    void SetSupportedMessagesDirty();

    void SendMessageAny(MessageIdentifier const& message, MessageData& data);
    bool WillHandleMessage(MessageIdentifier const& message);

    // Links the game object into the list that its activity and tag call for.
    void UpdateActiveGONode();
    ListNode<GameObject*>& GetActiveGONode() { return m_ActiveGONode; }

    static MessageHandler& GetMessageHandler() { return Krelo::GetMessageHandler(); }
    static void RegisterMessageHandler(int classID, MessageIdentifier const& message, MessageCallback callback,
                                       char const* parameterType)
    {
        Krelo::RegisterMessageHandler(classID, message, callback, parameterType);
    }
    static void RegisterAllMessagesHandler(int classID, MessageCallback callback, CanHandleMessageCallback canHandle)
    {
        Krelo::RegisterAllMessagesHandler(classID, callback, canHandle);
    }
    static void InitializeMessageIdentifiers() { Krelo::InitializeMessageIdentifiers(); }
    static void InitializeMessageHandlers() { Krelo::InitializeMessageHandlers(); }

private:
    friend void ClearActiveBitHack(GameObject& gameObject);
    friend class Component;

    // The persistent destructor's part: deactivates (when it was active) and detaches every listed
    // component in memory that links here, without loading any, then empties the list.
    void DetachLoadedComponents(bool wasActive);
    // Drops every entry of a component being destroyed (resolved or by its ID).
    void ForgetDestroyedComponent(Component const& component);
    // An entry names the component (resolved or by its ID); nothing is resolved.
    bool Lists(Component const& component) const;

    // Resolves entry index and keeps it resolved (a missing object leaves a null entry). An entry whose
    // object is not of the recorded class, or whose recorded class is no component class, is dropped with
    // a message: then false is returned and the entries after it have moved up.
    bool ResolveComponentAt(size_t index, Component*& out) const;
    // Calls visit(component) for every entry that resolves to a component. The count is read at every
    // step, so visit may add components; dropped entries are skipped.
    template <class Visitor> void ForEachResolvedComponent(Visitor visit) const;
    // Erases the resolved entry of the component, searching from the back.
    void EraseEntryOf(Component* component);

    mutable Container m_Component;
    UInt32 m_Layer;
    UInt16 m_Tag;
    UInt8 m_IsActive;
    bool m_IsDestroying;
    int m_SupportedMessages;
    std::string m_Name;
    ListNode<GameObject*> m_ActiveGONode;
};

class Component : public EditorExtension
{
public:
    REGISTER_DERIVED_CLASS(Component, EditorExtension)
    DECLARE_OBJECT_SERIALIZE()

    explicit Component(ObjectCreationMode mode);
    // Sends kDestroyedComponentNotification with this component as target. Taking the component out of
    // its game object is the caller's duty; one still attached leaves the list itself.
    virtual ~Component() override;

    // The game object's name; the class name while detached.
    virtual std::string const& GetName() const override;
    // Renames the game object; nothing while detached.
    virtual void SetName(std::string const& name) override;
    // Hide flags 0 and detached.
    virtual void ClearPropertiesForCloning() override;

    virtual int CalculateSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(int) {}
    virtual void Activate() {}
    virtual void Deactivate(DeactivateOperation) {}
    virtual void SetGameObject(GameObject const* gameObject);

    // Null while detached.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    int GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // 1 << the game object's layer; 0 while detached (no camera's or query's mask takes it).
    UInt32 GetGameObjectLayerMask() const;
    // The game object exists and is active.
    bool IsActive() const;
    // The link names this game object (resolved to it, or its instance ID), without resolving it.
    bool IsLinkedTo(GameObject const* gameObject, SInt32 instanceID) const;

    // Through the game object; nothing while detached.
    void SendMessageAny(MessageIdentifier const& message, MessageData& data);
    // Null while detached.
    template <class T> T* QueryComponent() const
    {
        GameObject* gameObject = GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<T>() : nullptr;
    }

protected:
    mutable ImmediatePtr<GameObject> m_GameObject;
};

// Every component class's Transfer runs this first. The link is left out when the flags skip scene links.
template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if ((transfer.GetTransferFlags() & kSkipSceneLinks) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kComponentLinkMetaFlags);
}

// Resolves a scene link and keeps it resolved, null included. An object that is not a T (links come from
// data) resolves to null.
template <class T> T* ResolveSceneLink(ImmediatePtr<T>& link)
{
    if (!link.IsUnresolved())
        return link.GetResolvedPointer();
    Object* object = PPtr<Object>(link.GetInstanceID());
    T* resolved = object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
    link = resolved;
    return resolved;
}

// Makes the game object inactive and takes it out of its active list without telling its components
// (cloning, before the clones are activated).
void ClearActiveBitHack(GameObject& gameObject);

// The two lists of active game objects: first the tagged ones, then the untagged ones.
typedef std::pair<List, List> GameObjectList;
GameObjectList& GetGameObjectManager();
} // namespace Krelo
