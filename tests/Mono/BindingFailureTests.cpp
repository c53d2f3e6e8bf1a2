// A logged exception that the runtime raises for an assembly it cannot bind (a bad image, a type that
// does not load, invalid code, an inaccessible member), itself or inside a type initializer's failure,
// records the assembly whose method raised it as a failed data file (the player then ends with status
// 1, naming it); a script's own exception does not.

#include "tests/Mono/MonoTestSupport.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/DataFileFailure.h"

namespace
{
TEST_F(ScriptHostTest, ABindingFailureRecordsTheAssemblyThatRaisedIt)
{
    struct Case
    {
        char const* method;
        bool failure;
    };
    Case const cases[] = {{"TypeLoad", true}, {"InsideATypeInitializer", true}, {"Argument", false}};
    for (Case const& c : cases)
    {
        ClearDataFileFailure();
        MonoClass* klass = GetMonoManager()->GetMonoClass("BindingFailureProbes", "");
        ASSERT_NE(nullptr, klass);
        MonoMethod* method = mono_class_get_method_from_name(klass, c.method, 0);
        ASSERT_NE(nullptr, method) << c.method;
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, nullptr, &exception);
        ASSERT_NE(nullptr, exception) << c.method;
        ScriptLog log;
        LogException(reinterpret_cast<MonoException*>(exception));
        EXPECT_EQ(c.failure, HasDataFileFailure()) << c.method;
        if (c.failure) {
            EXPECT_NE(std::string::npos, GetDataFileFailure().find("TestScripts.dll")) << c.method << ": " << GetDataFileFailure();
        }
    }
    ClearDataFileFailure();
}
} // namespace
