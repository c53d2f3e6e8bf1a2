// Assembly loading: the engine assembly missing, names from the data refused, the load mask, and the
// runtime's once-per-process start-up.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Misc/ScriptHost.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// A second manager's reload rebuilds the shared tables; the main manager's are restored after.
class AssemblyLoadTest : public ScriptHostTest
{
protected:
    void TearDown() override
    {
        if (m_Other != nullptr)
            DestroyObject(m_Other);
        GetMonoManager()->ReloadAssembly(MainAssemblyMask());
        ScriptHostTest::TearDown();
    }
    MonoManager& Other()
    {
        m_Other = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        return *m_Other;
    }
    MonoManager* m_Other = nullptr;
};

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
    EXPECT_EQ(failed[0].identifier, manager.GetInstanceID());
    EXPECT_EQ(manager.ClassIDToMonoClass(ClassID(GameObject)), nullptr);
    EXPECT_EQ(manager.GetCommonClasses().component, nullptr);
}

TEST_F(AssemblyLoadTest, AssemblyNamesFromTheDataMustBePlainNamesInTheDataFolder)
{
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
        EXPECT_EQ(log.Find(std::string("Loading script assembly \"") + name + "\" failed!").size(), 2u) << name;
        EXPECT_EQ(manager.GetMonoClassWithAssemblyIdentifier("OrderProbe", "", kTestAssembly), nullptr);
        DestroyObject(m_Other);
        m_Other = nullptr;
    }
    std::string const withNul("Test\0Scripts.dll", 16);
    EXPECT_FALSE(IsPlainAssemblyFileName(withNul));
    EXPECT_TRUE(IsPlainAssemblyFileName("TestScripts.dll"));
}

TEST_F(AssemblyLoadTest, IndexOneIsNeverLoadedAndASecondReloadIsReported)
{
    ScriptLog log;
    MonoManager& manager = Other();
    manager.SetAssemblyName(0, AppendPathName(KRELO_MONO_TEST_DATA, kEngineAssemblyFileName), kEngineAssemblyIdentifier);
    manager.SetAssemblyName(1, kTestAssembly, kTestAssembly);
    EXPECT_EQ(manager.LoadAllNecessaryAssemblies(), MonoManager::kLoaded);
    EXPECT_EQ(manager.GetMonoClassWithAssemblyIdentifier("OrderProbe", "", kTestAssembly), nullptr);
    EXPECT_NE(manager.GetMonoClassWithAssemblyIdentifier("GameObject", kEngineNameSpace, kEngineAssemblyIdentifier), nullptr);
    EXPECT_TRUE(log.Find("Reload Assembly may not be called multiple times in the player").empty());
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
    EXPECT_EQ(GetWrapperCachedPtr(before), nullptr);
    RunScriptFrame();
    std::vector<std::string> lines = log.ScriptLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Rebound:Update"), lines.end());
}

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
    EXPECT_FALSE(GetScriptRuntimeStages().initializeFromMain(KRELO_MONO_TEST_DATA, KRELO_MONO_TEST_DATA, 0, arguments));
    EXPECT_EQ(GetMonoCreatedDomain(), mono_get_root_domain());
    ASSERT_NE(MonoManager::GetRegisteredInternalCalls(), nullptr);
    EXPECT_EQ(MonoManager::GetRegisteredInternalCalls()->size(), 12u);
}
} // namespace
