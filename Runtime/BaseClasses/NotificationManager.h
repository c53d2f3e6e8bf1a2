#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <set>
#include <vector>

// Delivers notifications (messages with the notification option) to observers registered for a target
// object. Lives in manager slot 12.
class NotificationManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(NotificationManager, GlobalGameManager)

    typedef void (*NotificationCallback)(Object* target, void* userData);

    struct Receiver
    {
        SInt32 target;
        void* userData;
        NotificationCallback callback;

        // Ordered by target alone; receivers of one target keep the order in which they were added.
        bool operator<(Receiver const& other) const { return target < other.target; }
    };
    typedef std::multiset<Receiver> Receivers;

    // Numbers the notifications.
    explicit NotificationManager(ObjectCreationMode mode);
    virtual ~NotificationManager() override;

    // Duplicates are kept. A message that is not a numbered notification is ignored.
    void AddObserver(MessageIdentifier const& message, NotificationCallback callback, void* userData,
                     Object* target);
    // Removes every receiver of the message with this user data; true if any was removed.
    bool RemoveObserver(MessageIdentifier const& message, void* userData);
    // Calls every receiver of the message whose target is this object, in the order they were added. A
    // receiver removed by an earlier callback of the same delivery is not called.
    void SendNotification(MessageIdentifier const& message, Object& target);

private:
    Receivers* ReceiversOf(MessageIdentifier const& message);

    std::vector<Receivers> m_Receivers; // indexed by notification ID
};
