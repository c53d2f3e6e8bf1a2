// A script class's code got as the class loads: what gets it, and the static constructors left to the
// scripts' first use of their classes.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Mono/ScriptCodeLoader.h"

namespace
{
MonoMethod* ProbeMethod(char const* className, char const* name, int parameters)
{
    MonoClass* klass = GetMonoManager()->GetMonoClass(className, "");
    if (klass == nullptr)
        klass = GetMonoManager()->GetMonoClass(className, "KreloEngine");
    return klass != nullptr ? mono_class_get_method_from_name(klass, name, parameters) : nullptr;
}

int CallInt(MonoBehaviour* behaviour, char const* name)
{
    MonoObject* result = CallMethodChecked(behaviour->GetInstance(), name, nullptr, behaviour);
    return result != nullptr ? *static_cast<int*>(mono_object_unbox(result)) : -1;
}

using ScriptCodeLoaderTest = ScriptHostTest;

TEST_F(ScriptCodeLoaderTest, ALoadedScriptGetsItsCodeWithoutRunningStaticConstructorsEarly)
{
    MonoBehaviour* behaviour = Behaviour("L", "CodeLoadProbe");
    ASSERT_NE(behaviour, nullptr);

    // Code is got at load only from an image beside the assembly: this data folder has none, neither for
    // the test scripts nor for the engine's assembly, so their methods wait for their first calls; and no
    // static constructor that can be seen ran
    EXPECT_FALSE(HasLoadedScriptMethodCode(ProbeMethod("Time", "get_time", 0)));
    EXPECT_FALSE(HasLoadedScriptMethodCode(ProbeMethod("CodeLoadProbe", "Plain", 1)));
    EXPECT_EQ(ProbeText(CallStaticProbe("CodeLoadProbe", "Ran", {})), "");
    struct Case
    {
        char const* klass;
        char const* method;
        int parameters;
        bool loads;
    };
    Case const cases[] = {
        {"CodeLoadProbe", "Plain", 1, true},
        {"Time", "get_time", 0, true},
        {"CodeLoadProbe", "Steps", 0, true},
        {"CodeLoadNotes", "Note", 1, true},
        // Initialisers of constants, a string, an array and a value run whenever
        {"CodeLoadConstants", "Get", 0, true},
        // An initialiser that calls out, a static constructor of its own, one that branches
        {"CodeLoadFieldStatics", "Get", 0, false},
        {"CodeLoadOwnStatics", "Twice", 1, false},
        {"CodeLoadBranches", "Get", 0, false},
        // A method of its own type parameters gets code per instantiation
        {"CodeLoadProbe", "Echo", 1, false},
    };
    for (Case const& c : cases)
    {
        MonoMethod* method = ProbeMethod(c.klass, c.method, c.parameters);
        ASSERT_NE(method, nullptr) << c.klass << "." << c.method;
        EXPECT_EQ(CanLoadScriptMethodCode(method), c.loads) << c.klass << "." << c.method;
    }

    // The scripts' own first use sets the classes up, in their order; the values are the initialisers'
    EXPECT_EQ(CallInt(behaviour, "CallsOwnStatics"), 6);
    EXPECT_EQ(CallInt(behaviour, "ReadsFieldStatics"), 7);
    EXPECT_EQ(ProbeText(CallStaticProbe("CodeLoadProbe", "Ran", {})), "own statics;field statics;");
    EXPECT_EQ(CallInt(behaviour, "ReadsConstants"), 3 + 3 + 2);
}
} // namespace
