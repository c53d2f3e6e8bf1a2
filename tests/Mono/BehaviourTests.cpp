// Behaviour scripts in the loop's order: lifetime, per-frame calls, method shapes and exceptions.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Serialize/BuildSettings.h"

namespace
{
using Lines = std::vector<std::string>;

// Two copies of one script show that Start and the per-frame calls go in different orders. A is
// added first and starts first, while B, added later with the lower instance ID, comes first in
// FixedUpdate, Update and LateUpdate.
TEST_F(ScriptHostTest, AwakeEnableStartThenFrameOrder)
{
    // The log has to exist before the behaviours are added, because Awake and OnEnable already run
    // inside Behaviour().
    ScriptLog log;
    Behaviour("A", "OrderProbe");
    Behaviour("B", "OrderProbe");
    // Awake and OnEnable while added; Start deferred to the first update
    EXPECT_EQ(log.ScriptLines(), (Lines{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable"}));
    // Starts run in scheduling order; the managers walk by instance ID (run-time IDs descend)
    RunScriptFrame();
    // The second frame shows that Start does not repeat: it adds the six per-frame lines and
    // nothing else, so the list ends at 4 + 2 + 6 + 6 = 18 entries.
    RunScriptFrame();
    EXPECT_EQ(log.ScriptLines(),
              (Lines{"A:Awake", "A:OnEnable", "B:Awake", "B:OnEnable", "A:Start", "B:Start", "B:FixedUpdate",
                     "A:FixedUpdate", "B:Update", "A:Update", "B:LateUpdate", "A:LateUpdate", "B:FixedUpdate",
                     "A:FixedUpdate", "B:Update", "A:Update", "B:LateUpdate", "A:LateUpdate"}));
}

TEST_F(ScriptHostTest, MainRunsBeforeStartOnceBeforeTheFirstUpdate)
{
    ScriptLog log;
    Behaviour("M", "MainAndStart");
    RunScriptFrame();
    RunScriptFrame();
    // The whole list is compared, so a Main or Start repeated in the second frame would show up as
    // an extra entry.
    EXPECT_EQ(log.ScriptLines(), (Lines{"Main", "Start", "Update", "Update"}));
}

TEST_F(ScriptHostTest, DisabledBehavioursGetNoUpdateAndOnDisableOnce)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("D", "OrderProbe");
    RunScriptFrame();
    // Turning the behaviour off logs OnDisable at once, and the frame that follows adds no line at
    // all.
    behaviour->SetEnabled(false);
    RunScriptFrame();
    // Enabling again gives OnEnable but neither a second Awake nor a second Start, as both belong
    // to the instance's lifetime and not to its enabled state.
    behaviour->SetEnabled(true);
    RunScriptFrame();
    EXPECT_EQ(log.ScriptLines(),
              (Lines{"D:Awake", "D:OnEnable", "D:Start", "D:FixedUpdate", "D:Update", "D:LateUpdate", "D:OnDisable",
                     "D:OnEnable", "D:FixedUpdate", "D:Update", "D:LateUpdate"}));
}

TEST_F(ScriptHostTest, AwakeThatDisablesPreventsOnEnableAndUpdate)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("W", "DisablesInAwake");
    // The frame gives a wrongly registered behaviour the chance to be updated. The list must still
    // hold Awake alone; there is no OnDisable either, since OnEnable never ran.
    RunScriptFrame();
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(log.ScriptLines(), (Lines{"Awake"}));
}

TEST_F(ScriptHostTest, InactiveGameObjectWaitsForActivationForAwake)
{
    ScriptLog log;
    Krelo::GameObject* gameObject = CreateGameObject("Sleeper", "Transform", nullptr);
    m_Objects.push_back(gameObject);
    // The object has to be inactive before the script is added. On an active object Awake and
    // OnEnable would run during the adding, and the empty log checked below would not hold.
    gameObject->Deactivate(Krelo::kDeactivateNormal);
    std::string error;
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(AddComponent(*gameObject, ClassID(MonoBehaviour), Script("OrderProbe"), &error));
    ASSERT_NE(behaviour, nullptr) << error;
    // A frame passes while the object is inactive, to show that the update loop does not wake the
    // behaviour on its own.
    RunScriptFrame();
    EXPECT_TRUE(log.ScriptLines().empty());
    EXPECT_FALSE(behaviour->IsAwake());
    gameObject->Activate();
    RunScriptFrame();
    EXPECT_EQ(log.ScriptLines(), (Lines{"Sleeper:Awake", "Sleeper:OnEnable", "Sleeper:Start", "Sleeper:FixedUpdate",
                                        "Sleeper:Update", "Sleeper:LateUpdate"}));
}

// Image filters sort by the behaviour's place among its game object's components.
TEST_F(ScriptHostTest, ImageFilterSortIndexIsThePlaceAmongTheComponents)
{
    MonoBehaviour* first = Behaviour("Filters", "OrderProbe");
    std::string error;
    MonoBehaviour* second = static_cast<MonoBehaviour*>(
        AddComponent(first->GetGameObject(), ClassID(MonoBehaviour), Script("OrderProbe"), &error));
    ASSERT_NE(second, nullptr) << error;
    // The index counts from 0 over all components, not just scripts. One component stands ahead of
    // the first script, so the two scripts get 1 and 2.
    EXPECT_EQ(first->GetImageFilterSortIndex(), 1);
    EXPECT_EQ(second->GetImageFilterSortIndex(), 2);
    // A behaviour made by Produce belongs to no game object and so has no place among components;
    // -1 stands for that.
    MonoBehaviour* alone = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    m_Objects.push_back(alone);
    EXPECT_EQ(alone->GetImageFilterSortIndex(), -1);
}

TEST_F(ScriptHostTest, DestroyedInItsOwnUpdate)
{
    ScriptLog log;
    // The returned pointer is not kept, because the behaviour no longer exists once the first
    // frame has run.
    Behaviour("X", "DestroysItself");
    MonoBehaviour* other = Behaviour("Y", "OrderProbe");
    RunScriptFrame();
    RunScriptFrame();
    Lines lines = log.ScriptLines();
    // Two frames ran, so a count of 1 means that the second frame no longer reached the destroyed
    // behaviour, while Y still got both of its updates. Counting lines keeps the test independent
    // of the order in which X and Y are visited.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Update X"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OnDisable X"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Y:Update"), 2);
    EXPECT_TRUE(other->IsStarted());
}

TEST_F(ScriptHostTest, ScriptExceptionIsLoggedWithFileAndLineAndTheNextBehaviourRuns)
{
    ScriptLog log;
    MonoBehaviour* thrower = Behaviour("T", "Thrower");
    Behaviour("N", "OrderProbe");
    // The error count is compared as a difference, so errors counted before this test do not
    // matter.
    int const errorsBefore = GetScriptErrorCount();
    RunScriptFrame();
    EXPECT_EQ(GetScriptErrorCount(), errorsBefore + 1);
    std::vector<LoggedMessage> logged = log.Find("InvalidOperationException: boom");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].mode, 0x124);
    EXPECT_EQ(logged[0].context, thrower);
    EXPECT_NE(logged[0].message.find("TestScripts.cs:28)"), std::string::npos) << logged[0].message;
    EXPECT_NE(logged[0].file.find("TestScripts.cs"), std::string::npos) << logged[0].file;
    EXPECT_EQ(logged[0].line, 28);
    Lines lines = log.ScriptLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "N:Update"), lines.end());
    // A script's log line carries the script's file and line (from the debug files)
    std::vector<LoggedMessage> update = log.Find("N:Update");
    ASSERT_EQ(update.size(), 1u);
    EXPECT_NE(update[0].file.find("TestScripts.cs"), std::string::npos) << update[0].file;
    EXPECT_EQ(update[0].line, 11);
}

// Call sites' positions are kept once looked up: each of two lines in one method keeps its own line,
// frame after frame.
TEST_F(ScriptHostTest, EachLogLineKeepsItsOwnPositionAtEveryCall)
{
    ScriptLog log;
    Behaviour("L", "TwoLogLines");
    // The first frame looks the positions up; the two after it must get the same answer from what
    // was kept.
    for (int frame = 0; frame < 3; frame++)
        RunScriptFrame();
    struct Case
    {
        char const* text;
        // The two calls stand on neighbouring lines of one method. If positions were kept per
        // method and not per call site, both texts would report the same line and one of the two
        // cases would fail.
        int line;
    } const cases[] = {{"first line", 156}, {"second line", 157}};
    for (Case const& c : cases)
    {
        std::vector<LoggedMessage> logged = log.Find(c.text);
        // One record per frame is expected for each text, so three frames give three.
        ASSERT_EQ(logged.size(), 3u) << c.text;
        for (LoggedMessage const& message : logged)
        {
            EXPECT_NE(message.file.find("TestScripts.cs"), std::string::npos) << c.text << ": " << message.file;
            EXPECT_EQ(message.line, c.line) << c.text;
        }
    }
}

TEST_F(ScriptHostTest, MethodShapeErrorsAreLoggedAndTheMethodsLeftOut)
{
    ScriptLog log;
    // Loading the script is enough to check its methods: the errors appear without a behaviour or
    // a frame. The log must therefore be open before this call.
    MonoScript* script = Script("BadShapes");
    struct Case
    {
        char const* text;
        // Index into the script's method table. Fixed methods such as Update have their own slots;
        // engine messages follow from kMessageSlotBase on, each at the base plus its messageID.
        int slot;
        int line; // of the method in TestScripts.cs (an iterator's: of its body)
    };
    Case const cases[] = {
        {"Script error: Update() can not take parameters.", MonoScript::kUpdate, 46},
        {"Script error: LateUpdate() can not be a coroutine.", MonoScript::kLateUpdate, 47},
        {"Script error: OnRenderObject() can not take parameters.", MonoScript::kRenderObject, 48},
        {"Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be ignored.",
         MonoScript::kMessageSlotBase + kOnCollisionEnter.messageID, 51},
        {"Script error: OnApplicationPause\nThis message parameter has to be of type: bool\nThe message will be ignored.",
         MonoScript::kMessageSlotBase + kPlayerPause.messageID, 53},
        // A managed object's message takes its class: another would be handed an object of the wrong type
        {"Script error: OnControllerColliderHit\nThis message parameter has to be of type: ControllerColliderHit\nThe "
         "message will be ignored.",
         MonoScript::kMessageSlotBase + kControllerColliderHit.messageID, 54},
    };
    for (Case const& c : cases)
    {
        std::vector<LoggedMessage> found = log.Find(c.text);
        ASSERT_EQ(found.size(), 1u) << c.text;
        EXPECT_EQ(found[0].mode, 0x804);
        // The line's place is the method's, below the test scripts' folder (else the script's class); the
        // message names the class
        EXPECT_EQ(found[0].file, "TestScripts.cs") << c.text;
        EXPECT_EQ(found[0].line, c.line) << c.text;
        EXPECT_NE(found[0].message.find("\n(in class BadShapes)"), std::string::npos) << found[0].message;
        // The context is the script asset, since no behaviour exists yet, and the identifier is
        // the instance ID of the manager.
        EXPECT_EQ(found[0].context, script);
        EXPECT_EQ(found[0].identifier, GetMonoManager()->GetInstanceID());
        // A rejected method leaves its slot null, which is how the host knows not to call it with
        // arguments it cannot take.
        EXPECT_EQ(script->GetMethods()[c.slot], nullptr) << c.text;
    }
    EXPECT_EQ(log.Find("Script error: OnWillRenderObject\nThe message may not have any parameters.").size(), 1u);
    // A coroutine Start fills only the coroutine slot; no message for it
    EXPECT_EQ(script->GetMethods()[MonoScript::kStart], nullptr);
    EXPECT_NE(script->GetMethods()[MonoScript::kCoroutineStart], nullptr);
    // FixedUpdate has a valid shape, so its slot is filled: errors in some methods do not cost a
    // class its other methods.
    EXPECT_NE(script->GetMethods()[MonoScript::kFixedUpdate], nullptr);
    EXPECT_TRUE(log.Find("Start()").empty());
}

// The scripting reference's parameter lists are the ones the script host takes: a method of each form
// with parameters, as the reference names their types, fills its slot without an error.
TEST_F(ScriptHostTest, TheReferencesMethodFormsAreAccepted)
{
    ScriptLog log;
    MonoScript* script = Script("DocumentedShapes");
    EXPECT_TRUE(log.Find("Script error").empty());
    for (int slot = 0; slot < MonoScript::kMessageSlotBase; slot++)
    {
        // Slots whose signature has an empty parameter list are passed over, as this test is about
        // the forms that take parameters.
        if (*MonoScript::kMethodSignatures[slot].parameters == '\0')
            continue;
        EXPECT_NE(script->GetMethods()[slot], nullptr) << MonoScript::kMethodNames[slot];
    }
    MessageHandler const& handler = Krelo::GetMessageHandler();
    int messages = 0;
    for (int n = 0; n < handler.GetMessageCount(); n++)
    {
        MessageIdentifier const& message = handler.MessageIDToMessageIdentifier(n);
        // Messages that are not sent to scripts, or that carry no parameter, have no form to check
        // here.
        if ((message.options & MessageIdentifier::kSendToScripts) == 0 || message.parameterClassName == nullptr)
            continue;
        messages++;
        EXPECT_NE(script->GetMethods()[MonoScript::kMessageSlotBase + n], nullptr)
            << message.messageName << "(" << MonoScript::MessageParameterTypeName(message) << ")";
    }
    // The count keeps the loop from passing with nothing checked. A new script message with a
    // parameter needs this number raised and a matching method in DocumentedShapes.
    EXPECT_EQ(12, messages);
}

TEST_F(ScriptHostTest, ScriptKindsAndClassLookups)
{
    ScriptLog log;
    struct Case
    {
        char const* className;
        int kind;
    };
    Case const cases[] = {{"OrderProbe", kScriptBehaviour}, {"NotABehaviour", kScriptOther}, {"NoSuchClass", kScriptClassNotFound}};
    // A class that exists but is no behaviour and a name with no class at all are told apart; the
    // second also logs the message searched for below.
    for (Case const& c : cases)
        EXPECT_EQ(Script(c.className)->GetScriptType(), c.kind) << c.className;
    std::vector<LoggedMessage> missing = log.Find("Couldn't load the script \"NoSuchClass\" because its file name doesn't match");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].mode, 0x1004);
    EXPECT_NE(GetMonoManager()->FindRuntimeScript("OrderProbe"), nullptr);
    // This goes from script to class and back to a script. The class name is compared and not the
    // pointer, so the check does not depend on which script object the lookup returns.
    EXPECT_EQ(GetMonoManager()->FindRuntimeScript(Script("OrderProbe")->GetClass())->GetScriptClassName(), "OrderProbe");
}

TEST_F(ScriptHostTest, DerivedDeclarationWinsInTheMethodCache)
{
    ScriptLog log;
    Behaviour("D", "DerivedProbe");
    RunScriptFrame();
    // A single line also shows that the base class's version was not called in addition to the
    // derived one.
    EXPECT_EQ(log.ScriptLines(), (Lines{"derived"}));
}

TEST_F(ScriptHostTest, RenderCallbackTakesTheQueue)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("R", "RenderQueueProbe");
    behaviour->RenderRenderable(2501, false);
    // This call, with true as its second argument, must leave no line: the log holds queue 2501
    // and no queue 3000.
    behaviour->RenderRenderable(3000, true);
    EXPECT_EQ(log.ScriptLines(), (Lines{"queue 2501"}));
}

TEST_F(ScriptHostTest, SendWithConversionAndByName)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("S", "SendTarget");
    MonoDomain* domain = mono_domain_get();
    float value = 2.75f;
    // The float is boxed as a Single although the method takes an int, so the call has to convert
    // it. Conversion cuts toward zero: 2.75 gives 2 and -2.75 gives -2, where rounding down would
    // give -3. Boxing copies the value, so the variable can be reused for the second call.
    behaviour->InvokeMethodOrCoroutineChecked(behaviour->FindMethod("TakeInt"), mono_value_box(domain, mono_get_single_class(), &value));
    value = -2.75f;
    behaviour->InvokeMethodOrCoroutineChecked(behaviour->FindMethod("TakeInt"), mono_value_box(domain, mono_get_single_class(), &value));
    behaviour->InvokeMethodOrCoroutineChecked(behaviour->FindMethod("TakeString"), reinterpret_cast<MonoObject*>(MonoStringNew("hi")));
    EXPECT_EQ(log.ScriptLines(), (Lines{"int 2", "int -2", "string hi"}));
    // A method that needs an argument is not run without one; the call ends in a logged error
    // naming the method and its class.
    behaviour->InvokeMethodOrCoroutineChecked(behaviour->FindMethod("TakeInt"), nullptr);
    EXPECT_EQ(log.Find("Failed to call function TakeInt of class SendTarget\nCalling function TakeInt with no parameters but "
                       "the function requires 1.").size(),
              1u);
}
} // namespace

namespace
{
TEST_F(ScriptHostTest, EngineMessagesReachScriptMethods)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("Msg", "MessageProbe");
    Krelo::GameObject& gameObject = *behaviour->GetGameObjectPtr();
    MessageData level;
    level.SetData<int>(3);
    gameObject.SendMessageAny(kLevelWasLoaded, level);
    MessageData paused;
    paused.SetData<bool>(true);
    gameObject.SendMessageAny(kPlayerPause, paused);
    // One empty MessageData serves both messages that carry no data.
    MessageData none;
    gameObject.SendMessageAny(kOnWillRenderObject, none);
    gameObject.SendMessageAny(kPlayerQuit, none);
    // Four messages were sent but three lines come back. The probe's OnApplicationQuit declares a
    // parameter, so it was left out of the method table with the error checked next, and the quit
    // message finds nothing to call.
    EXPECT_EQ(log.ScriptLines(), (std::vector<std::string>{"level 3", "paused True", "will render"}));
    EXPECT_EQ(log.Find("Script error: OnApplicationQuit\nThe message may not have any parameters.").size(), 1u);
    EXPECT_EQ(behaviour->CalculateSupportedMessages(), 0x10);
}
} // namespace

namespace
{
TEST_F(ScriptHostTest, AScriptableObjectIsAwakeAtLoadWithoutAGameObject)
{
    ScriptLog log;
    MonoScript* script = Script("SettingsAsset");
    EXPECT_EQ(script->GetScriptType(), kScriptScriptableObject);
    MonoBehaviour* asset = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
    m_Objects.push_back(asset);
    asset->SetScript(script, nullptr);
    // Nothing else wakes this object, as it has no game object whose activation would do so.
    asset->AwakeFromLoad(kDidLoadFromDisk);
    // The frame must add nothing: the log still holds the single awake line afterwards.
    RunScriptFrame();
    EXPECT_TRUE(asset->IsAwake());
    EXPECT_NE(asset->GetInstance(), nullptr);
    EXPECT_EQ(log.ScriptLines(), (std::vector<std::string>{"asset awake"}));
    // Its wrapper is its script instance
    EXPECT_EQ(ObjectToMonoObjectImpl(asset), asset->GetInstance());
}
} // namespace

namespace
{
TEST_F(ScriptHostTest, AbstractScriptClassesGetNoInstanceFromVersion21a1)
{
    // One script serves all cases, so the version is looked at for each behaviour and not fixed
    // when the script is loaded.
    MonoScript* script = Script("AbstractProbe");
    struct Case
    {
        char const* version;
        bool instance;
    };
    // The cases lie around the boundary: 2.0.2f1 is below 2.1a1 and still gets an instance, 2.1a1
    // itself does not, and neither does the later 2.6.1f3.
    Case const cases[] = {{"2.0.2f1", true}, {"2.1a1", false}, {"2.6.1f3", false}};
    for (Case const& c : cases)
    {
        BuildSettings* settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
        settings->numericVersion = GetNumericVersion(c.version);
        // The settings must be in their slot before SetScript, because that call decides whether
        // an instance is made.
        GetManagerContext().m_Managers[ManagerContext::kBuildSettings] = settings;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
        behaviour->SetScript(script, nullptr);
        EXPECT_EQ(behaviour->GetInstance() != nullptr, c.instance) << c.version;
        DestroyObject(behaviour);
        // The slot is cleared before the settings are destroyed, so the global table does not
        // point at a dead object between cases.
        GetManagerContext().m_Managers[ManagerContext::kBuildSettings] = nullptr;
        DestroyObject(settings);
    }
}
} // namespace
