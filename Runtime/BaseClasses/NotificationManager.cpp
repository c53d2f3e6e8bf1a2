/*
 * Numbers the notifications and delivers them to observers, with one receiver set per notification
 * ID. The constructor fixes the IDs and the size of the table, so notification constants have to
 * be registered before the manager is created. Adding, removing and sending then all go through
 * ReceiversOf, which turns away whatever has no place in the table. Targets are stored as instance
 * IDs, not as pointers.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Utilities/LogAssert.h"

NotificationManager::NotificationManager(ObjectCreationMode mode) : GlobalGameManager(mode)
{
    MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(true);
    m_Receivers.resize(sorted.size());

    MessageIdentifier::RegisteredMessages& registered = MessageIdentifier::GetRegisteredMessages();
    for (size_t i = 0; i < registered.size(); ++i)
    {
        MessageIdentifier& identifier = *registered[i];
        if ((identifier.options & MessageIdentifier::kIsNotification) == 0 || identifier.messageName == nullptr)
            continue;
        // Every constant of a name gets the position of that name, so duplicates share one
        // receiver set. With the sorted names A, B and C, both constants named B would get 1.
        MessageIdentifier::SortedMessages::const_iterator found = sorted.find(identifier.messageName);
        if (found != sorted.end())
            identifier.messageID = static_cast<int>(std::distance(sorted.cbegin(), found));
    }
}

NotificationManager::~NotificationManager() {}

// The option bit is tested first because ordinary messages have their own numbering, and their IDs
// would otherwise select some notification's receivers. The returned pointer stays valid, as the
// table isn't resized after construction.
NotificationManager::Receivers* NotificationManager::ReceiversOf(MessageIdentifier const& message)
{
    if ((message.options & MessageIdentifier::kIsNotification) == 0 || message.messageID < 0 ||
        static_cast<size_t>(message.messageID) >= m_Receivers.size())
        return nullptr;
    return &m_Receivers[message.messageID];
}

void NotificationManager::AddObserver(MessageIdentifier const& message, NotificationCallback callback,
                                      void* userData, Object* target)
{
    Receivers* receivers = ReceiversOf(message);
    if (receivers == nullptr || target == nullptr || callback == nullptr)
    {
        ErrorString(std::string("Can't observe the notification ") +
                    (message.messageName != nullptr ? message.messageName : "") +
                    ": it is not a registered notification, or the target or callback is null");
        return;
    }
    Receiver receiver = {target->GetInstanceID(), userData, callback};
    // A multiset places an equal element after those already present, which gives the delivery its
    // order.
    receivers->insert(receiver);
}

bool NotificationManager::RemoveObserver(MessageIdentifier const& message, void* userData)
{
    Receivers* receivers = ReceiversOf(message);
    if (receivers == nullptr)
        return false;
    bool removed = false;
    // User data isn't part of the ordering, so the whole set is searched, across all targets and
    // callbacks.
    for (Receivers::iterator it = receivers->begin(); it != receivers->end();)
    {
        if (it->userData == userData)
        {
            // Erasing invalidates the iterator; the returned one is already the next receiver,
            // hence no increment on this path.
            it = receivers->erase(it);
            removed = true;
        }
        else
            ++it;
    }
    return removed;
}

void NotificationManager::SendNotification(MessageIdentifier const& message, Object& target)
{
    Receivers* receivers = ReceiversOf(message);
    if (receivers == nullptr)
        return;

    // Callbacks may add or remove receivers, so deliver from a copy of the target's receivers.
    Receiver key = {target.GetInstanceID(), nullptr, nullptr};
    std::pair<Receivers::iterator, Receivers::iterator> range = receivers->equal_range(key);
    std::vector<Receiver> snapshot(range.first, range.second);

    for (size_t i = 0; i < snapshot.size(); ++i)
    {
        Receiver const& receiver = snapshot[i];
        bool stillObserving = false;
        // Looked up again for each receiver, since the callback before may have erased the
        // elements the old range pointed to. Receivers added during the delivery aren't in the
        // snapshot and wait for the next notification.
        range = receivers->equal_range(key);
        for (Receivers::iterator it = range.first; it != range.second && !stillObserving; ++it)
            stillObserving = it->userData == receiver.userData && it->callback == receiver.callback;
        if (stillObserving)
            receiver.callback(&target, receiver.userData);
    }
}

DEFINE_MANAGER_ACCESSOR(GetNotificationManager, NotificationManager, ManagerContext::kNotificationManager)

IMPLEMENT_CLASS(NotificationManager)
