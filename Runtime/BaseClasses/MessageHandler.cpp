/*
 * Routes messages to callbacks by class ID and message ID. Start-up has a fixed order:
 * InitializeMessageIdentifiers numbers the messages, classes then register callbacks under those
 * numbers, and InitializeMessageHandlers merges in inherited callbacks and hands the result to the
 * global handler. The handler keeps one forwarder per class plus a table of bits, one for each
 * pair of message and class, so that a sender can rule out a class before calling it.
 * SendMessageDirect shows the sending side: the check first, then the call.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

// A callback registered for this very message wins over the general one, and with neither the
// message is silently ignored. The cast to unsigned turns an ID of -1 into a huge number, so it
// fails the size test instead of indexing the vector.
void MessageForwarder::HandleMessage(void* receiver, int messageID, MessageData& data) const
{
    if (static_cast<size_t>(static_cast<unsigned>(messageID)) < m_SupportedMessages.size() &&
        m_SupportedMessages[messageID] != nullptr)
        m_SupportedMessages[messageID](receiver, messageID, data);
    else if (m_GeneralMessage != nullptr)
        m_GeneralMessage(receiver, messageID, data);
}

// Answers for the class as a whole. A general callback counts only for messages flagged
// kSendToScripts, and since no receiver is asked, a particular object may still decline in
// WillHandleMessage.
bool MessageForwarder::HasMessageCallback(MessageIdentifier const& message) const
{
    int id = message.messageID;
    if (id >= 0 && static_cast<size_t>(id) < m_SupportedMessages.size() && m_SupportedMessages[id] != nullptr)
        return true;
    return m_GeneralMessage != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

// Answers for one receiver: a specific callback is enough, but a general one must be confirmed by
// its can-handle function, and without such a function the answer is no.
bool MessageForwarder::WillHandleMessage(void* receiver, MessageIdentifier const& message) const
{
    int id = message.messageID;
    if (id >= 0 && static_cast<size_t>(id) < m_SupportedMessages.size() && m_SupportedMessages[id] != nullptr)
        return true;
    if (m_GeneralMessage != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0)
    {
        MessageData empty;
        return m_CanHandleGeneralMessage != nullptr && m_CanHandleGeneralMessage(receiver, id, empty);
    }
    return false;
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback callback, char const* parameterType)
{
    if (messageID < 0)
    {
        ErrorString("Can't register a message callback before the message identifiers are initialized");
        return;
    }
    // Both vectors grow together so that one index serves both. Registering ID 5 on an empty
    // forwarder gives each six entries, with 0 to 4 null.
    size_t needed = static_cast<size_t>(messageID) + 1;
    if (m_SupportedMessages.size() < needed)
    {
        m_SupportedMessages.resize(needed, nullptr);
        m_SupportedMessagesParameters.resize(needed, nullptr);
    }
    m_SupportedMessages[messageID] = callback;
    m_SupportedMessagesParameters[messageID] = parameterType;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback callback, CanHandleMessageCallback canHandle)
{
    m_GeneralMessage = callback;
    m_CanHandleGeneralMessage = canHandle;
}

// Fills only the gaps, so a class's own callback overrides the inherited one. With several bases,
// call it for the nearest first, or a distant ancestor's callback would take the slot.
void MessageForwarder::AddBaseMessages(MessageForwarder const& base)
{
    size_t size = std::max(m_SupportedMessages.size(), base.m_SupportedMessages.size());
    m_SupportedMessages.resize(size, nullptr);
    m_SupportedMessagesParameters.resize(size, nullptr);
    for (size_t i = 0; i < base.m_SupportedMessages.size(); ++i)
    {
        if (m_SupportedMessages[i] == nullptr)
        {
            // The parameter type travels with its callback, because Initialize later compares it
            // with the type the message declares.
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameters[i] = base.m_SupportedMessagesParameters[i];
        }
    }
    // The general callback and its can-handle function are inherited as a pair, never mixed
    // between classes.
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

char const* MessageForwarder::GetMessageParameterType(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessagesParameters.size())
        return nullptr;
    return m_SupportedMessagesParameters[messageID];
}

// Gives the messages consecutive IDs from 0 in the order of the sorted list, so an ID can index
// the vectors directly.
void MessageHandler::InitializeMessageIdentifiers()
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);

    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    m_MessageIDToIdentifier.resize(sorted.size());

    int index = 0;
    for (MessageIdentifier::SortedMessages::iterator it = sorted.begin(); it != sorted.end(); ++it, ++index)
    {
        m_MessageNameToIndex[it->first] = index;
        m_MessageIDToIdentifier[index] = it->second;
        m_MessageIDToIdentifier[index].messageID = index;
    }

    // Senders and registrations read the ID from their own identifier objects, so it is written
    // back into those as well. Identifiers sharing a name receive the same ID; notifications and
    // nameless ones keep the ID they had.
    MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); ++i)
    {
        MessageIdentifier& identifier = *registered[i];
        if ((identifier.options & MessageIdentifier::kIsNotification) != 0 || identifier.messageName == nullptr)
            continue;
        std::map<std::string, int>::const_iterator found = m_MessageNameToIndex.find(identifier.messageName);
        if (found != m_MessageNameToIndex.end())
            identifier.messageID = found->second;
    }
}

// Needs the identifiers numbered first, since the message count and the width of the table come
// from them. The forwarders are copied, so the caller may discard its own.
void MessageHandler::Initialize(std::vector<MessageForwarder> const& forwarders)
{
    m_Forwarder = forwarders;
    m_ClassCount = static_cast<int>(m_Forwarder.size());
    m_MessageCount = static_cast<int>(m_MessageNameToIndex.size());

    m_SupportedMessages.resize(0);
    m_SupportedMessages.resize(static_cast<UInt32>(m_ClassCount) * static_cast<UInt32>(m_MessageCount), false);

    for (int classID = 0; classID < m_ClassCount; ++classID)
    {
        MessageForwarder const& forwarder = m_Forwarder[classID];
        for (int messageID = 0; messageID < m_MessageCount; ++messageID)
        {
            MessageIdentifier const& message = m_MessageIDToIdentifier[messageID];
            bool supported = forwarder.HasMessageCallback(message);
            char const* declared = forwarder.GetMessageParameterType(messageID);
            // A callback registered without a parameter type is not checked, nor is a general
            // callback standing in for a missing one. A declared type must match the message's by
            // name; otherwise the message is reported and turned off for this class.
            if (supported && declared != nullptr &&
                (message.parameterClassName == nullptr || std::strcmp(declared, message.parameterClassName) != 0))
            {
                ErrorString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                   "different from the messages parameter type.",
                                   message.messageName, classID));
                supported = false;
            }
            // The bits of one message lie side by side, one per class: with 100 classes, message 3
            // and class 4 use bit 3 * 100 + 4 = 304. SetMessageEnabled must use the same formula.
            m_SupportedMessages.set(static_cast<UInt32>(messageID) * m_ClassCount + classID, supported);
        }
    }
}

// Asks the forwarder instead of the bit table, because the answer can depend on the receiver and
// not just on its class.
bool MessageHandler::WillHandleMessage(void* receiver, int classID, int messageID) const
{
    if (static_cast<unsigned>(classID) >= m_Forwarder.size() ||
        static_cast<unsigned>(messageID) >= m_MessageIDToIdentifier.size())
        return false;
    return m_Forwarder[classID].WillHandleMessage(receiver, m_MessageIDToIdentifier[messageID]);
}

// Changes the bit only. The callback stays in the forwarder, so a message can be turned off and on
// again without registering anew; IDs out of range are ignored.
void MessageHandler::SetMessageEnabled(int classID, int messageID, bool enabled)
{
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
        static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
        return;
    m_SupportedMessages.set(static_cast<UInt32>(messageID) * m_ClassCount + classID, enabled);
}

MessageIdentifier const& MessageHandler::MessageIDToMessageIdentifier(int messageID) const
{
    // Static, so the returned reference stays valid after the call.
    static MessageIdentifier const unknown;
    if (static_cast<unsigned>(messageID) >= m_MessageIDToIdentifier.size())
        return unknown;
    return m_MessageIDToIdentifier[messageID];
}

int MessageHandler::MessageNameToID(std::string const& name) const
{
    std::map<std::string, int>::const_iterator it = m_MessageNameToIndex.find(name);
    return it != m_MessageNameToIndex.end() ? it->second : -1;
}

namespace Krelo
{
MessageHandler gMessageHandler;
// Collects callbacks between the numbering of the messages and InitializeMessageHandlers, which
// empties it.
std::vector<MessageForwarder> gRegisteredMessageForwarders;

namespace
{
// 0 means not yet determined.
int gHighestGOComponentClassID = 0;

// Sized for every component class, and for the class at hand if it lies beyond them.
MessageForwarder& RegisteredForwarder(int classID)
{
    // Growing the vector may move its elements, so the returned reference is good only until the
    // next call.
    size_t needed = static_cast<size_t>(std::max(GetHighestGOComponentClassID(), classID)) + 1;
    if (gRegisteredMessageForwarders.size() < needed)
        gRegisteredMessageForwarders.resize(needed);
    return gRegisteredMessageForwarders[classID];
}
} // namespace

int GetHighestGOComponentClassID()
{
    // The search is repeated until it finds a component class, then its result is kept. The last
    // entry is taken as the highest ID, which relies on the list being in ascending order.
    if (gHighestGOComponentClassID == 0)
    {
        std::vector<int> derived;
        Object::FindAllDerivedClasses(ClassID(Component), &derived, false);
        if (!derived.empty())
            gHighestGOComponentClassID = derived.back();
    }
    return gHighestGOComponentClassID;
}

void RegisterMessageHandler(int classID, MessageIdentifier const& message, MessageCallback callback,
                            char const* parameterType)
{
    if (classID < 0)
        return;
    // The ID is read at this moment, so the message identifiers must already be numbered; a
    // negative ID is refused with an error.
    RegisteredForwarder(classID).RegisterMessageCallback(message.messageID, callback, parameterType);
}

void RegisterAllMessagesHandler(int classID, MessageCallback callback, CanHandleMessageCallback canHandle)
{
    if (classID < 0)
        return;
    RegisteredForwarder(classID).RegisterAllMessagesCallback(callback, canHandle);
}

void InitializeMessageIdentifiers()
{
    gMessageHandler.InitializeMessageIdentifiers();
}

// Run this after every class has registered. Later registrations start a new list and do not reach
// the handler unless this runs again, which then replaces the handler's earlier forwarders.
void InitializeMessageHandlers()
{
    std::vector<int> classes;
    Object::FindAllDerivedClasses(ClassID(Object), &classes, true);
    // Never smaller than what was registered, so no class's callbacks are dropped.
    if (!classes.empty() && gRegisteredMessageForwarders.size() < static_cast<size_t>(classes.back()) + 1)
        gRegisteredMessageForwarders.resize(static_cast<size_t>(classes.back()) + 1);

    for (size_t classID = 0; classID < gRegisteredMessageForwarders.size(); ++classID)
    {
        // Class IDs may have gaps; an entry without a registered class has no bases to walk.
        if (Object::ClassIDToRTTI(static_cast<int>(classID)) == nullptr)
            continue;
        // Climbs from the direct base towards Object, which is itself left out. If a class lacks a
        // callback that both its parent and grandparent have, the parent's is copied first and the
        // grandparent's then finds the slot taken.
        for (int base = Object::GetSuperCassID(static_cast<int>(classID)); base != ClassID(Object);
             base = Object::GetSuperCassID(base))
        {
            if (static_cast<size_t>(base) < gRegisteredMessageForwarders.size())
                gRegisteredMessageForwarders[classID].AddBaseMessages(gRegisteredMessageForwarders[base]);
        }
    }

    gMessageHandler.Initialize(gRegisteredMessageForwarders);
    gRegisteredMessageForwarders.clear();
}

// Delivers to this one object alone, without involving a game object or its other components. A
// message its class does not take is dropped without an error.
void SendMessageDirect(Object& target, MessageIdentifier const& message, MessageData& data)
{
    int classID = target.GetClassID();
    if (gMessageHandler.HasMessageCallback(classID, message.messageID))
        gMessageHandler.HandleMessage(&target, classID, message.messageID, data);
}
} // namespace Krelo
