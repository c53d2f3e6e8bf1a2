// Assembly loading: the engine assembly missing, names from the data refused, the load mask, and the
// runtime's once-per-process start-up.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Utilities/DataFileFailure.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{
// A second manager's reload rebuilds the shared tables; the main manager's are restored after.
class AssemblyLoadTest : public ScriptHostTest
{
protected:
    // The order matters: the extra manager goes first, then the main manager reloads so that the
    // shared tables point at its classes again, and the fixture's own clean-up runs last with
    // those tables in place.
    void TearDown() override
    {
        // Null when the test never called Other(), or when it destroyed its managers itself and
        // cleared the pointer.
        if (m_Other != nullptr)
            DestroyObject(m_Other);
        GetMonoManager()->ReloadAssembly(MainAssemblyMask());
        ScriptHostTest::TearDown();
    }
    // Each call produces a new manager and overwrites m_Other. A test that needs several must
    // destroy the current one and set m_Other to null before the next call, as the loops below do.
    MonoManager& Other()
    {
        m_Other = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        return *m_Other;
    }
    MonoManager* m_Other = nullptr;
};

// Bit i stands for the assembly set at index i with SetAssemblyName, so Mask({true, false, true})
// asks for assemblies 0 and 2 and leaves out 1. The bitset gets its size first because indexing
// does not grow it.
dynamic_bitset Mask(std::initializer_list<bool> bits)
{
    dynamic_bitset mask;
    mask.resize(bits.size(), false);
    size_t i = 0;
    for (bool bit : bits)
        mask[i++] = bit;
    return mask;
}

TEST_F(AssemblyLoadTest, WithoutTheEngineAssemblyNothingBinds)
{
    ScriptLog log;
    MonoManager& manager = Other();
    manager.SetAssemblyName(0, "NoSuchFolder/KreloEngine.dll", kEngineAssemblyIdentifier);
    EXPECT_EQ(manager.ReloadAssembly(Mask({true})), MonoManager::kEngineAssemblyFailed);
    std::vector<LoggedMessage> failed = log.Find("Loading script assembly \"NoSuchFolder/KreloEngine.dll\" failed!");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].mode, 0x44);
    // The message must carry the identity of the manager that was loading, not that of the main
    // manager.
    EXPECT_EQ(failed[0].identifier, manager.GetInstanceID());
    EXPECT_EQ(manager.ClassIDToMonoClass(ClassID(GameObject)), nullptr);
    EXPECT_EQ(manager.GetCommonClasses().component, nullptr);
}

// An assembly whose type reference names no type is refused, and nothing binds; what failed is the
// assembly's own: the engine's as the engine's, a script assembly's as a script assembly's.
TEST_F(AssemblyLoadTest, AnUnresolvedReferenceFailsItsOwnAssembly)
{
    // A copy of the assembly named otherwise (the runtime would take the one loaded) whose reference to
    // the type has one letter changed, written into the data folder under a name of its own.
    auto brokenCopy = [](char const* file, std::string const& assemblyName, std::string const& typeName, std::string const& copy) {
        // Binary mode and stream buffer iterators keep each byte as it is; formatted reading would
        // skip whitespace bytes.
        std::ifstream in(AppendPathName(KRELO_MONO_TEST_DATA, file), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::string const& name : {assemblyName, typeName})
        {
            // Names in the assembly's metadata end in a NUL, so a NUL on both sides finds the
            // whole name and not a part of a longer one such as "TestScripts.dll". The match
            // starts at the leading NUL, which puts the last letter at at + name.size():
            // "Hashtable" becomes "Hashtablz". The length stays the same, so no offset in the file
            // moves.
            size_t const at = bytes.find(std::string(1, '\0') + name + std::string(1, '\0'));
            EXPECT_NE(at, std::string::npos) << name;
            if (at != std::string::npos)
                bytes[at + name.size()] = 'z';
        }
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the copy before a manager loads it.
        std::ofstream(AppendPathName(KRELO_MONO_TEST_DATA, copy), std::ios::binary) << bytes;
        return copy;
    };
    // The process id keeps test processes running at the same time from overwriting or removing
    // each other's copies.
    std::string const suffix = std::to_string(getpid()) + ".dll";
    std::string const engine = brokenCopy(kEngineAssemblyFileName, "KreloEngine", "Hashtable", "BrokenEngine" + suffix);
    std::string const scripts = brokenCopy(kTestAssembly, "TestScripts", "MonoBehaviour", "BrokenScripts" + suffix);
    struct Case
    {
        // The engine is named by its full path and the script assembly by its bare file name, and
        // the failure is expected under the same spelling that was set.
        std::string engine, scripts;
        int result;
        std::string failed;
    } const cases[] = {
        {AppendPathName(KRELO_MONO_TEST_DATA, engine), "", MonoManager::kEngineAssemblyFailed,
         AppendPathName(KRELO_MONO_TEST_DATA, engine)},
        {AppendPathName(KRELO_MONO_TEST_DATA, kEngineAssemblyFileName), scripts, MonoManager::kScriptAssemblyFailed, scripts},
    };
    for (Case const& c : cases)
    {
        // Cleared for each case, so the name read after the reload comes from this case and not
        // from the one before.
        ClearDataFileFailure();
        MonoManager& manager = Other();
        manager.SetAssemblyName(0, c.engine, kEngineAssemblyIdentifier);
        if (!c.scripts.empty())
            manager.SetAssemblyName(2, c.scripts, kTestAssembly);
        // The third bit follows the case: the mask is {true, false, false} for the broken engine
        // and {true, false, true} for the broken scripts.
        EXPECT_EQ(manager.ReloadAssembly(Mask({true, false, !c.scripts.empty()})), c.result) << c.failed;
        EXPECT_EQ(GetDataFileFailure(), c.failed);
        // Holds for the second case too: the engine assembly there is intact, yet a failing script
        // assembly leaves the engine classes unbound.
        EXPECT_EQ(manager.ClassIDToMonoClass(ClassID(GameObject)), nullptr) << c.failed;
        // Destroyed here because the next Other() call would overwrite the pointer, and set to
        // null so that TearDown does not destroy it a second time.
        DestroyObject(m_Other);
        m_Other = nullptr;
    }
    ClearDataFileFailure();
    unlink(AppendPathName(KRELO_MONO_TEST_DATA, engine).c_str());
    unlink(AppendPathName(KRELO_MONO_TEST_DATA, scripts).c_str());
}

TEST_F(AssemblyLoadTest, AssemblyNamesFromTheDataMustBePlainNamesInTheDataFolder)
{
    // A parent folder, an absolute path, a subfolder with either kind of separator, and "..",
    // which holds no separator and so needs its own refusal.
    char const* const refused[] = {"../TestScripts.dll", "/tmp/TestScripts.dll", "sub/TestScripts.dll",
                                   "sub\\TestScripts.dll", ".."};
    for (char const* name : refused)
    {
        ScriptLog log;
        MonoManager& manager = Other();
        manager.SetAssemblyName(0, AppendPathName(KRELO_MONO_TEST_DATA, kEngineAssemblyFileName), kEngineAssemblyIdentifier);
        manager.SetAssemblyName(2, name, kTestAssembly);
        manager.GetCustomDlls().insert(name);
        EXPECT_EQ(manager.LoadAllNecessaryAssemblies(), MonoManager::kScriptAssemblyFailed) << name;
        // The name was given twice, as assembly 2 and as a custom DLL, and two messages are
        // expected for it.
        EXPECT_EQ(log.Find(std::string("Loading script assembly \"") + name + "\" failed!").size(), 2u) << name;
        EXPECT_EQ(manager.GetMonoClassWithAssemblyIdentifier("OrderProbe", "", kTestAssembly), nullptr);
        DestroyObject(m_Other);
        m_Other = nullptr;
    }
    // The explicit length of 16 counts the NUL inside the name (4 + 1 + 11). Without it the string
    // would end at "Test" and the check would never see the NUL.
    std::string const withNul("Test\0Scripts.dll", 16);
    EXPECT_FALSE(IsPlainAssemblyFileName(withNul));
    EXPECT_TRUE(IsPlainAssemblyFileName("TestScripts.dll"));
}

TEST_F(AssemblyLoadTest, IndexOneIsNeverLoadedAndASecondReloadIsReported)
{
    ScriptLog log;
    MonoManager& manager = Other();
    manager.SetAssemblyName(0, AppendPathName(KRELO_MONO_TEST_DATA, kEngineAssemblyFileName), kEngineAssemblyIdentifier);
    // The name is a real, loadable assembly, so the missing class below shows that index 1 was
    // skipped, not that its load failed.
    manager.SetAssemblyName(1, kTestAssembly, kTestAssembly);
    EXPECT_EQ(manager.LoadAllNecessaryAssemblies(), MonoManager::kLoaded);
    EXPECT_EQ(manager.GetMonoClassWithAssemblyIdentifier("OrderProbe", "", kTestAssembly), nullptr);
    EXPECT_NE(manager.GetMonoClassWithAssemblyIdentifier("GameObject", kEngineNameSpace, kEngineAssemblyIdentifier), nullptr);
    EXPECT_TRUE(log.Find("Reload Assembly may not be called multiple times in the player").empty());
    // The second call still succeeds; the only difference is the one message, which the check just
    // before shows was not there after the first call.
    EXPECT_EQ(manager.LoadAllNecessaryAssemblies(), MonoManager::kLoaded);
    EXPECT_EQ(log.Find("Reload Assembly may not be called multiple times in the player").size(), 1u);
}

TEST_F(AssemblyLoadTest, BehavioursAreReboundAfterAReload)
{
    ScriptLog log;
    MonoBehaviour* behaviour = Behaviour("Rebound", "OrderProbe");
    MonoObject* before = behaviour->GetInstance();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(GetMonoManager()->ReloadAssembly(MainAssemblyMask()), MonoManager::kLoaded);
    EXPECT_NE(behaviour->GetInstance(), nullptr);
    EXPECT_NE(behaviour->GetInstance(), before);
    // The old wrapper no longer leads to the behaviour, so script code still holding it cannot
    // reach the native object through it.
    EXPECT_EQ(GetWrapperCachedPtr(before), nullptr);
    // A frame is run to show that the new instance really receives calls, not just that it exists.
    RunScriptFrame();
    std::vector<std::string> lines = log.ScriptLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Rebound:Update"), lines.end());
}

// The host's event copies find each class's fields: a record of another class between two events
// gets its own fields, and the event class after a reload gets the fields of the class then in use.
TEST_F(AssemblyLoadTest, ManagedEventCopiesUseTheFieldsOfEachClass)
{
    InputEvent drag;
    drag.type = InputEvent::kMouseDrag;
    drag.mousePosition = Vector2f(12, 34);
    drag.delta = Vector2f(-1, 2);
    drag.clickCount = 2;
    drag.keycode = 97;
    drag.SetCommandName("Copy");
    InputEvent up;
    up.type = InputEvent::kMouseUp;
    up.mousePosition = Vector2f(5, 6);
    // Reads into a fresh InputEvent, so matching values can only have come from the managed
    // object. A failed ASSERT inside the lambda leaves only the lambda, not the test.
    auto expectDrag = [](MonoObject* managed) {
        InputEvent back;
        ReadManagedInputEvent(managed, back);
        EXPECT_EQ(back.type, InputEvent::kMouseDrag);
        EXPECT_EQ(back.mousePosition, Vector2f(12, 34));
        EXPECT_EQ(back.delta, Vector2f(-1, 2));
        EXPECT_EQ(back.clickCount, 2);
        EXPECT_EQ(back.keycode, 97);
        ASSERT_NE(back.GetCommandName(), nullptr);
        EXPECT_STREQ(back.GetCommandName(), "Copy");
    };
    MonoClass* lookalike = GetMonoManager()->GetMonoClassWithAssemblyIdentifier("EventLookalike", "", kTestAssembly);
    ASSERT_NE(lookalike, nullptr);
    MonoObject* first = NewManagedInputEvent(GetMonoManager()->GetCommonClasses().event, drag);
    MonoObject* other = NewManagedInputEvent(lookalike, up);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    // Read after the lookalike was created, so the field lookup has to return from that class to
    // the event class.
    expectDrag(first);
    // The record's own fields hold the values, read apart from the copies.
    SInt32 type = 0;
    // mono_field_get_value copies the raw field value to the given address, so these variables
    // must have the same layout as the managed fields.
    Vector2f position(0, 0);
    mono_field_get_value(other, mono_class_get_field_from_name(lookalike, "m_Type"), &type);
    mono_field_get_value(other, mono_class_get_field_from_name(lookalike, "m_MousePosition"), &position);
    EXPECT_EQ(type, InputEvent::kMouseUp);
    EXPECT_EQ(position, Vector2f(5, 6));
    EXPECT_EQ(GetManagedInputEventType(other), InputEvent::kMouseUp);

    EXPECT_EQ(GetMonoManager()->ReloadAssembly(MainAssemblyMask()), MonoManager::kLoaded);
    // The event class is fetched again because the reload replaced the common classes.
    MonoObject* after = NewManagedInputEvent(GetMonoManager()->GetCommonClasses().event, drag);
    ASSERT_NE(after, nullptr);
    expectDrag(after);
    EXPECT_EQ(GetManagedInputEventType(after), InputEvent::kMouseDrag);
}

// These tests use no fixture, so the runtime and the main manager must already exist when they
// run.
TEST(ScriptRuntime, MissingClassesAndMethodsAreReportedByName)
{
    ScriptLog log;
    EXPECT_EQ(GetMonoManager()->GetBuiltinMonoClass("NoSuchEngineClass"), nullptr);
    EXPECT_EQ(log.Find("Mono Class NoSuchEngineClass couldn't be found! This might lead to random crashes later on!").size(), 1u);
    EXPECT_EQ(GetMonoManager()->GetStaticMonoMethodRequire("StackTraceUtility", "NoSuchMethod"), nullptr);
    EXPECT_EQ(log.Find("Mono Class StackTraceUtility and method NoSuchMethod couldn't be found!").size(), 1u);
    EXPECT_EQ(CallStaticMonoMethod("NoSuchClass", "Run", nullptr), nullptr);
    EXPECT_EQ(log.Find("Couldn't call method Run because the class NoSuchClass couldn't be found.").size(), 1u);
}

TEST(ScriptRuntime, StartsOncePerProcess)
{
    EXPECT_TRUE(IsMonoStarted());
    char const* arguments[] = {""};
    // A second start is refused with false, and the checks that follow show that the first start's
    // domain is still the root domain.
    EXPECT_FALSE(GetScriptRuntimeStages().initializeFromMain(KRELO_MONO_TEST_DATA, KRELO_MONO_TEST_DATA, 0, arguments));
    EXPECT_EQ(GetMonoCreatedDomain(), mono_get_root_domain());
    ASSERT_NE(MonoManager::GetRegisteredInternalCalls(), nullptr);
    // An exact count: a change in what is registered must change this number as well.
    EXPECT_EQ(MonoManager::GetRegisteredInternalCalls()->size(), 12u);
}
} // namespace
