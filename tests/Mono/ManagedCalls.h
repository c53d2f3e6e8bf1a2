#pragma once

// Calls into managed static methods from tests: by class and method name, with arguments as
// addresses, and the result unboxed or read as text. Arguments are passed by value: a method with ref
// or out parameters is reached through a probe of the test scripts that makes the call itself.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// A class of the test assembly (global namespace) or, failing that, of the engine namespace.
inline MonoClass* TestOrEngineClass(char const* name)
{
    if (MonoClass* test = GetMonoManager()->GetMonoClass(name, ""))
        return test;
    return GetMonoManager()->GetBuiltinMonoClass(name);
}

// Runs the method; the exception it throws goes to exception (null when none), or fails the test when
// exception is null.
inline MonoObject* RunManaged(char const* className, char const* method, std::vector<void*> arguments,
                              MonoObject** exception = nullptr)
{
    MonoClass* klass = TestOrEngineClass(className);
    MonoMethod* found = klass != nullptr ? mono_class_get_method_from_name(klass, method, int(arguments.size())) : nullptr;
    EXPECT_NE(found, nullptr) << className << "." << method;
    if (found == nullptr)
        return nullptr;
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(found, nullptr, arguments.data(), &thrown);
    if (exception != nullptr)
        *exception = thrown;
    else
        EXPECT_EQ(thrown, nullptr) << className << "." << method << " threw "
                                   << (thrown != nullptr ? mono_class_get_name(mono_object_get_class(thrown)) : "");
    return thrown == nullptr ? result : nullptr;
}

// The name of the exception's class, or "none".
inline std::string ThrownBy(char const* className, char const* method, std::vector<void*> arguments)
{
    MonoObject* exception = nullptr;
    RunManaged(className, method, arguments, &exception);
    return exception != nullptr ? mono_class_get_name(mono_object_get_class(exception)) : "none";
}

template <class T> T As(MonoObject* boxed)
{
    T value;
    std::memset(static_cast<void*>(&value), 0, sizeof(T));
    if (boxed != nullptr)
        std::memcpy(static_cast<void*>(&value), mono_object_unbox(boxed), sizeof(T));
    return value;
}

inline std::string Text(MonoObject* result)
{
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : "<null>";
}

