// Script messages over the hierarchy, component lookups, object searches, reference comparison, wrong
// script calls and the script language's Array.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/Player/LevelLoading.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace
{
using Lines = std::vector<std::string>;

// Runs <probes>.<name> (ApiProbes by default) with the arguments; its text result, or "threw".
std::string MessageProbe(char const* name, std::vector<void*> arguments, char const* probesClass = "ApiProbes")
{
    MonoClass* probes = GetMonoManager()->GetMonoClass(probesClass, "");
    // A missing class and a missing method both end as a null method. The lookup goes by name and
    // argument count alone, so the vector must hold exactly one entry for each script parameter.
    MonoMethod* method = probes != nullptr ? mono_class_get_method_from_name(probes, name, static_cast<int>(arguments.size())) : nullptr;
    if (method == nullptr)
        return std::string("no method ") + name;
    MonoObject* exception = nullptr;
    // Entries are passed on as they are: the object itself for a reference parameter, the address
    // of the raw value for a value type such as int or bool.
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &exception);
    // The exception is checked before the result, which means nothing after a throw.
    if (exception != nullptr)
        return "threw";
    // A null string gets its own text so that it can't be mistaken for an empty one, which
    // SetActive below returns as a valid answer.
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "<null>";
}

MonoObject* Wrapper(Object* object)
{
    return ObjectToMonoObjectImpl(object);
}

class MessagingTest : public ScriptHostTest
{
protected:
    // Makes a behaviour on a game object of its own and hangs it under the parent by linking the
    // two transforms; a null parent leaves it a root. Siblings are visited in the order in which
    // they were attached.
    MonoBehaviour* Child(char const* name, MonoBehaviour* parent, char const* className = "MessageReceiver")
    {
        MonoBehaviour* behaviour = Behaviour(name, className);
        if (parent != nullptr)
            behaviour->GetGameObject().QueryComponent<Transform>()->SetParent(parent->GetGameObject().QueryComponent<Transform>());
        return behaviour;
    }
};

// The tree is Root with Child1 and Child2, and Grandchild under Child1. A broadcast goes depth
// first, so Grandchild is reached before Child2; an upwards send starts at the sender itself and
// climbs to the root.
TEST_F(MessagingTest, SendUpwardsAndBroadcastOrder)
{
    MonoBehaviour* root = Child("Root", nullptr);
    MonoBehaviour* child1 = Child("Child1", root);
    MonoBehaviour* grandchild = Child("Grandchild", child1);
    Child("Child2", root);
    struct Case
    {
        char const* label;
        // The three send functions share one signature, which lets the table hold them as plain
        // function pointers.
        bool (*send)(Krelo::GameObject&, char const*, MonoObject*);
        MonoBehaviour* from;
        Lines expected;
    };
    Case const cases[] = {
        {"send", &SendMonoMessage, child1, {"Hello Child1"}},
        {"upwards", &SendMonoMessageUpwards, grandchild, {"Hello Grandchild", "Hello Child1", "Hello Root"}},
        {"broadcast", &BroadcastMonoMessage, root, {"Hello Root", "Hello Child1", "Hello Grandchild", "Hello Child2"}},
    };
    for (Case const& c : cases)
    {
        // A new log for each case keeps the lines of one send out of the next comparison.
        ScriptLog log;
        EXPECT_TRUE(c.send(c.from->GetGameObject(), "Hello", nullptr)) << c.label;
        EXPECT_EQ(log.ScriptLines(), c.expected) << c.label;
    }

    // An inactive game object receives nothing, its active children still do; a disabled behaviour receives
    ScriptLog log;
    child1->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    root->SetEnabled(false);
    // The result tells whether anything received the message, so the inactive Child1 gives false
    // even though its behaviour has the method.
    EXPECT_FALSE(SendMonoMessage(child1->GetGameObject(), "Hello", nullptr));
    BroadcastMonoMessage(root->GetGameObject(), "Hello", nullptr);
    EXPECT_EQ(log.ScriptLines(), (Lines{"Hello Root", "Hello Grandchild", "Hello Child2"}));
}

// Debug.Log(null) logs the engine assembly's fixed text; a null warning or error raises the
// null-reference exception in the script's call and logs nothing.
TEST_F(MessagingTest, ANullLogMessage)
{
    ScriptLog log;
    EXPECT_EQ("log=none logWithContext=none warning=NullReferenceException warningWithContext=NullReferenceException "
              "error=NullReferenceException errorWithContext=NullReferenceException",
              MessageProbe("NullLogs", {}));
    // The two lines come from the two plain log calls, with and without context; the four null
    // warnings and errors add none.
    EXPECT_EQ(log.ScriptLines(), (Lines{"Null", "Null"}));
}

TEST_F(MessagingTest, ValuesConvertStartCoroutinesAndMissingReceiversAreSilent)
{
    ScriptLog log;
    MonoBehaviour* target = Child("Target", nullptr);
    float value = 7.9f;
    // The argument must be an object, so the float is boxed. The script method takes an int and
    // gets 7 from 7.9: the fraction is cut off, not rounded.
    SendMonoMessage(target->GetGameObject(), "TakeInt", mono_value_box(mono_domain_get(), mono_get_single_class(), &value));
    EXPECT_TRUE(SendMonoMessage(target->GetGameObject(), "Later", nullptr));
    EXPECT_FALSE(SendMonoMessage(target->GetGameObject(), "Nobody", nullptr));
    // Later is a coroutine, and sending the message started it. Its first part has already run
    // inside the send, which is why its begin line is in the log although no frame was advanced.
    EXPECT_EQ(target->GetCoroutineCount(), 1u);
    // Counting messages of every kind before and after shows that a script send without a receiver
    // logs nothing at all, not even a warning.
    size_t const before = log.Messages().size();
    MessageProbe("SendToNobody", {Wrapper(target->GetGameObjectPtr())});
    EXPECT_EQ(log.Messages().size(), before);
    EXPECT_EQ(log.ScriptLines(), (Lines{"TakeInt Target 7", "Later begin Target"}));
}

TEST_F(MessagingTest, ComponentLookupsByTypeNameAndInterface)
{
    ScriptLog log;
    MonoBehaviour* marked = Child("Marked", nullptr, "MarkedReceiver");
    EXPECT_EQ(MessageProbe("Lookups", {Wrapper(marked->GetGameObjectPtr())}),
              "MarkedReceiver marker MarkedReceiver Transform no Camera 1 Component add refused");
    // The lookup of an unknown component name is reported once in the log, while the probe itself
    // still runs to its end.
    EXPECT_EQ(log.Find("NoSuchComponent").size(), 1u);
    // The answers hold when a class is asked again at once and after the kept answers moved on.
    EXPECT_EQ(MessageProbe("LookupsOverManyClasses", {Wrapper(marked->GetGameObjectPtr())}),
              "Transform Transform MarkedReceiver MarkedReceiver MarkedReceiver MarkedReceiver MarkedReceiver none none none none "
              "none none none none none none none none none none none none none");
}

TEST_F(MessagingTest, FindObjectsOfTypeModes)
{
    ScriptLog log;
    Child("Active", nullptr);
    MonoBehaviour* sleeping = Child("Sleeping", nullptr);
    sleeping->GetGameObject().Deactivate(Krelo::kDeactivateNormal);
    MonoBehaviour* hidden = Child("Hidden", nullptr);
    // This object stays active, so only its hide flags can keep it out of the results of modes 0
    // and 1.
    hidden->SetHideFlags(4);
    struct Case
    {
        int mode;
        char const* expected;
    };
    // Mode 1 finds active objects, 0 adds the inactive one and 2 adds the hidden one too. Names
    // are expected in alphabetical order, not in the order of creation, which was Active,
    // Sleeping, Hidden.
    Case const cases[] = {
        {1, "MessageReceiver:Active"},
        {0, "MessageReceiver:Active,Sleeping"},
        {2, "MessageReceiver:Active,Hidden,Sleeping"},
        {3, "null"},
    };
    for (Case const& c : cases)
    {
        // The case is const, and the argument list takes plain void pointers, so the mode is
        // copied to a variable whose address can be passed.
        int mode = c.mode;
        EXPECT_EQ(MessageProbe("Find", {&mode}), c.expected) << c.mode;
    }
    EXPECT_EQ(log.Find("FindAllObjectsOfType: The type has to be derived from Object. Type is String.").size(), 1u);
}

TEST_F(MessagingTest, DestroyedObjectsCompareEqualToNullAndCallsOnThemRaise)
{
    ScriptLog log;
    MonoBehaviour* live = Child("Live", nullptr);
    MonoBehaviour* doomed = Child("Doomed", nullptr);
    // Both wrappers are fetched before the destruction, because they can only be made from live
    // objects. They outlive the native side and are what the checks below are about.
    MonoObject* deadBehaviour = Wrapper(doomed);
    MonoObject* deadObject = Wrapper(doomed->GetGameObjectPtr());
    Krelo::GameObject* gameObject = doomed->GetGameObjectPtr();
    // The game object must be in the list here, since erasing the end iterator is undefined.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), gameObject));
    DestroyObject(gameObject);
    // The wrapper pointer itself is not null; the comparison counts it as null because its native
    // object is gone.
    EXPECT_TRUE(CompareBaseObjects(deadObject, nullptr));
    EXPECT_EQ(MessageProbe("CompareWithNull", {Wrapper(live), deadBehaviour}), "True True True False True dead True");
    // The probe catches each exception itself and joins the ten answers with bars, so one failing
    // call doesn't hide the next. Had an exception escaped, the text would be just "threw".
    EXPECT_EQ(MessageProbe("DeadCalls", {deadBehaviour, deadObject, Wrapper(live->GetGameObjectPtr())}),
              "NullReferenceException|NullReferenceException|NullReferenceException|NullReferenceException|"
              "NullReferenceException|NullReferenceException|KreloException: Tag: NoSuchTag is not defined!|"
              "KreloException: Tag: NoSuchTag is not defined!|True|KreloException: Tag: NoSuchTag is not defined!");
}

// No fixture is needed, as the arrays live on the script side and no engine object is made.
TEST(ScriptArray, MethodsAsATable)
{
    struct Case
    {
        char const* name;
        char const* expected;
    };
    // Results that list an array give the count first and then the elements, as in "4 0,7,1,2". A
    // string counts as one element, not as its characters, and a null joins as empty text, which
    // leaves two separators side by side in "1;2;;z".
    Case const cases[] = {
        {"push on empty", "1"},
        {"insert at front", "4 first,b,c,x"},
        {"unshift", "4 0,7,1,2"},
        {"insert non-array", "InvalidCastException: Specified cast is not valid."},
        {"insert null", "ArgumentNullException: Value cannot be null.\nParameter name: values"},
        {"from enumerable", "3 1,2,3"},
        {"from string", "1 abc"},
        {"from null", "ArgumentNullException: Value cannot be null.\nParameter name: values"},
        {"to builtin, not an array type", "True"},
        {"to builtin array", "Int32[] 12"},
        {"to typed array", "Int32[]"},
        {"join", "1 - 2"},
        {"join with null", "1;2;;z"},
        {"element at", "2"},
        {"element past the end", "ArgumentOutOfRangeException"},
        {"append range disposes", "e0,e1 True"},
        {"append range null", "ArgumentNullException: Value cannot be null.\nParameter name: values"},
        {"identity", "True"},
    };
    for (Case const& c : cases)
    {
        // The name selects the case inside the probe, so the strings in the table must match those
        // in the script.
        std::string result = MessageProbe("ArrayCase", {MonoStringNew(c.name)});
        // Messages that continue with runtime detail are compared up to the expected text
        EXPECT_EQ(result.substr(0, std::strlen(c.expected)), c.expected) << c.name;
    }
}
// Components in children (depth first, the active test per game object), activating a hierarchy,
// children by index, and objects kept across level loads.
TEST_F(MessagingTest, HierarchyWalksAndObjectsKeptAcrossLoads)
{
    // Each object goes into m_Objects for the fixture, and a null parent makes a root.
    auto make = [this](char const* name, Krelo::GameObject* parent) {
        Krelo::GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(gameObject);
        if (parent != nullptr)
            gameObject->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        return gameObject;
    };
    Krelo::GameObject* root = make("Root", nullptr);
    Krelo::GameObject* a = make("A", root);
    make("A1", a);
    make("B", root);
    // Only A itself is switched off. A1 below it stays active, so the walks that skip inactive
    // objects give Root,A1,B and the others Root,A,A1,B.
    a->Deactivate(Krelo::kDeactivateNormal);

    EXPECT_EQ(MessageProbe("Walk", {Wrapper(root), Wrapper(a)}, "HierarchyProbes"), "A1 Root,A1,B Root,A,A1,B Root,A1,B none");
    bool off = false, on = true;
    // Switching off from the root leaves no active object to list, hence the empty text.
    EXPECT_EQ(MessageProbe("SetActive", {Wrapper(root), &off}, "HierarchyProbes"), "");
    EXPECT_FALSE(a->IsActive());
    // Switching on reaches A as well, although it was off before the root was touched: the call
    // sets the whole hierarchy and does not restore earlier states.
    EXPECT_EQ(MessageProbe("SetActive", {Wrapper(root), &on}, "HierarchyProbes"), "Root,A,A1,B");

    struct Case
    {
        int index;
        char const* expected;
    };
    // The root has two children, so 2 is the first index past the end and -1 the first below the
    // range. The case is copied in the loop so that the address of its index is not const.
    for (Case c : {Case{0, "A"}, Case{1, "B"}, Case{2, "Transform child out of bounds"}, Case{-1, "Transform child out of bounds"}})
    {
        EXPECT_EQ(MessageProbe("ChildAt", {Wrapper(root->QueryComponent<Transform>()), &c.index}, "HierarchyProbes"), c.expected) << c.index;
    }

    // Kept: a live object; a null reference and a destroyed object's wrapper do nothing
    gLoadLevel.keepAcrossLoads.clear();
    EXPECT_EQ(MessageProbe("Keep", {Wrapper(root)}, "HierarchyProbes"), "kept");
    // The braces hold one null entry, not an empty list, so the method with one parameter is still
    // found.
    EXPECT_EQ(MessageProbe("Keep", {nullptr}, "HierarchyProbes"), "kept");
    // This object is left out of m_Objects because the test destroys it itself.
    Krelo::GameObject* gone = CreateGameObject("Gone", "Transform", nullptr);
    MonoObject* goneWrapper = Wrapper(gone);
    DestroyObject(gone);
    EXPECT_EQ(MessageProbe("Keep", {goneWrapper}, "HierarchyProbes"), "kept");
    // Comparing the whole set shows that just the root was entered: its children are not listed,
    // and the null and the dead wrapper added nothing.
    EXPECT_EQ(gLoadLevel.keepAcrossLoads, (std::set<PPtr<Object>>{PPtr<Object>(root)}));
    // The set is global, so it is emptied again to keep the root out of later tests.
    gLoadLevel.keepAcrossLoads.clear();
}
} // namespace
