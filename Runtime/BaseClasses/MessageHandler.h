#pragma once

// Per-class message tables. Each class registers, per message, a callback that its instances run when the
// message reaches them, and optionally one catch-all callback; MessageHandler flattens them into a bit
// table of class x message so that "does this class take this message" is one bit test.

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_bitset.h"

#include <map>
#include <string>
#include <vector>

class Object;

// receiver is the receiving Object* passed as void*.
typedef void (*MessageCallback)(void* receiver, int messageID, MessageData& data);
typedef bool (*CanHandleMessageCallback)(void* receiver, int messageID, MessageData& data);

class MessageForwarder
{
public:
    MessageForwarder() : m_GeneralMessage(nullptr), m_CanHandleGeneralMessage(nullptr) {}

    // Calls the class's own callback for the message, else the catch-all.
    void HandleMessage(void* receiver, int messageID, MessageData& data) const;
    // Own callback, or a catch-all for a message that may reach scripts.
    bool HasMessageCallback(MessageIdentifier const& message) const;
    // As HasMessageCallback, except that the catch-all's owner is asked whether this receiver takes it.
    bool WillHandleMessage(void* receiver, MessageIdentifier const& message) const;

    void RegisterMessageCallback(int messageID, MessageCallback callback, char const* parameterType);
    void RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle);
    // Takes every callback of the base that this class doesn't define itself, and the base's catch-all
    // when this class has none.
    void AddBaseMessages(MessageForwarder const& base);

    // The parameter type the class declared for a message; null when none.
    char const* GetMessageParameterType(int messageID) const;

private:
    std::vector<MessageCallback> m_SupportedMessages;
    std::vector<char const*> m_SupportedMessagesParameters;
    MessageCallback m_GeneralMessage;
    CanHandleMessageCallback m_CanHandleGeneralMessage;
};

class MessageHandler
{
public:
    MessageHandler() : m_ClassCount(0), m_MessageCount(0) {}

    // Numbers the non-notification messages by their sorted names and writes the IDs into every
    // registered identifier.
    void InitializeMessageIdentifiers();
    // Builds the class x message table from the forwarders (indexed by class ID).
    void Initialize(std::vector<MessageForwarder> const& forwarders);

    // False for class or message IDs outside the table.
    bool HasMessageCallback(int classID, int messageID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
            static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return false;
        return m_SupportedMessages[static_cast<UInt32>(messageID) * m_ClassCount + classID];
    }
    bool WillHandleMessage(void* receiver, int classID, int messageID) const;
    // Runs the class's forwarder; callers test HasMessageCallback first.
    void HandleMessage(void* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarder[classID].HandleMessage(receiver, messageID, data);
    }
    void SetMessageEnabled(int classID, int messageID, bool enabled);

    // The number of numbered messages.
    int GetMessageCount() const { return static_cast<int>(m_MessageIDToIdentifier.size()); }
    int GetClassCount() const { return m_ClassCount; }
    // For IDs outside the table: an unnamed identifier, null name, null parameter.
    MessageIdentifier const& MessageIDToMessageIdentifier(int messageID) const;
    char const* MessageIDToName(int messageID) const { return MessageIDToMessageIdentifier(messageID).messageName; }
    char const* MessageIDToParameter(int messageID) const
    {
        return MessageIDToMessageIdentifier(messageID).parameterClassName;
    }
    // -1 for an unknown name.
    int MessageNameToID(std::string const& name) const;

private:
    dynamic_bitset m_SupportedMessages; // bit messageID * class count + classID
    std::vector<MessageForwarder> m_Forwarder;
    int m_ClassCount;
    int m_MessageCount;
    std::vector<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};

// The message table of all classes and its set-up. Game objects reach it through these functions.
namespace Krelo
{
extern MessageHandler gMessageHandler;
// Each class's callbacks, collected during start-up; emptied once the handler is built.
extern std::vector<MessageForwarder> gRegisteredMessageForwarders;

inline MessageHandler& GetMessageHandler()
{
    return gMessageHandler;
}

// The highest registered class ID that is Component or derives from it; computed once.
int GetHighestGOComponentClassID();

// From a class's InitializeClass: its callback for one message, or its catch-all.
void RegisterMessageHandler(int classID, MessageIdentifier const& message, MessageCallback callback,
                            char const* parameterType);
void RegisterAllMessagesHandler(int classID, MessageCallback callback, CanHandleMessageCallback canHandle);

// Engine start-up without graphics: numbers the messages.
void InitializeMessageIdentifiers();
// Engine start-up with graphics, after every class's InitializeClass: each class inherits its bases'
// callbacks, then the table is built.
void InitializeMessageHandlers();

// Sends a message to one object when its class takes it.
void SendMessageDirect(Object& target, MessageIdentifier const& message, MessageData& data);
} // namespace Krelo

// Adapters from member functions to message callbacks, for use in InitializeClass:
//     REGISTER_MESSAGE_VOID(BoxCollider, kForceRecreateCollider, Recreate);
//     REGISTER_MESSAGE(BoxCollider, kTransformChanged, TransformChanged, int);
template <class T, void (T::*Function)()>
void MessageCallbackVoid(void* receiver, int, MessageData&)
{
    (static_cast<T*>(static_cast<Object*>(receiver))->*Function)();
}

template <class T, class P, void (T::*Function)(P)>
void MessageCallbackWithData(void* receiver, int, MessageData& data)
{
    (static_cast<T*>(static_cast<Object*>(receiver))->*Function)(data.GetData<P>());
}

#define REGISTER_MESSAGE_VOID(ClassName, message, function)                                  \
    Krelo::RegisterMessageHandler(ClassName::GetClassIDStatic(), message,                     \
                                  &MessageCallbackVoid<ClassName, &ClassName::function>, nullptr)

#define REGISTER_MESSAGE(ClassName, message, function, ParameterType)                                      \
    Krelo::RegisterMessageHandler(ClassName::GetClassIDStatic(), message,                                   \
                                  &MessageCallbackWithData<ClassName, ParameterType, &ClassName::function>, \
                                  typeid(ParameterType).name())
