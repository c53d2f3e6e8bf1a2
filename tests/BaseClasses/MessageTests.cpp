/*
 * Follows messages from their definition to the handler that receives them. Identifiers are
 * numbered by sorted name, a MessageForwarder holds the callbacks of one class and takes over
 * missing ones from its base, and MessageHandler turns the forwarders into a table by class ID and
 * message ID that decides on delivery. The classes in msg register handlers in InitializeClass and
 * write down what reaches them, so that tests can compare exact calls. Notifications take another
 * way: NotificationManager calls the observers of one object. The globals the callbacks write to
 * are shared by the tests, so they are reset before use.
 */
#include "BaseTestSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NotificationManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// Component-like test classes with handlers, registered for class IDs of the table.
namespace msg
{
// Keeps one line of text for each handled message, in order of arrival, which shows the handler
// that ran and its argument. It registers no handler of its own.
class Receiver : public TableBase<ClassID(Component)>
{
public:
    explicit Receiver(ObjectCreationMode mode) : TableBase<ClassID(Component)>(mode) {}
    std::vector<std::string> received;
};

class Rigidbody : public Receiver
{
public:
    REGISTER_DERIVED_CLASS(Rigidbody, Receiver)
    explicit Rigidbody(ObjectCreationMode mode) : Receiver(mode) {}
    void TransformChanged(int mask) { received.push_back("rigidbody transform " + std::to_string(mask)); }
    // std::to_string prints a float with six decimals, so a force of 2.5 is recorded as "joint
    // break 2.500000".
    void JointBreak(float force) { received.push_back("joint break " + std::to_string(force)); }
    static void InitializeClass()
    {
        REGISTER_MESSAGE(Rigidbody, kTransformChanged, TransformChanged, int);
        REGISTER_MESSAGE(Rigidbody, kJointBreak, JointBreak, float);
    }
};

class Collider : public Receiver
{
public:
    // Abstract, so the tests produce only classes derived from it, but its handlers are still
    // registered and passed on to them.
    REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Receiver)
    explicit Collider(ObjectCreationMode mode) : Receiver(mode) {}
    void Recreate() { received.push_back("recreate"); }
    void TransformChanged(int mask) { received.push_back("collider transform " + std::to_string(mask)); }
    static void InitializeClass()
    {
        // The VOID form, because this message has no parameter. The type given in the other form
        // has to be the message's own parameter type, or the class doesn't get the message.
        REGISTER_MESSAGE_VOID(Collider, kForceRecreateCollider, Recreate);
        REGISTER_MESSAGE(Collider, kTransformChanged, TransformChanged, int);
    }
};

// Overrides one of its base's handlers.
class BoxCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)
    explicit BoxCollider(ObjectCreationMode mode) : Collider(mode) {}
    // Not virtual: it only hides the base's function. What makes it run is the registration below,
    // which takes the place of the inherited callback for this message. Without that, a
    // BoxCollider would record "collider transform".
    void TransformChanged(int mask) { received.push_back("box transform " + std::to_string(mask)); }
    static void InitializeClass() { REGISTER_MESSAGE(BoxCollider, kTransformChanged, TransformChanged, int); }
};

// Registers nothing: takes all of its base's handlers.
class MeshCollider : public Collider
{
public:
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    explicit MeshCollider(ObjectCreationMode mode) : Collider(mode) {}
};

// A catch-all, as the script behaviour has.
class MonoBehaviour : public TableBase<ClassID(Behaviour)>
{
public:
    REGISTER_DERIVED_CLASS(MonoBehaviour, TableBase<ClassID(Behaviour)>)
    explicit MonoBehaviour(ObjectCreationMode mode) : TableBase<ClassID(Behaviour)>(mode) {}

    // Called for messages that have no callback of their own. The receiver comes as a void pointer
    // to an Object, so it is cast back to Object first and only then down to this class.
    static void HandleAny(void* receiver, int messageID, MessageData&)
    {
        static_cast<MonoBehaviour*>(static_cast<Object*>(receiver))->received.push_back(
            std::string("script ") + Krelo::GetMessageHandler().MessageIDToName(messageID));
    }
    // Asked by WillHandleMessage whether the receiver would take a message, before there is
    // anything to deliver. It therefore notes whether the MessageData was empty, and answers with
    // what the test has set.
    static bool CanHandle(void* receiver, int, MessageData& data)
    {
        MonoBehaviour* self = static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
        self->askedWithEmptyData = data.type == nullptr && data.data == 0;
        return self->takesMessages;
    }
    static void InitializeClass()
    {
        // Takes the place of registering messages one by one. Only messages with kSendToScripts
        // get here through the table.
        Krelo::RegisterAllMessagesHandler(ClassID(MonoBehaviour), &HandleAny, &CanHandle);
    }

    std::vector<std::string> received;
    // Off at first, so a new object declines until the test switches it on.
    bool takesMessages = false;
    bool askedWithEmptyData = false;
};

// The INIT_ONLY form goes with the classes that declare an InitializeClass; MeshCollider has none
// and takes the plain form.
IMPLEMENT_CLASS_INIT_ONLY(Rigidbody)
IMPLEMENT_CLASS_INIT_ONLY(Collider)
IMPLEMENT_CLASS_INIT_ONLY(BoxCollider)
IMPLEMENT_CLASS(MeshCollider)
IMPLEMENT_CLASS_INIT_ONLY(MonoBehaviour)
} // namespace msg

// Has to run before the message table is built from the registered forwarders, or the table lacks
// the handlers of these classes.
void RegisterMessageTestClasses()
{
    msg::Rigidbody::RegisterClassCallbacks();
    msg::Collider::RegisterClassCallbacks();
    msg::BoxCollider::RegisterClassCallbacks();
    msg::MeshCollider::RegisterClassCallbacks();
    msg::MonoBehaviour::RegisterClassCallbacks();
}

namespace
{
// Lets a unique_ptr end an object through DestroyObject instead of delete, also when a failed
// ASSERT leaves the test early.
template <class T> struct Destroyer
{
    void operator()(T* object) const { DestroyObject(object); }
};
template <class T> using Owned = std::unique_ptr<T, Destroyer<T>>;

// Produce picks the class by number and the cast isn't checked, so T has to be the class
// registered for its ID.
template <class T> Owned<T> Make()
{
    return Owned<T>(static_cast<T*>(Object::Produce(T::GetClassIDStatic())));
}

// For messages without a parameter: the data keeps its null type and zero word.
void Send(Object& target, MessageIdentifier const& message)
{
    MessageData data;
    Krelo::SendMessageDirect(target, message, data);
}

// The type is deduced from the argument and travels with the value, so the argument has to have
// exactly the message's parameter type: 2.5f goes out as float, a plain 2.5 would be a double.
template <class T> void Send(Object& target, MessageIdentifier const& message, T value)
{
    MessageData data;
    data.SetData(value);
    Krelo::SendMessageDirect(target, message, data);
}
} // namespace

TEST(MessageIdentifiers, NumberedBySortedName)
{
    struct Case
    {
        MessageIdentifier const* identifier;
        int id;
    };
    // IDs follow the sorted message names, not the names of the identifiers: kPlayerPause is
    // "OnApplicationPause" and so comes early. Identifiers with the same message name share an ID,
    // as kOnCollisionEnter and kEnterContact share 5, so the 32 rows cover 28 IDs. A new message
    // name moves the ID of every name sorted after it, and this list has to move along.
    Case const cases[] = {
        {&kForceRecreateCollider, 0},       {&kPlayerPause, 1},          {&kPlayerQuit, 2},
        {&Krelo::kBecameInvisible, 3},      {&Krelo::kBecameVisible, 4}, {&kOnCollisionEnter, 5},
        {&kEnterContact, 5},                {&kOnCollisionExit, 6},      {&kExitContact, 6},
        {&kOnCollisionStay, 7},             {&kStayContact, 7},          {&kControllerColliderHit, 8},
        {&kControllerControllerHit, 9},     {&Krelo::kDidAddComponent, 10}, {&kDidModifyMesh, 11},
        {&kDidModifyBounds, 12},            {&kDidDeleteMesh, 13},       {&kDidModifyValidity, 14},
        {&Krelo::kWillRemoveComponent, 15}, {&kJointBreak, 16},          {&Krelo::kLayerChanged, 17},
        {&kLevelWasLoaded, 18},             {&kParticleCollisionEvent, 19}, {&kPostRender, 20},
        {&kPreCull, 21},                    {&kPreRender, 22},           {&kTransformChanged, 23},
        {&kEnterTrigger, 24},               {&kExitTrigger, 25},         {&kStayTrigger, 26},
        {&Krelo::kOnWillRenderObject, 27},  {&kOnWillRenderObject, 27},
    };
    MessageHandler const& handler = Krelo::GetMessageHandler();
    EXPECT_EQ(handler.GetMessageCount(), 28);
    for (Case const& c : cases)
    {
        EXPECT_EQ(c.identifier->messageID, c.id) << c.identifier->messageName;
        EXPECT_STREQ(handler.MessageIDToName(c.id), c.identifier->messageName);
        EXPECT_EQ(handler.MessageNameToID(c.identifier->messageName), c.id);
    }
    // Parameter types are kept as text. What typeid gives depends on the compiler, so the expected
    // text is made the same way, while message 8 has a name written by hand. Message 0 has no
    // parameter and gives null.
    EXPECT_STREQ(handler.MessageIDToParameter(5), typeid(Collision*).name());
    EXPECT_STREQ(handler.MessageIDToParameter(8), "MonoObjectPtr");
    EXPECT_STREQ(handler.MessageIDToParameter(23), typeid(int).name());
    EXPECT_EQ(handler.MessageIDToParameter(0), nullptr);
    EXPECT_EQ(handler.MessageIDToMessageIdentifier(16).options, MessageIdentifier::kSendToScripts);
    // One past the last ID and one below the first.
    EXPECT_EQ(handler.MessageIDToName(28), nullptr);
    EXPECT_EQ(handler.MessageIDToName(-1), nullptr);
    // This is the name of a notification; those are numbered separately and can't be found among
    // the messages.
    EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
}

TEST(MessageIdentifiers, NotificationsKeepNoIDUntilTheNotificationManagerExists)
{
    // This style starts the test program anew for the child process. The check needs that, since
    // in this process an earlier test may already have produced a NotificationManager and so
    // numbered the notifications.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations that fail in the child wouldn't reach the parent, so the exit code carries the
    // result: 1 when the ID was set too early, 2 when producing the manager didn't set it to 0, 3
    // for both.
    EXPECT_EXIT(
        {
            int failures = Krelo::kDestroyedComponentNotification.messageID == -1 ? 0 : 1;
            Object* manager = Object::Produce(ClassID(NotificationManager));
            failures += Krelo::kDestroyedComponentNotification.messageID == 0 ? 0 : 2;
            DestroyObject(manager);
            std::exit(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MessageIdentifiers, DefinitionsOfOneNameAreMerged)
{
    LogCapture log;
    // Three more definitions of names that already exist. The first agrees with the existing one,
    // the second lacks its kSendToScripts, and the third has an int where the existing one has a
    // float.
    ScopedTestMessage same("OnTransformChanged", MessageIdentifier::kNoOptions, typeid(int).name());
    ScopedTestMessage otherOptions("OnPreCull", MessageIdentifier::kNoOptions);
    ScopedTestMessage otherParameter("OnJointBreak", MessageIdentifier::kSendToScripts, typeid(int).name());

    // A handler of its own leaves the global table alone. The identifiers are shared, but as no
    // name is new, numbering them again gives the same IDs.
    MessageHandler handler;
    handler.InitializeMessageIdentifiers();
    EXPECT_EQ(handler.GetMessageCount(), 28);
    EXPECT_EQ(same.Get().messageID, 23);
    EXPECT_EQ(otherOptions.Get().messageID, 21);
    EXPECT_EQ(otherParameter.Get().messageID, 16);
    // The first definition wins.
    EXPECT_EQ(handler.MessageIDToMessageIdentifier(21).options, MessageIdentifier::kSendToScripts);
    EXPECT_STREQ(handler.MessageIDToParameter(16), typeid(float).name());

    EXPECT_EQ(log.Count("OnTransformChanged"), 0);
    EXPECT_EQ(log.Count("There are conflicting options of the message: OnPreCull"), 1);
    EXPECT_EQ(log.Count("There are conflicting definitions of the message: OnJointBreak. The parameter of one "
                        "message has to be the same across all definitions of that message."),
              1);
    EXPECT_EQ(log.Entries().size(), 2u);
    for (LogCapture::Entry const& entry : log.Entries())
        EXPECT_EQ(entry.mode, 1);

    // With true it returns the notifications instead of the messages. There is just one, which is
    // why its ID is 0.
    MessageIdentifier::SortedMessages notifications = MessageIdentifier::GetSortedMessages(true);
    ASSERT_EQ(notifications.size(), 1u);
    EXPECT_EQ(notifications.begin()->first, "OnDestroyedComponent");
}

TEST(MessageData, CarriesOneWord)
{
    MessageData data;
    EXPECT_EQ(data.type, nullptr);
    EXPECT_EQ(data.data, 0);
    // The value goes into the single data word, and the name of its type beside it.
    data.SetData(2.5f);
    EXPECT_STREQ(data.type, typeid(float).name());
    EXPECT_EQ(data.GetData<float>(), 2.5f);
    int local = 0;
    data.SetData(&local);
    EXPECT_EQ(data.GetData<int*>(), &local);
    // A second argument replaces the type name taken from typeid. Reading the value back doesn't
    // depend on that name, as the bool below shows.
    data.SetData(true, "custom");
    EXPECT_STREQ(data.type, "custom");
    EXPECT_TRUE(data.GetData<bool>());
}

namespace
{
// Filled by the callbacks below with a letter or "all" for the function, then the message ID.
std::vector<std::string> gCalls;
void CallbackA(void*, int id, MessageData&) { gCalls.push_back("A " + std::to_string(id)); }
void CallbackB(void*, int id, MessageData&) { gCalls.push_back("B " + std::to_string(id)); }
void CatchAll(void*, int id, MessageData&) { gCalls.push_back("all " + std::to_string(id)); }
bool gCanHandle = false;
bool CanHandle(void*, int, MessageData&) { return gCanHandle; }
} // namespace

TEST(MessageForwarder, CallbacksAndCatchAll)
{
    MessageForwarder forwarder;
    forwarder.RegisterMessageCallback(kOnCollisionEnter.messageID, &CallbackA, nullptr);
    EXPECT_TRUE(forwarder.HasMessageCallback(kOnCollisionEnter));
    EXPECT_FALSE(forwarder.HasMessageCallback(kPostRender));      // ID 20, beyond the callbacks
    EXPECT_FALSE(forwarder.HasMessageCallback(kOnCollisionExit)); // ID 6, right after them

    // From here on a message without its own callback counts as handled too, provided its options
    // include kSendToScripts.
    forwarder.RegisterAllMessagesCallback(&CatchAll, &CanHandle);
    EXPECT_TRUE(forwarder.HasMessageCallback(kPostRender));        // may reach scripts
    EXPECT_FALSE(forwarder.HasMessageCallback(kTransformChanged)); // options 0

    gCalls.clear();
    MessageData data;
    forwarder.HandleMessage(nullptr, 5, data);
    forwarder.HandleMessage(nullptr, 20, data);
    // An ID without a callback goes to the catch-all, and even -1 does. HandleMessage doesn't look
    // at the options; that is left to the lookup before it.
    forwarder.HandleMessage(nullptr, -1, data);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A 5", "all 20", "all -1"}));

    // Only WillHandleMessage asks CanHandle. A message with its own callback is accepted without
    // asking, one that falls to the catch-all needs a yes, and one without kSendToScripts is
    // turned down even then.
    gCanHandle = false;
    EXPECT_TRUE(forwarder.WillHandleMessage(nullptr, kOnCollisionEnter));
    EXPECT_FALSE(forwarder.WillHandleMessage(nullptr, kPostRender));
    gCanHandle = true;
    EXPECT_TRUE(forwarder.WillHandleMessage(nullptr, kPostRender));
    EXPECT_FALSE(forwarder.WillHandleMessage(nullptr, kTransformChanged));

    // A later registration of one ID replaces the earlier.
    forwarder.RegisterMessageCallback(5, &CallbackB, "param");
    gCalls.clear();
    forwarder.HandleMessage(nullptr, 5, data);
    EXPECT_EQ(gCalls, std::vector<std::string>{"B 5"});
    EXPECT_STREQ(forwarder.GetMessageParameterType(5), "param");
    EXPECT_EQ(forwarder.GetMessageParameterType(100), nullptr);

    // Without a catch-all an unknown ID reaches nothing.
    MessageForwarder bare;
    bare.HandleMessage(nullptr, 3, data);
    // Still the single "B 5" from before, so the bare forwarder called nothing.
    EXPECT_EQ(gCalls.size(), 1u);

    LogCapture log;
    // -1 is the ID of an identifier that hasn't been numbered yet. Registering under it is logged
    // and leaves no entry, so a default MessageIdentifier finds nothing below.
    bare.RegisterMessageCallback(-1, &CallbackA, nullptr);
    EXPECT_EQ(log.Count("before the message identifiers are initialized"), 1);
    EXPECT_FALSE(bare.HasMessageCallback(MessageIdentifier()));
}

TEST(MessageForwarder, DerivedClassInheritsWhatItDoesNotDefine)
{
    MessageForwarder base;
    base.RegisterMessageCallback(2, &CallbackA, nullptr);
    base.RegisterMessageCallback(7, &CallbackA, "base param");
    base.RegisterAllMessagesCallback(&CatchAll, &CanHandle);

    MessageForwarder empty;
    empty.AddBaseMessages(base);
    MessageForwarder own;
    own.RegisterMessageCallback(7, &CallbackB, "own param");
    own.RegisterMessageCallback(9, &CallbackB, nullptr);
    // Fills only the gaps: own keeps its callback for 7 and its 9, and takes 2 and the catch-all
    // from base.
    own.AddBaseMessages(base);

    gCalls.clear();
    MessageData data;
    // Both forwarders get each ID in turn, so the calls come in pairs. For 7, empty runs the
    // inherited "A 7" and own runs "B 7"; for 9, which base lacks, empty falls back to the
    // inherited catch-all.
    for (int id : {2, 7, 9, 20})
    {
        empty.HandleMessage(nullptr, id, data);
        own.HandleMessage(nullptr, id, data);
    }
    EXPECT_EQ(gCalls, (std::vector<std::string>{"A 2", "A 2", "A 7", "B 7", "all 9", "B 9", "all 20", "all 20"}));
    EXPECT_STREQ(empty.GetMessageParameterType(7), "base param");
    EXPECT_STREQ(own.GetMessageParameterType(7), "own param");

    // A catch-all of its own stays.
    MessageForwarder script;
    script.RegisterAllMessagesCallback(&CallbackB, nullptr);
    script.AddBaseMessages(base);
    gCalls.clear();
    script.HandleMessage(nullptr, 20, data);
    EXPECT_EQ(gCalls, std::vector<std::string>{"B 20"});
}

TEST(MessageHandler, TableFromForwarders)
{
    MessageHandler handler;
    handler.InitializeMessageIdentifiers();
    // The index is the class ID. Class 0 takes nothing, 1 has the right parameter type, 2 has a
    // wrong one and a valid second message, and 3 has only a catch-all.
    std::vector<MessageForwarder> forwarders(4);
    forwarders[1].RegisterMessageCallback(kTransformChanged.messageID, &CallbackA, typeid(int).name());
    forwarders[2].RegisterMessageCallback(kTransformChanged.messageID, &CallbackA, typeid(float).name());
    forwarders[2].RegisterMessageCallback(kPreCull.messageID, &CallbackA, nullptr);
    forwarders[3].RegisterAllMessagesCallback(&CatchAll, &CanHandle);

    LogCapture log;
    handler.Initialize(forwarders);
    EXPECT_EQ(handler.GetClassCount(), 4);
    EXPECT_TRUE(handler.HasMessageCallback(1, kTransformChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(1, kPreCull.messageID));
    // A parameter type that differs from the message's: logged, and the class doesn't get the message.
    EXPECT_FALSE(handler.HasMessageCallback(2, kTransformChanged.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(2, kPreCull.messageID));
    EXPECT_EQ(log.Count("The message: OnTransformChanged in the class with classID: 2 uses a parameter type that "
                        "is different from the messages parameter type."),
              1);
    EXPECT_EQ(log.Entries().size(), 1u);

    int optionsOne = 0;
    // With nothing but a catch-all, class 3 is entered for just the messages that have
    // kSendToScripts, 19 of the 28. Class 0 is entered for none.
    for (int id = 0; id < handler.GetMessageCount(); ++id)
    {
        bool expected = (handler.MessageIDToMessageIdentifier(id).options & MessageIdentifier::kSendToScripts) != 0;
        EXPECT_EQ(handler.HasMessageCallback(3, id), expected) << id;
        optionsOne += expected;
        EXPECT_FALSE(handler.HasMessageCallback(0, id));
    }
    EXPECT_EQ(optionsOne, 19);

    // Class IDs and message IDs outside the table answer false instead of reading past it.
    for (int classID : {-1, 4, 1000})
        EXPECT_FALSE(handler.HasMessageCallback(classID, kTransformChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(1, -1));
    EXPECT_FALSE(handler.HasMessageCallback(1, 28));

    // Changes only the entry in the table. The callback stays in the forwarder, so switching the
    // entry on again is enough to restore delivery.
    handler.SetMessageEnabled(1, kTransformChanged.messageID, false);
    EXPECT_FALSE(handler.HasMessageCallback(1, kTransformChanged.messageID));
    handler.SetMessageEnabled(1, kTransformChanged.messageID, true);
    EXPECT_TRUE(handler.HasMessageCallback(1, kTransformChanged.messageID));
    handler.SetMessageEnabled(40, 3, true); // outside the table: ignored
    handler.SetMessageEnabled(1, 400, true);

    // With CanHandle agreeing, the table alone decides: the first message is entered for class 3,
    // the second isn't, and class 17 lies outside.
    gCanHandle = true;
    EXPECT_TRUE(handler.WillHandleMessage(nullptr, 3, kPostRender.messageID));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, 3, kTransformChanged.messageID));
    EXPECT_FALSE(handler.WillHandleMessage(nullptr, 17, kPostRender.messageID));
    // Put back, as this global outlives the test.
    gCanHandle = false;
}

TEST(MessageDispatch, OnlyClassesThatTakeAMessageGetIt)
{
    MessageHandler const& handler = Krelo::GetMessageHandler();
    struct Case
    {
        int classID;
        MessageIdentifier const* message;
        bool expected;
    };
    // Covers a class's own handlers, inherited ones and the catch-all. MonoBehaviour gets
    // kPostRender through its catch-all but not kTransformChanged, which isn't sent to scripts,
    // and its base Behaviour gets neither.
    Case const cases[] = {
        {ClassID(Rigidbody), &kTransformChanged, true},   {ClassID(Rigidbody), &kJointBreak, true},
        {ClassID(Rigidbody), &kPostRender, false},        {ClassID(Collider), &kForceRecreateCollider, true},
        {ClassID(BoxCollider), &kForceRecreateCollider, true}, {ClassID(BoxCollider), &kTransformChanged, true},
        {ClassID(MeshCollider), &kTransformChanged, true}, {ClassID(MeshCollider), &kJointBreak, false},
        {ClassID(SphereCollider), &kTransformChanged, true}, // a stand-in collider inherits too
        {ClassID(MonoBehaviour), &kPostRender, true},     {ClassID(MonoBehaviour), &kTransformChanged, false},
        {ClassID(Behaviour), &kPostRender, false},        {ClassID(Component), &kTransformChanged, false},
        {ClassID(Texture2D), &kTransformChanged, false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(handler.HasMessageCallback(c.classID, c.message->messageID), c.expected)
            << c.classID << " " << c.message->messageName;
    EXPECT_GE(handler.GetClassCount(), 153);
    EXPECT_EQ(Krelo::GetHighestGOComponentClassID(), 153);
    // The forwarders collected during registration are gone once the table has been built from
    // them.
    EXPECT_TRUE(Krelo::gRegisteredMessageForwarders.empty());

    Owned<msg::Rigidbody> rigidbody = Make<msg::Rigidbody>();
    Owned<msg::BoxCollider> box = Make<msg::BoxCollider>();
    Owned<msg::MeshCollider> mesh = Make<msg::MeshCollider>();
    Send(*rigidbody, kTransformChanged, 5);
    Send(*rigidbody, kJointBreak, 2.5f);
    // Rigidbody has no handler for this message or the next. They are dropped without a trace, so
    // only the two before them appear in the list.
    Send(*rigidbody, kPostRender);
    Send(*rigidbody, kForceRecreateCollider);
    Send(*box, kTransformChanged, 3);
    Send(*box, kForceRecreateCollider);
    Send(*mesh, kTransformChanged, 1);
    Send(*mesh, kEnterContact);
    EXPECT_EQ(rigidbody->received, (std::vector<std::string>{"rigidbody transform 5", "joint break 2.500000"}));
    EXPECT_EQ(box->received, (std::vector<std::string>{"box transform 3", "recreate"}));
    EXPECT_EQ(mesh->received, std::vector<std::string>{"collider transform 1"});

    // Switched off at run time, the message is not delivered.
    Krelo::GetMessageHandler().SetMessageEnabled(ClassID(Rigidbody), kTransformChanged.messageID, false);
    Send(*rigidbody, kTransformChanged, 9);
    Krelo::GetMessageHandler().SetMessageEnabled(ClassID(Rigidbody), kTransformChanged.messageID, true);
    Send(*rigidbody, kTransformChanged, 10);
    EXPECT_EQ(rigidbody->received.back(), "rigidbody transform 10");
    // The two entries from before plus the 10. The 9 was dropped, not kept for later delivery.
    EXPECT_EQ(rigidbody->received.size(), 3u);
}

TEST(MessageDispatch, CatchAllAsksWhetherTheReceiverTakesAMessage)
{
    Owned<msg::MonoBehaviour> script = Make<msg::MonoBehaviour>();
    MessageHandler const& handler = Krelo::GetMessageHandler();
    EXPECT_FALSE(handler.WillHandleMessage(script.get(), ClassID(MonoBehaviour), kPreRender.messageID));
    EXPECT_TRUE(script->askedWithEmptyData);
    script->takesMessages = true;
    EXPECT_TRUE(handler.WillHandleMessage(script.get(), ClassID(MonoBehaviour), kPreRender.messageID));
    // The object now says yes, but the message isn't meant for scripts, so its answer doesn't
    // count.
    EXPECT_FALSE(handler.WillHandleMessage(script.get(), ClassID(MonoBehaviour), kTransformChanged.messageID));

    Send(*script, kPreRender);
    Send(*script, kTransformChanged, 1);
    Send(*script, kPlayerPause, true);
    // The transform message is missing for the same reason. The names are those of the messages,
    // so kPlayerPause shows up as "OnApplicationPause".
    EXPECT_EQ(script->received, (std::vector<std::string>{"script OnPreRender", "script OnApplicationPause"}));
}

namespace
{
// What the observer has seen, and what it should do while being called. The manager has to be set
// whenever removeDuringDelivery is.
struct NotificationLog
{
    std::vector<std::string> calls;
    NotificationManager* manager = nullptr;
    void* removeDuringDelivery = nullptr;
};
NotificationLog gNotifications;

// Records the target's instance ID and the user data, such as "12 3" for object 12 and user data
// 3. On request it also removes a receiver from inside the delivery.
void Observe(Object* target, void* userData)
{
    gNotifications.calls.push_back(std::to_string(target->GetInstanceID()) + " " +
                                   std::to_string(reinterpret_cast<std::intptr_t>(userData)));
    if (gNotifications.removeDuringDelivery != nullptr)
    {
        gNotifications.manager->RemoveObserver(Krelo::kDestroyedComponentNotification,
                                               gNotifications.removeDuringDelivery);
        // Cleared so that only the first receiver called does the removing, not each one after it.
        gNotifications.removeDuringDelivery = nullptr;
    }
}

// The numbers only label receivers and are never followed as pointers.
void* UserData(std::intptr_t value)
{
    return reinterpret_cast<void*>(value);
}
} // namespace

TEST(NotificationManager, EveryReceiverOfTheTargetIsCalled)
{
    Owned<NotificationManager> manager = Make<NotificationManager>();
    // Producing the manager above is what numbered the notification, and the rest of the test
    // relies on it.
    ASSERT_EQ(Krelo::kDestroyedComponentNotification.messageID, 0);
    Owned<Object> a(Object::Produce(ClassID(EditorExtension)));
    Owned<Object> b(Object::Produce(ClassID(EditorExtension)));
    MessageIdentifier const& message = Krelo::kDestroyedComponentNotification;
    std::string const aID = std::to_string(a->GetInstanceID());
    std::string const bID = std::to_string(b->GetInstanceID());

    manager->AddObserver(message, &Observe, UserData(1), a.get());
    manager->AddObserver(message, &Observe, UserData(2), b.get());
    manager->AddObserver(message, &Observe, UserData(3), a.get());
    manager->AddObserver(message, &Observe, UserData(3), a.get()); // duplicates are kept
    gNotifications = NotificationLog();
    // Receivers are called in the order they were added. The one with user data 2 watches the
    // other object and is left out.
    manager->SendNotification(message, *a);
    EXPECT_EQ(gNotifications.calls, (std::vector<std::string>{aID + " 1", aID + " 3", aID + " 3"}));

    // Removal by user data, whatever the target.
    EXPECT_FALSE(manager->RemoveObserver(message, UserData(99)));
    // One call removes both entries with user data 3, so the same call right after finds none and
    // returns false.
    EXPECT_TRUE(manager->RemoveObserver(message, UserData(3)));
    EXPECT_FALSE(manager->RemoveObserver(message, UserData(3)));
    gNotifications = NotificationLog();
    manager->SendNotification(message, *a);
    manager->SendNotification(message, *b);
    EXPECT_EQ(gNotifications.calls, (std::vector<std::string>{aID + " 1", bID + " 2"}));

    Owned<Object> lonely(Object::Produce(ClassID(EditorExtension)));
    gNotifications = NotificationLog();
    manager->SendNotification(message, *lonely);
    EXPECT_TRUE(gNotifications.calls.empty());
}

TEST(NotificationManager, ReceiverRemovedDuringDeliveryIsNotCalled)
{
    Owned<NotificationManager> manager = Make<NotificationManager>();
    Owned<Object> target(Object::Produce(ClassID(EditorExtension)));
    MessageIdentifier const& message = Krelo::kDestroyedComponentNotification;
    std::string const id = std::to_string(target->GetInstanceID());
    for (std::intptr_t userData : {1, 2, 3})
        manager->AddObserver(message, &Observe, UserData(userData), target.get());

    gNotifications = NotificationLog();
    gNotifications.manager = manager.get();
    gNotifications.removeDuringDelivery = UserData(2);
    // The first receiver removes the second before its turn comes. The third must still be called,
    // so a removal may not upset the rest of the delivery.
    manager->SendNotification(message, *target);
    EXPECT_EQ(gNotifications.calls, (std::vector<std::string>{id + " 1", id + " 3"}));

    // The one that removed itself is gone for the next delivery too.
    gNotifications = NotificationLog();
    gNotifications.manager = manager.get();
    // Now the receiver removes itself while it is running. User data 2 is already gone, so after
    // this delivery only 3 is left, and clearing the calls keeps the first delivery out of the
    // comparison.
    gNotifications.removeDuringDelivery = UserData(1);
    manager->SendNotification(message, *target);
    gNotifications.calls.clear();
    manager->SendNotification(message, *target);
    EXPECT_EQ(gNotifications.calls, std::vector<std::string>{id + " 3"});
}

TEST(NotificationManager, RefusesMessagesThatAreNotNotifications)
{
    Owned<NotificationManager> manager = Make<NotificationManager>();
    Owned<Object> target(Object::Produce(ClassID(EditorExtension)));
    LogCapture log;
    // Refused because it is a message and not a notification; the next call is refused for its
    // null target. Each logs once.
    manager->AddObserver(kTransformChanged, &Observe, UserData(1), target.get());
    manager->AddObserver(Krelo::kDestroyedComponentNotification, &Observe, UserData(1), nullptr);
    EXPECT_EQ(log.Count("Can't observe the notification"), 2);
    gNotifications = NotificationLog();
    // Nothing was added above, so sending reaches no one and removing returns false, without a
    // crash for an ID that belongs to a message.
    manager->SendNotification(kTransformChanged, *target);
    EXPECT_FALSE(manager->RemoveObserver(kTransformChanged, UserData(1)));
    EXPECT_TRUE(gNotifications.calls.empty());
    EXPECT_EQ(manager->GetClassID(), 52);
    EXPECT_EQ(manager->GetName(), "NotificationManager");
}
