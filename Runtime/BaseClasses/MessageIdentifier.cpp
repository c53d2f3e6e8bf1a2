/*
 * Collects the named message constants into one registration list and turns that list into a map
 * sorted by name, from which the IDs are taken. The constructors of the constants at the end of
 * the file fill the list while static data is set up; GetSortedMessages reads it later, once the
 * messages or the notifications are to be numbered. The list holds pointers to the constants
 * themselves, so the numbering code can write messageID back into them, whereas the map holds
 * copies. Cleanup drops the list but leaves the constants and their IDs untouched.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

// The classes whose pointers are message parameters are complete here: a pointer type's name taken of
// an incomplete class gives it a file-local type record, which a jumbo unit would then keep using for
// the complete class (and the sanitizers' dynamic type checks would fail on it).
#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Constant-initialised, so identifiers of any file may register before this file's initialisers run.
MessageIdentifier::RegisteredMessages* gRegisteredMessages = nullptr;

// Compares the text, as equal type names may lie at different addresses. Two nulls are equal and
// null differs from any text, so "no parameter" conflicts with a named parameter.
bool SameText(char const* a, char const* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

MessageIdentifier::MessageIdentifier(char const* name, Options options, char const* parameterClassName,
                                     char const* scriptParamClassName)
    : messageName(name), parameterClassName(parameterClassName), scriptParamClassName(scriptParamClassName),
      messageID(-1), options(options)
{
    // Keeps the address, so the object must neither move nor die while the list is in use. Copying
    // an identifier doesn't pass through here, which is why the copies in the sorted map don't
    // register themselves.
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::MessageIdentifier()
    : messageName(nullptr), parameterClassName(nullptr), scriptParamClassName(nullptr), messageID(-1),
      options(kNoOptions)
{
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    if (gRegisteredMessages == nullptr)
        gRegisteredMessages = new RegisteredMessages;
    return *gRegisteredMessages;
}

// The map orders names byte by byte, so a name's position doesn't depend on the order in which
// files are initialised, which C++ leaves open. That order does decide which definition of a
// repeated name comes first.
MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool notifications)
{
    SortedMessages sorted;
    RegisteredMessages const& registered = GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); ++i)
    {
        MessageIdentifier const& identifier = *registered[i];
        if (((identifier.options & kIsNotification) != 0) != notifications || identifier.messageName == nullptr)
            continue;

        // An insert under an existing name changes nothing and returns the earlier entry. After
        // kOnCollisionEnter, for example, kEnterContact finds "OnCollisionEnter" taken, and the
        // checks below compare the two and log nothing, since they agree.
        std::pair<SortedMessages::iterator, bool> inserted =
            sorted.insert(std::make_pair(std::string(identifier.messageName), identifier));
        if (inserted.second)
            continue;

        MessageIdentifier const& first = inserted.first->second;
        std::string const name = identifier.messageName;
        std::string const conflict = "There are conflicting definitions of the message: " + name +
                                     ". The parameter of one message has to be the same across all definitions "
                                     "of that message.";
        if (!SameText(first.parameterClassName, identifier.parameterClassName))
            ErrorString(conflict);
        if (!SameText(first.scriptParamClassName, identifier.scriptParamClassName))
            ErrorString(conflict);
        // The notification bit can't differ here, because the filter above lets only one value of
        // it through; a difference lies in the other options.
        if (first.options != identifier.options)
            ErrorString("There are conflicting options of the message: " + name);
    }
    return sorted;
}

void MessageIdentifier::Cleanup()
{
    // Frees the vector only, as the constants it points to are globals. A later
    // GetRegisteredMessages call starts a new, empty list.
    delete gRegisteredMessages;
    gRegisteredMessages = nullptr;
}

// The table of the system's messages. The IDs follow from the names alone: "ForceRecreateCollider" is 0,
// "OnWillRenderObject" 27.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider");
// MessageData::SetData puts the same typeid name on a bool payload by default, so declared and
// delivered types can be matched by text.
MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kSendToScripts, typeid(bool).name());
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", MessageIdentifier::kSendToScripts,
                                    typeid(Collision*).name());
MessageIdentifier kEnterContact("OnCollisionEnter", MessageIdentifier::kSendToScripts, typeid(Collision*).name());
MessageIdentifier kOnCollisionExit("OnCollisionExit", MessageIdentifier::kSendToScripts, typeid(Collision*).name());
MessageIdentifier kExitContact("OnCollisionExit", MessageIdentifier::kSendToScripts, typeid(Collision*).name());
MessageIdentifier kOnCollisionStay("OnCollisionStay", MessageIdentifier::kSendToScripts, typeid(Collision*).name());
MessageIdentifier kStayContact("OnCollisionStay", MessageIdentifier::kSendToScripts, typeid(Collision*).name());
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts,
                                         kMonoObjectPtrType, "ControllerColliderHit");
MessageIdentifier kControllerControllerHit("OnControllerControllerHit", MessageIdentifier::kSendToScripts,
                                           kMonoObjectPtrType, "ControllerControllerHit");
// A name sorts before its own extensions: within this table "OnDidModifyMesh" is 11, then Bounds
// 12, Delete 13 and Validity 14.
MessageIdentifier kDidModifyMesh("OnDidModifyMesh");
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds");
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete");
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity");
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, typeid(float).name());
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kSendToScripts, typeid(int).name());
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kSendToScripts,
                                          typeid(Krelo::GameObject*).name());
MessageIdentifier kPostRender("OnPostRender", MessageIdentifier::kSendToScripts);
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kSendToScripts);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, typeid(int).name());
MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts, typeid(Collider*).name());
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts, typeid(Collider*).name());
MessageIdentifier kStayTrigger("OnTriggerStay", MessageIdentifier::kSendToScripts, typeid(Collider*).name());
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kSendToScripts);

namespace Krelo
{
// These constants share the list with the global ones and are sorted among them:
// "OnBecameInvisible" takes 3 and "OnBecameVisible" 4, which puts "OnCollisionEnter" at 5.
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions,
                                   typeid(Krelo::Component*).name());
MessageIdentifier kWillRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions,
                                       typeid(Krelo::Component*).name());
MessageIdentifier kLayerChanged("OnLayersChanged");
// A separate object from the global constant of the same name; the shared text gives both the ID
// 27.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kSendToScripts);
// Numbered apart from the messages, so its ID may equal that of an ordinary message. Code that
// takes either kind has to test the option bit before using the ID.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kIsNotification);
} // namespace Krelo
