#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Krelo
{
namespace
{
// The refusal of a layer above 31.
char const kLayerRangeError[] = "A game object can only be in one layer. The layer needs to be in the range [0...32]";

// Hide flags given to a component that a loaded game object lists but that belongs to another one.
const int kForeignComponentHideFlags = 13;

std::string FailedToLoadComponentMessage(std::string const& className)
{
    return "Failed to load component (" + className + ")! Removing it!";
}

std::string RecordedClassName(int classID)
{
    std::string const& name = Object::ClassIDToString(classID);
    return name.empty() ? std::to_string(classID) : name;
}
} // namespace

GameObjectList& GetGameObjectManager()
{
    // Never destroyed: game objects may outlive static destruction.
    static GameObjectList* lists = new GameObjectList;
    return *lists;
}

template <class TransferFunction> void ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(first, "first", "SInt32");
    transfer.Transfer(second, "second");
}

GameObject::GameObject(ObjectCreationMode mode)
    : EditorExtension(mode), m_Layer(kDefaultLayer), m_Tag(0), m_IsActive(1), m_IsDestroying(false),
      m_SupportedMessages(0)
{
    m_ActiveGONode.SetData(this);
    UpdateActiveGONode();
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();

    bool wasActive = IsActive();
    m_IsDestroying = true;
    m_IsActive = 0;
    if (IsPersistent())
    {
        DetachLoadedComponents(wasActive);
        return;
    }
    while (!m_Component.empty())
    {
        Component* component;
        if (!ResolveComponentAt(m_Component.size() - 1, component))
            continue;
        if (component == nullptr)
        {
            m_Component.pop_back();
            continue;
        }
        if (wasActive)
            component->Deactivate(kDeactivateNormal);
        component->SetGameObject(nullptr);
        EraseEntryOf(component);
        DestroyObject(component);
    }
}

void GameObject::DetachLoadedComponents(bool wasActive)
{
    // A persistent game object's components belong to the same data file; whoever unloads it destroys
    // them. The ones in memory are detached, last to first, so none keeps a pointer to this object;
    // nothing is loaded for it. A destroyed component has left the list, so every entry is live or an ID.
    std::vector<SInt32> ids;
    ids.reserve(m_Component.size());
    for (size_t i = m_Component.size(); i-- > 0;)
        ids.push_back(m_Component[i].second.GetInstanceID());
    SInt32 ownID = GetInstanceID();
    for (SInt32 id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(Component)))
            continue;
        Component* component = static_cast<Component*>(object);
        if (!component->IsLinkedTo(this, ownID))
            continue;
        if (wasActive)
            component->Deactivate(kDeactivateNormal);
        component->SetGameObject(nullptr);
    }
    m_Component.clear();
}

bool GameObject::Lists(Component const& component) const
{
    SInt32 id = component.GetInstanceID();
    for (ComponentPair const& entry : m_Component)
        if (entry.second.IsUnresolved() ? entry.second.GetInstanceID() == id : entry.second.GetResolvedPointer() == &component)
            return true;
    return false;
}

void GameObject::ForgetDestroyedComponent(Component const& component)
{
    SInt32 id = component.GetInstanceID();
    for (size_t i = m_Component.size(); i-- > 0;)
    {
        ImmediatePtr<Component> const& entry = m_Component[i].second;
        if (entry.IsUnresolved() ? entry.GetInstanceID() == id : entry.GetResolvedPointer() == &component)
            m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(i));
    }
    SetSupportedMessagesDirty();
}

bool GameObject::ResolveComponentAt(size_t index, Component*& out) const
{
    out = nullptr;
    if (!m_Component[index].second.IsUnresolved())
    {
        out = m_Component[index].second.GetResolvedPointer();
        return true;
    }

    SInt32 const id = m_Component[index].second.GetInstanceID();
    Object* object = PPtr<Object>(id);
    // Following the reference may load the component, and its load may change this list (a nested
    // resolve dropping or linking entries): the entry is looked at again where it now stands.
    if (index >= m_Component.size())
        return false;
    ComponentPair& entry = m_Component[index];
    if (!entry.second.IsUnresolved())
    {
        out = entry.second.GetResolvedPointer();
        return true;
    }
    if (entry.second.GetInstanceID() != id)
        return false;
    if (object == nullptr)
    {
        entry.second = nullptr;
        return true;
    }
    // The list comes from data: never take an object for a class it is not. A component dropped here that
    // names this game object is detached, so it keeps no pointer to it.
    if (!Object::IsDerivedFromClassID(entry.first, ClassID(Component)) || !object->IsDerivedFrom(entry.first))
    {
        ErrorStringObject(FailedToLoadComponentMessage(RecordedClassName(entry.first)), this);
        m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(index));
        if (object->IsDerivedFrom(ClassID(Component)))
        {
            Component* dropped = static_cast<Component*>(object);
            if (dropped->IsLinkedTo(this, GetInstanceID()))
                dropped->SetGameObject(nullptr);
        }
        return false;
    }
    Component* component = static_cast<Component*>(object);
    // One that names no game object belongs to the list holding it (activation would link it): linked
    // now, destroying it first takes it out of this list. In a list read from a data file, one naming
    // another game object is foreign: kept, it would stay listed after its own destruction.
    if (component->GetGameObjectInstanceID() != 0 && IsPersistent() && !component->IsLinkedTo(this, GetInstanceID()))
    {
        ErrorStringObject(FailedToLoadComponentMessage(component->GetClassName()), this);
        component->SetHideFlags(kForeignComponentHideFlags);
        m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(index));
        return false;
    }
    entry.second = component;
    if (component->GetGameObjectInstanceID() == 0)
        component->SetGameObject(const_cast<GameObject*>(this));
    out = component;
    return true;
}

template <class Visitor> void GameObject::ForEachResolvedComponent(Visitor visit) const
{
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component;
        if (!ResolveComponentAt(i, component))
            continue;
        if (component != nullptr)
            visit(component);
        ++i;
    }
}

void GameObject::EraseEntryOf(Component* component)
{
    for (size_t i = m_Component.size(); i-- > 0;)
    {
        if (!m_Component[i].second.IsUnresolved() && m_Component[i].second.GetResolvedPointer() == component)
        {
            m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A stored layer outside 0 to 31 is refused as the setter refuses it: the object stays in the default
    // layer, never in the layer its low bits would give a mask
    if (m_Layer > 31)
    {
        ErrorStringObject(std::string(kLayerRangeError) + "\nThe game object '" + m_Name + "' (" +
                              DescribeStoredPlace(GetInstanceID()) + ") has the stored layer " + std::to_string(m_Layer) +
                              " and stays in layer " + std::to_string(GetDefaultLayer()) + ".",
                          this);
        m_Layer = GetDefaultLayer();
    }
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

void GameObject::Reset()
{
    Super::Reset();
    m_Layer = GetDefaultLayer();
    m_Tag = 0;
    UpdateActiveGONode();
}

void GameObject::ClearPropertiesForCloning()
{
    Super::ClearPropertiesForCloning();
    m_Component.clear();
}

void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags);
    ForEachResolvedComponent([flags](Component* component) { component->SetHideFlags(flags); });
}

void GameObject::CheckConsistency()
{
    Super::CheckConsistency();

    for (size_t i = 0; i < m_Component.size();)
    {
        if (!IsObjectAvailable(m_Component[i].second.GetInstanceID()))
        {
            ErrorStringObject("Component could not be loaded. Cleaning up!", this);
            m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component;
        if (!ResolveComponentAt(i, component))
            continue;
        if (component == nullptr)
        {
            ErrorStringObject(FailedToLoadComponentMessage(RecordedClassName(m_Component[i].first)), this);
            m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // One that names no game object yet is kept: activation links it.
        else if (component->GetGameObjectPtr() != nullptr && component->GetGameObjectPtr() != this)
        {
            ErrorStringObject(FailedToLoadComponentMessage(component->GetClassName()), this);
            component->SetHideFlags(kForeignComponentHideFlags);
            m_Component.erase(m_Component.begin() + static_cast<std::ptrdiff_t>(i));
        }
        else
            ++i;
    }

    SetSupportedMessagesDirty();
}

void GameObject::AddComponent(Component* component)
{
    if (component == nullptr)
        return;
    m_Component.push_back(ComponentPair(component->GetClassID(), component));
    component->SetGameObject(this);
    if (IsActive())
        component->Activate();
    else
        component->AwakeFromLoad(kDefaultAwakeFromLoad);
    component->SetHideFlags(GetHideFlags());

    MessageData data;
    data.SetData(component);
    SendMessageAny(kDidAddComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::RemoveComponent(Component* component)
{
    MessageData data;
    data.SetData(component);
    SendMessageAny(kWillRemoveComponent, data);

    // Looked up after the message, whose handlers may have changed the list.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* entry;
        if (!ResolveComponentAt(i, entry))
            continue;
        if (entry != nullptr && entry == component)
        {
            RemoveComponentAtIndex(static_cast<int>(i));
            return;
        }
        ++i;
    }
}

void GameObject::RemoveComponentAtIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return;
    Component* component;
    if (!ResolveComponentAt(static_cast<size_t>(index), component))
        return;
    if (component == nullptr)
    {
        m_Component.erase(m_Component.begin() + index);
        SetSupportedMessagesDirty();
        return;
    }
    if (IsActive())
        component->Deactivate(kDeactivateNormal);
    EraseEntryOf(component);
    component->SetGameObject(nullptr);
    SetSupportedMessagesDirty();
}

Component* GameObject::QueryComponentImplementation(int classID) const
{
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!Object::IsDerivedFromClassID(m_Component[i].first, classID))
        {
            ++i;
            continue;
        }
        Component* component;
        if (!ResolveComponentAt(i, component))
            continue;
        if (component != nullptr)
            return component;
        ++i;
    }
    return nullptr;
}

int GameObject::CountDerivedComponents(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            ++count;
    }
    return count;
}

Component* GameObject::GetComponentAtIndex(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Component.size())
        return nullptr;
    Component* component;
    ResolveComponentAt(static_cast<size_t>(index), component);
    return component;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = 1;
    // Components added by an Activate are activated too.
    ForEachResolvedComponent([this](Component* component) {
        component->SetGameObject(this);
        component->Activate();
    });
    UpdateActiveGONode();
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (!IsActive())
        return;
    m_IsActive = 0;
    ForEachResolvedComponent([this, operation](Component* component) {
        component->Deactivate(operation);
        component->SetGameObject(this);
    });
    m_ActiveGONode.RemoveFromList();
}

void GameObject::SetLayer(int layer)
{
    if (static_cast<UInt32>(layer) > 31)
    {
        ErrorStringObject(kLayerRangeError, this);
        return;
    }
    m_Layer = static_cast<UInt32>(layer);
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::SetTag(UInt32 tag)
{
    m_Tag = static_cast<UInt16>(tag);
    UpdateActiveGONode();
    MessageData data;
    SendMessageAny(kLayerChanged, data);
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (m_IsActive == 0)
        return;
    GameObjectList& lists = GetGameObjectManager();
    if (m_Tag != 0)
        lists.first.push_back(m_ActiveGONode);
    else
        lists.second.push_back(m_ActiveGONode);
}

int GameObject::GetSupportedMessages()
{
    if (m_SupportedMessages != -1)
        return m_SupportedMessages;
    m_SupportedMessages = 0;
    ForEachResolvedComponent(
        [this](Component* component) { m_SupportedMessages |= component->CalculateSupportedMessages(); });
    return m_SupportedMessages;
}

void GameObject::SetSupportedMessagesDirty()
{
    int old = m_SupportedMessages;
    m_SupportedMessages = -1;
    if (m_IsDestroying || !IsActive())
        return;
    int current = GetSupportedMessages();
    if (current == old)
        return;
    ForEachResolvedComponent([current](Component* component) { component->SupportedMessagesDidChange(current); });
}

void GameObject::SendMessageAny(MessageIdentifier const& message, MessageData& data)
{
    MessageHandler& handler = GetMessageHandler();
    int messageID = message.messageID;
    // A registered game object that a handler destroys leaves the registry: the walk ends there.
    const SInt32 ownID = GetInstanceID();
    bool registered = false, checked = false;
    // The count is read at every step, so handlers may add or remove components.
    for (size_t i = 0; i < m_Component.size();)
    {
        int classID = m_Component[i].first;
        if (handler.HasMessageCallback(classID, messageID))
        {
            Component* component;
            if (!ResolveComponentAt(i, component))
                continue;
            if (component != nullptr)
            {
                if (!checked)
                {
                    registered = ownID != 0 && Object::IDToPointer(ownID) == this;
                    checked = true;
                }
                handler.HandleMessage(static_cast<Object*>(component), classID, messageID, data);
                if (registered && Object::IDToPointer(ownID) == nullptr)
                    return;
            }
        }
        ++i;
    }
}

bool GameObject::WillHandleMessage(MessageIdentifier const& message)
{
    MessageHandler& handler = GetMessageHandler();
    int messageID = message.messageID;
    for (size_t i = 0; i < m_Component.size();)
    {
        int classID = m_Component[i].first;
        if (handler.HasMessageCallback(classID, messageID))
        {
            Component* component;
            if (!ResolveComponentAt(i, component))
                continue;
            if (component != nullptr && handler.WillHandleMessage(static_cast<Object*>(component), classID, messageID))
                return true;
        }
        ++i;
    }
    return false;
}

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Component, "m_Component", kComponentLinkMetaFlags);
    transfer.TransferWithTypeString(m_Layer, "m_Layer", "UInt32");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive", kHideInEditorMask);
}

void ClearActiveBitHack(GameObject& gameObject)
{
    gameObject.m_IsActive = 0;
    gameObject.m_ActiveGONode.RemoveFromList();
}

Component::Component(ObjectCreationMode mode) : EditorExtension(mode) {}

Component::~Component()
{
    NotificationManager* notifications = GetNotificationManager();
    if (notifications != nullptr)
        notifications->SendNotification(kDestroyedComponentNotification, *this);
    // Still attached (a data file's objects are destroyed one by one, in any order): leave the game
    // object's list so it never holds a freed component. The link is followed only to a live object.
    if (m_GameObject.IsResolved())
    {
        if (GameObject* gameObject = m_GameObject.GetResolvedPointer())
            gameObject->ForgetDestroyedComponent(*this);
        return;
    }
    Object* object = Object::IDToPointer(m_GameObject.GetInstanceID());
    if (object != nullptr && object->IsDerivedFrom(ClassID(GameObject)))
        static_cast<GameObject*>(object)->ForgetDestroyedComponent(*this);
}

std::string const& Component::GetName() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetName() : GetClassName();
}

void Component::SetName(std::string const& name)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SetName(name);
}

void Component::ClearPropertiesForCloning()
{
    Super::ClearPropertiesForCloning();
    m_GameObject = nullptr;
}

void Component::SetGameObject(GameObject const* gameObject)
{
    m_GameObject = const_cast<GameObject*>(gameObject);
}

GameObject* Component::GetGameObjectPtr() const
{
    if (!m_GameObject.IsUnresolved())
        return m_GameObject.GetResolvedPointer();
    // A link read from a data file is followed only to a game object that lists this component: the game
    // object detaches the components it lists when it goes, so any other would keep a pointer to freed memory.
    SInt32 id = m_GameObject.GetInstanceID();
    GameObject* gameObject = ResolveSceneLink(m_GameObject);
    if (gameObject != nullptr && (!IsPersistent() || gameObject->Lists(*this)))
        return gameObject;
    if (Object* named = Object::IDToPointer(id))
    {
        m_GameObject = nullptr;
        ErrorStoredReference(*this, "m_GameObject",
                             gameObject == nullptr ? named->GetClassName() + " (" + DescribeStoredPlace(id) + "), not a GameObject"
                                                   : "GameObject (" + DescribeStoredPlace(id) + "), which does not list it");
    }
    return nullptr;
}

bool Component::IsLinkedTo(GameObject const* gameObject, SInt32 instanceID) const
{
    return m_GameObject.IsUnresolved() ? m_GameObject.GetInstanceID() == instanceID
                                       : m_GameObject.GetResolvedPointer() == gameObject;
}

UInt32 Component::GetGameObjectLayerMask() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->GetLayer() < 32 ? 1u << gameObject->GetLayer() : 0u;
}

bool Component::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Component::SendMessageAny(MessageIdentifier const& message, MessageData& data)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->SendMessageAny(message, data);
}

IMPLEMENT_CLASS(GameObject)
IMPLEMENT_CLASS(Component)
IMPLEMENT_OBJECT_SERIALIZE(GameObject)
IMPLEMENT_OBJECT_SERIALIZE(Component)
} // namespace Krelo
