// Script classes compiled ahead of their first calls on the compiler's thread: what is compiled, and the
// static constructors left to run on the main thread at the scripts' first use of their classes.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Mono/ScriptPrecompiler.h"

namespace
{
MonoMethod* ProbeMethod(char const* className, char const* name, int parameters)
{
    MonoClass* klass = GetMonoManager()->GetMonoClass(className, "");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
}

using ScriptPrecompilerTest = ScriptHostTest;

TEST_F(ScriptPrecompilerTest, ALoadedScriptIsCompiledWithoutRunningStaticConstructorsEarly)
{
    ScriptPrecompiler::Enable();
    long const before = ScriptPrecompiler::GetCompiledCount();
    MonoBehaviour* behaviour = Behaviour("P", "PrecompileProbe");
    ASSERT_NE(behaviour, nullptr);
    ScriptPrecompiler::WaitUntilIdle();

    // Its methods compiled on the compiler's thread, and no static constructor of the scripts ran there
    EXPECT_GT(ScriptPrecompiler::GetCompiledCount(), before);
    EXPECT_EQ(ProbeText(CallStaticProbe("PrecompileProbe", "Ran", {})), "");
    struct Case
    {
        char const* klass;
        char const* method;
        int parameters;
        bool precompiled;
        bool setsUpAClass;
    };
    Case const cases[] = {
        {"PrecompileProbe", "Plain", 1, true, false},
        {"PrecompileProbe", "Steps", 0, true, false},
        // Reads a field whose class is not set up yet, or calls into a class with its own constructor
        {"PrecompileProbe", "ReadsFieldStatics", 0, false, true},
        {"PrecompileProbe", "CallsOwnStatics", 0, false, true},
        {"PrecompileOwnStatics", "Twice", 1, false, true},
        // A static constructor, or a method of its own type parameters, is never compiled ahead
        {"PrecompileOwnStatics", ".cctor", 0, false, false},
        {"PrecompileProbe", "Echo", 1, false, false},
    };
    for (Case const& c : cases)
    {
        MonoMethod* method = ProbeMethod(c.klass, c.method, c.parameters);
        ASSERT_NE(method, nullptr) << c.klass << "." << c.method;
        EXPECT_EQ(ScriptPrecompiler::CanPrecompile(method), c.precompiled) << c.klass << "." << c.method;
        EXPECT_EQ(ScriptPrecompiler::MayRunStaticConstructor(method), c.setsUpAClass) << c.klass << "." << c.method;
    }

    // The scripts' own first use sets the classes up, on the main thread and in their order; then nothing
    // holds those methods back
    EXPECT_NE(CallMethodChecked(behaviour->GetInstance(), "CallsOwnStatics", nullptr, behaviour), nullptr);
    EXPECT_NE(CallMethodChecked(behaviour->GetInstance(), "ReadsFieldStatics", nullptr, behaviour), nullptr);
    EXPECT_EQ(ProbeText(CallStaticProbe("PrecompileProbe", "Ran", {})), "own statics;field statics;");
    EXPECT_TRUE(ScriptPrecompiler::CanPrecompile(ProbeMethod("PrecompileProbe", "ReadsFieldStatics", 0)));
    EXPECT_TRUE(ScriptPrecompiler::CanPrecompile(ProbeMethod("PrecompileProbe", "CallsOwnStatics", 0)));
}
} // namespace
