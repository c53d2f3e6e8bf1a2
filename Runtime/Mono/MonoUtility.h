#pragma once

// The conversions every crossing between engine code and managed code goes through: wrappers of engine
// objects, strings and arrays, the managed exceptions bindings raise, the logging of script exceptions
// with their file and line, and checked calls of managed methods.

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

#include <string>
#include <vector>

class Object;

// Wrappers.
MonoObject* ObjectToMonoObjectImpl(Object* object);
MonoObject* ObjectToMonoObjectImpl2(Object* object, void* unused);
// Stores the native pointer and instance ID in the wrapper and makes it the object's cached wrapper.
void SetWrappedPtr(MonoObject* managed, Object* object);
// The instance ID and native pointer stored in a wrapper (0 and null for a null wrapper).
SInt32 GetWrapperInstanceID(MonoObject* managed);
Object* GetWrapperCachedPtr(MonoObject* managed);
// Clears both fields.
void ClearWrapper(MonoObject* managed);
// The engine class of a managed class or its nearest engine-namespace ancestor; -1 when none.
int GetClassIDFromMonoClass(MonoClass* klass);
// The class of a System.Type object; null for null.
MonoClass* GetClassFromReflectionType(MonoReflectionType* type);
// Runs the parameterless constructor the object's own class declares, catching its exception.
void RuntimeObjectInitException(MonoObject* object, MonoObject** exception);
// A boxed Boolean's value: false for null and for an object of any other class.
bool MonoObjectToBool(MonoObject* object);
// Reads the runtime's layout of the wrapper's two fields (after the engine assembly loads).
bool SetupManagedWrapperLayout(MonoClass* objectClass);
// Grows the runtime's table of weak handles to hold count at once, so that the weak references made in
// play (a coroutine's handle) do not grow it.
void ReserveWeakHandles(int count);

// Strings. Text the runtime rejects gives an empty managed string; a short ASCII text makes no heap
// allocation besides the managed string.
MonoString* MonoStringNew(char const* text);
MonoString* MonoStringNew(std::string const& text);
MonoString* MonoStringNewLength(char const* text, int length);
// Null gives "". At most 256 units, all below 128, are narrowed directly; any other string is converted
// to UTF-8 by the runtime.
std::string MonoStringToCpp(MonoString* string);
// The same into result, which keeps its storage.
void MonoStringToCpp(MonoString* string, std::string& result);
// Narrows count units into destination (which must hold count bytes); false at the first unit >= 128.
bool FastTestAndConvertUtf16ToAscii(char* destination, mono_unichar2 const* source, int count);

// Arrays of value types: count elements copied from source (an empty array for a null source).
MonoArray* CreateStructArray(void const* source, int count, MonoClass* klass);
MonoArray* CreateStructArrayStride(void const* source, int count, MonoClass* klass, int stride);
int mono_array_length_safe(MonoArray* array);

// Managed exceptions raised by bindings. Each throws PendingScriptException, which the binding
// boundary (InvokeBinding) turns into the runtime's pending exception after the binding's C++ locals
// are destroyed; the managed caller then unwinds. Only valid inside a binding.
struct PendingScriptException
{
    enum Kind
    {
        kNullReference,
        kIndexOutOfRange,
        kOverflow,
        kEngine
    };
    Kind kind;
    std::string message;
    // Creates the managed exception and makes it the thread's pending exception.
    void SetPending() const;
};
[[noreturn]] void RaiseNullException(MonoObject* object);
[[noreturn]] void RaiseNullException(char const* message);
[[noreturn]] void RaiseOutOfRangeException(char const* message);
[[noreturn]] void RaiseOverflowException(char const* message);
[[noreturn]] void RaiseMonoException(char const* message);
// The managed exception for a pending one; null when the class is missing.
MonoException* CreateManagedException(PendingScriptException const& pending);

// Runs a binding's body; a raised exception becomes pending and the neutral result is returned.
template <class Result, class Body> Result InvokeBinding(Body&& body)
{
    try
    {
        return body();
    }
    catch (PendingScriptException const& pending)
    {
        pending.SetPending();
        return Result();
    }
}

// Logging of script exceptions (mode 0x124, the first script frame's file and line).
void LogException(MonoException* exception, Object const* context = nullptr, std::string const& prefix = std::string());
bool ExceptionToLineAndPath(std::string const& text, int& line, std::string& path);
bool ExtractLineAndPath(std::string const& text, std::string::size_type& position, int& line, std::string& path);
bool IsScriptAssetPath(std::string const& path);
// The places of the game's scripts in the log are their paths below the common folder of the game
// assemblies' script files (the folder they were compiled from), which the manager sets when it loads
// them; ScriptSourcePath gives a path below it relative to it, any other as it is.
void SetScriptSourceFolder(std::string const& folder);
std::string ScriptSourcePath(std::string const& path);
// The deepest folder that holds every absolute file path of files ("" when they share none).
std::string CommonSourceFolder(std::vector<std::string> const& files);
// The source file (as the debug file gives it) and first line of a method; false without debug information.
bool MethodSourcePosition(MonoMethod* method, std::string& file, int& line);
// Script mistakes of the run so far: exceptions that reached the engine, errors scripts logged and
// scripts the engine could not use (a strict run fails on any).
void NoteScriptError();
int GetScriptErrorCount();
// The source file and line of the innermost managed frame outside the engine's and the runtime's own
// assemblies (the script that called into the engine), from the debug files; false when the stack has
// no such frame with a known position. The position of a call site is looked up once and kept: the
// file's text stays valid for the run.
bool ScriptCallerPosition(char const*& file, int& line);

// Checked calls by the engine; exceptions are logged and give null.
MonoObject* CallMethodChecked(MonoClass* klass, MonoObject* instance, MonoMethod* method, MonoObject* argument,
                              Object const* context);
MonoObject* CallMethodChecked(MonoObject* instance, char const* methodName, MonoObject* argument, Object const* context);
MonoObject* CallStaticMonoMethod(MonoMethod* method, void** arguments);
MonoObject* CallStaticMonoMethod(char const* className, char const* methodName, void** arguments);

// Method search up the class chain.
MonoMethod* FindMethod(MonoClass* klass, char const* name, bool isStatic);
MonoMethod* FindVoidMethod(MonoClass* klass, char const* name);
MonoMethod* FindGetMethodSubstringEndsWith(MonoClass* klass, char const* suffix);
// The entry point through which a coroutine's step is called when its MoveNext has the usual form (a
// reference type's bool MoveNext() with no parameters); null for any other.
void* GetMoveNextThunk(MonoMethod* moveNext);
// The same for a coroutine's Current accessor (a reference type's, returning an object); null for any other.
void* GetCurrentThunk(MonoMethod* current);

// Whether the argument can be passed as is (or unboxed) for the parameter; the value to pass.
bool MatchArgumentToParameter(MonoType* parameter, MonoObject* argument, void** value);

// Copies a boxed value's unboxed bytes (the value size, never the boxed object's size); false when
// the object is null or its value does not fit the destination.
bool CopyUnboxedValue(MonoObject* boxed, void* destination, size_t destinationSize);
