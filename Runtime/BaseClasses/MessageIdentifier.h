#pragma once

// Named engine messages and their payload. Every message constant registers itself while static data is
// set up; MessageHandler::InitializeMessageIdentifiers numbers them at start-up (the index of the name in
// byte-wise sorted order among all distinct non-notification names), and the notification manager numbers
// the notifications.

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

// Parameter type of messages whose data is a managed object.
inline constexpr char const* kMonoObjectPtrType = "MonoObjectPtr";

struct MessageIdentifier
{
    enum Options
    {
        kNoOptions = 0,
        // May also reach scripts through a class's catch-all callback.
        kSendToScripts = 1 << 0,
        // Delivered to observers of the notification manager, not to components.
        kIsNotification = 1 << 1
    };

    char const* messageName;
    // Null = no parameter; else typeid(T).name() of the native parameter type, or kMonoObjectPtrType.
    char const* parameterClassName;
    // The engine's managed class a script method for the message takes (it, a base of it or
    // System.Object): the class of a message whose data is a managed object; null for the others.
    char const* scriptParamClassName;
    // -1 until numbered.
    int messageID;
    int options;

    // Defines and registers a message. Only for objects that live for the whole run (global constants).
    MessageIdentifier(char const* name, Options options = kNoOptions, char const* parameterClassName = nullptr,
                      char const* scriptParamClassName = nullptr);
    // An unregistered, unnamed identifier (for tables of copies).
    MessageIdentifier();

    typedef std::vector<MessageIdentifier*> RegisteredMessages;
    // Every identifier constructed with a name, in construction order.
    static RegisteredMessages& GetRegisteredMessages();
    typedef std::map<std::string, MessageIdentifier> SortedMessages;
    // Copies of the registered identifiers whose notification bit equals the argument, one per name; the
    // first definition of a name wins and conflicting later ones are logged.
    static SortedMessages GetSortedMessages(bool notifications);
    // Frees the registration list (engine shutdown).
    static void Cleanup();
};

// The payload of a message: the type name of the native value and one pointer-sized word holding an int,
// a float's bits, a bool or a pointer.
struct MessageData
{
    char const* type;
    std::intptr_t data;

    MessageData() : type(nullptr), data(0) {}

    template <class T> void SetData(T value, char const* typeName = typeid(T).name())
    {
        static_assert(sizeof(T) <= sizeof(std::intptr_t) && std::is_trivially_copyable<T>::value,
                      "message data must fit in one word");
        data = 0;
        std::memcpy(&data, &value, sizeof(T));
        type = typeName;
    }

    template <class T> T GetData() const
    {
        static_assert(sizeof(T) <= sizeof(std::intptr_t) && std::is_trivially_copyable<T>::value,
                      "message data must fit in one word");
        T value;
        std::memcpy(&value, &data, sizeof(T));
        return value;
    }
};

// The message constants of the system. Engine code uses these; a file may define another constant of the
// same name, which then shares its ID.
class Collider;
struct Collision;
namespace Krelo
{
class Component;
class GameObject;
} // namespace Krelo

extern MessageIdentifier kForceRecreateCollider;
extern MessageIdentifier kPlayerPause;
extern MessageIdentifier kPlayerQuit;
extern MessageIdentifier kOnCollisionEnter;
extern MessageIdentifier kEnterContact;
extern MessageIdentifier kOnCollisionExit;
extern MessageIdentifier kExitContact;
extern MessageIdentifier kOnCollisionStay;
extern MessageIdentifier kStayContact;
extern MessageIdentifier kControllerColliderHit;
extern MessageIdentifier kControllerControllerHit;
extern MessageIdentifier kDidModifyMesh;
extern MessageIdentifier kDidModifyBounds;
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyValidity;
extern MessageIdentifier kJointBreak;
extern MessageIdentifier kLevelWasLoaded;
extern MessageIdentifier kParticleCollisionEvent;
extern MessageIdentifier kPostRender;
extern MessageIdentifier kPreCull;
extern MessageIdentifier kPreRender;
extern MessageIdentifier kTransformChanged;
extern MessageIdentifier kEnterTrigger;
extern MessageIdentifier kExitTrigger;
extern MessageIdentifier kStayTrigger;
extern MessageIdentifier kOnWillRenderObject;

namespace Krelo
{
extern MessageIdentifier kBecameInvisible;
extern MessageIdentifier kBecameVisible;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kWillRemoveComponent; // named "OnDidRemoveComponent", sent before the removal
extern MessageIdentifier kLayerChanged;
extern MessageIdentifier kOnWillRenderObject;
extern MessageIdentifier kDestroyedComponentNotification;
} // namespace Krelo
