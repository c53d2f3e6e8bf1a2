#include "Runtime/Mono/ScriptPrecompiler.h"

#include "Runtime/Utilities/Types.h"

#include <mono/metadata/opcodes.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/row-indexes.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace
{
// How many calls deep a script method's callees are followed outside the base library.
int const kCalleeDepth = 2;
// Callees this small (bytes of code) may be inlined by the compiler: their code is checked too.
UInt32 const kInlineCandidateSize = 64;
int const kInlineCheckDepth = 4;
// Metadata tables of the method tokens followed (generic instantiations are left to their first call).
UInt32 const kMethodDefTable = 0x06, kMemberRefTable = 0x0a, kMethodSpecTable = 0x2b;
// Signature flags: generic parameters, the variable-argument convention.
UInt8 const kGenericSignature = 0x10, kVarargSignature = 0x05;

// The thread and what it shares with the main thread (never destroyed: exit may stop it late).
struct Worker
{
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<MonoClass*> queue;
    std::thread thread;
    bool enabled = false, stopping = false, busy = false, closed = false, exitHookInstalled = false;
    long compiled = 0;
    // Bumped as each static constructor finishes: methods waiting on one are tried again.
    long constructedGeneration = 0;
    // The compiling thread's own: what it has compiled or passed over, whose calls it has followed, and
    // what waits for a class to be set up (with the depth it was reached at).
    std::unordered_set<void*> visited;
    std::unordered_set<MonoMethod*> followed;
    std::unordered_map<MonoMethod*, int> deferred;
    long deferredGeneration = 0;
    // Under their own lock (the main thread adds to them, tests ask): the classes whose static
    // constructor has run, and the methods known to run none when compiled.
    std::recursive_mutex scanMutex;
    std::unordered_set<MonoClass*> constructed;
    std::unordered_set<MonoMethod*> runsNoStaticConstructor;
};

Worker& TheWorker()
{
    static Worker* const worker = new Worker;
    return *worker;
}

bool IsCorlib(MonoClass* klass)
{
    return mono_class_get_image(klass) == mono_get_corlib();
}

// A static constructor the class has and that has not run yet (scan lock held).
bool HasPendingStaticConstructor(MonoClass* klass)
{
    return TheWorker().constructed.count(klass) == 0 && mono_class_get_method_from_name(klass, ".cctor", 0) != nullptr;
}

// Every invoke's end (the runtime runs static constructors through it): a finished static constructor.
void NoteInvokeEnd(MonoProfiler*, MonoMethod* method)
{
    char const* name = mono_method_get_name(method);
    if (name == nullptr || name[0] != '.' || name[1] != 'c' || std::strcmp(name, ".cctor") != 0)
        return;
    Worker& worker = TheWorker();
    {
        std::lock_guard<std::recursive_mutex> lock(worker.scanMutex);
        worker.constructed.insert(mono_method_get_class(method));
    }
    std::lock_guard<std::mutex> lock(worker.mutex);
    ++worker.constructedGeneration;
    worker.wake.notify_one();
}

// A generic class's methods compile per instantiation, at their first call.
bool IsGeneric(MonoClass* klass)
{
    for (MonoClass* walk = klass; walk != nullptr; walk = mono_class_get_nesting_type(walk))
        if (std::strchr(mono_class_get_name(walk), '`') != nullptr)
            return true;
    return false;
}

// A method of its own type parameters, or of a variable argument list: compiled per instantiation or
// call, at its first call. Read from the first byte of its signature.
bool IsGenericOrVarargDefinition(MonoMethod* method)
{
    UInt32 const token = mono_method_get_token(method);
    if ((token >> 24) != kMethodDefTable || (token & 0xffffff) == 0)
        return true;
    MonoImage* image = mono_class_get_image(mono_method_get_class(method));
    MonoTableInfo const* methods = mono_image_get_table_info(image, MONO_TABLE_METHOD);
    UInt32 const row = (token & 0xffffff) - 1;
    if (methods == nullptr || row >= UInt32(mono_table_info_get_rows(methods)))
        return true;
    char const* blob = mono_metadata_blob_heap(image, mono_metadata_decode_row_col(methods, int(row), MONO_METHOD_SIGNATURE));
    mono_metadata_decode_blob_size(blob, &blob);
    UInt8 const callingConvention = UInt8(*blob);
    return (callingConvention & kGenericSignature) != 0 || (callingConvention & 0x0f) == kVarargSignature;
}

// The step of a coroutine's iterator of the usual form, which coroutines call through its entry point.
bool IsCoroutineStep(MonoMethod* method)
{
    if (std::strcmp(mono_method_get_name(method), "MoveNext") != 0 || mono_class_is_valuetype(mono_method_get_class(method)))
        return false;
    MonoMethodSignature* signature = mono_method_signature(method);
    return signature != nullptr && mono_signature_get_param_count(signature) == 0 &&
           mono_type_get_type(mono_signature_get_return_type(signature)) == MONO_TYPE_BOOLEAN;
}

UInt32 ReadUInt32(mono_byte const* ip)
{
    return UInt32(ip[0]) | UInt32(ip[1]) << 8 | UInt32(ip[2]) << 16 | UInt32(ip[3]) << 24;
}

// Bytes of an instruction's operand by its kind (a switch's table excluded).
int OperandSize(int kind)
{
    switch (kind)
    {
    case MonoInlineNone:
        return 0;
    case MonoShortInlineVar:
    case MonoShortInlineBrTarget:
    case MonoShortInlineI:
        return 1;
    case MonoInlineVar:
        return 2;
    case MonoInlineR:
    case MonoInlineI8:
        return 8;
    default:
        return 4;
    }
}

// Calls visit(opcode, kind, token) for each instruction of the method's code with a token operand (a
// method, field, type or string); visit returns false to stop. False when the method has no code.
template <class Visit> bool ForEachToken(MonoMethod* method, UInt32* codeSize, Visit visit)
{
    MonoMethodHeader* header = mono_method_get_header(method);
    if (header == nullptr)
        return false;
    UInt32 size = 0, maxStack = 0;
    mono_byte const* ip = reinterpret_cast<mono_byte const*>(mono_method_header_get_code(header, &size, &maxStack));
    if (codeSize != nullptr)
        *codeSize = size;
    mono_byte const* const end = ip + size;
    while (ip != nullptr && ip < end)
    {
        // The opcode (one or two bytes: the reader stops on its last), then its operand
        int const opcode = mono_opcode_value(&ip, end);
        if (opcode < 0 || opcode >= MONO_CEE_LAST)
            break;
        ++ip;
        int const kind = mono_opcodes[opcode].argument;
        if (end - ip < OperandSize(kind))
            break;
        if (kind == MonoInlineMethod || kind == MonoInlineField || kind == MonoInlineType || kind == MonoInlineTok)
            if (!visit(opcode, kind, ReadUInt32(ip)))
                break;
        if (kind == MonoInlineSwitch)
        {
            UInt32 const targets = ReadUInt32(ip);
            if (UInt32(end - ip - 4) / 4 < targets)
                break;
            ip += 4 + 4 * size_t(targets);
        }
        else
            ip += OperandSize(kind);
    }
    mono_metadata_free_mh(header);
    return true;
}

MonoMethod* MethodOfToken(MonoImage* image, UInt32 token, bool generic)
{
    UInt32 const table = token >> 24;
    if (table == kMethodDefTable || table == kMemberRefTable || (generic && table == kMethodSpecTable))
        return mono_get_method(image, token, nullptr);
    return nullptr;
}

bool MayRunStaticConstructorLocked(MonoMethod* method, int depth)
{
    Worker& worker = TheWorker();
    if (worker.runsNoStaticConstructor.count(method) != 0)
        return false;
    MonoClass* klass = mono_method_get_class(method);
    // The base library's static constructors set up its own caches, whichever thread first needs them
    if (IsCorlib(klass))
        return false;
    if (HasPendingStaticConstructor(klass) || depth <= 0)
        return true;
    // Provisionally none, so calls back into it end the walk; only that answer is kept (it stays true
    // as classes are set up)
    worker.runsNoStaticConstructor.insert(method);
    MonoImage* image = mono_class_get_image(klass);
    bool may = false;
    ForEachToken(method, nullptr, [&](int opcode, int kind, UInt32 token) {
        if (opcode == MONO_CEE_LDSFLD || opcode == MONO_CEE_LDSFLDA || opcode == MONO_CEE_STSFLD)
        {
            MonoClass* owner = nullptr;
            may = mono_field_from_token(image, token, &owner, nullptr) == nullptr || owner == nullptr ||
                  (!IsCorlib(owner) && HasPendingStaticConstructor(owner));
        }
        else if (kind == MonoInlineMethod)
        {
            MonoMethod* callee = MethodOfToken(image, token, true);
            if (callee == nullptr)
                may = true;
            else if (!IsCorlib(mono_method_get_class(callee)))
            {
                // A small callee may be inlined, and its class set up as the compiler inlines it
                UInt32 size = 0;
                may = HasPendingStaticConstructor(mono_method_get_class(callee));
                if (!may && ForEachToken(callee, &size, [](int, int, UInt32) { return false; }) && size <= kInlineCandidateSize)
                    may = MayRunStaticConstructorLocked(callee, depth - 1);
            }
        }
        return !may;
    });
    if (may)
        worker.runsNoStaticConstructor.erase(method);
    return may;
}

// What stops a method from being compiled ahead.
enum class Refusal
{
    kNone,
    kNoCode,
    kStaticConstructor
};

Refusal RefusalOf(MonoMethod* method)
{
    MonoClass* klass = mono_method_get_class(method);
    UInt32 implementation = 0;
    UInt32 const flags = mono_method_get_flags(method, &implementation);
    if ((flags & (MONO_METHOD_ATTR_ABSTRACT | MONO_METHOD_ATTR_PINVOKE_IMPL)) != 0 ||
        (implementation & MONO_METHOD_IMPL_ATTR_RUNTIME) != 0 || IsGeneric(klass) ||
        std::strcmp(mono_method_get_name(method), ".cctor") == 0 || IsGenericOrVarargDefinition(method))
        return Refusal::kNoCode;
    std::lock_guard<std::recursive_mutex> lock(TheWorker().scanMutex);
    return MayRunStaticConstructorLocked(method, kInlineCheckDepth) ? Refusal::kStaticConstructor : Refusal::kNone;
}

bool Stopping()
{
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    return worker.stopping;
}

void PrecompileClassMethods(MonoClass* klass, int depth);

// One method and, while depth allows, what its code calls (also when the method itself must wait).
void PrecompileMethod(MonoMethod* method, int depth)
{
    Worker& worker = TheWorker();
    if (Stopping())
        return;
    if (worker.visited.count(method) == 0)
    {
        // One that would set a class up now waits for the class to be set up by the scripts' first use
        Refusal const refusal = RefusalOf(method);
        if (refusal == Refusal::kStaticConstructor)
        {
            int& waiting = worker.deferred[method];
            waiting = std::max(waiting, depth);
        }
        else
        {
            worker.visited.insert(method);
            worker.deferred.erase(method);
            if (refusal == Refusal::kNone)
            {
                if (mono_compile_method(method) != nullptr)
                {
                    std::lock_guard<std::mutex> lock(worker.mutex);
                    ++worker.compiled;
                }
                if (IsCoroutineStep(method))
                    mono_method_get_unmanaged_thunk(method);
            }
        }
    }
    // What it calls, once
    MonoClass* klass = mono_method_get_class(method);
    if (IsCorlib(klass) || !worker.followed.insert(method).second)
        return;
    // An object the code builds: its class's methods too (an iterator's steps, a closure's body)
    if (std::strcmp(mono_method_get_name(method), ".ctor") == 0)
        PrecompileClassMethods(klass, std::max(depth, 1));
    // Its callees while depth allows; the objects it builds at any depth (an iterator's method only
    // builds the iterator)
    MonoImage* image = mono_class_get_image(klass);
    ForEachToken(method, nullptr, [&](int opcode, int kind, UInt32 token) {
        if (kind == MonoInlineMethod && (depth > 0 || opcode == MONO_CEE_NEWOBJ))
            if (MonoMethod* callee = MethodOfToken(image, token, false))
                PrecompileMethod(callee, depth - 1);
        return !Stopping();
    });
}

// The class's methods and its nested classes', each followed depth calls deep.
void PrecompileClassMethods(MonoClass* klass, int depth)
{
    Worker& worker = TheWorker();
    if (IsGeneric(klass) || !worker.visited.insert(klass).second)
        return;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
        PrecompileMethod(method, depth);
    iterator = nullptr;
    while (MonoClass* nested = mono_class_get_nested_types(klass, &iterator))
        PrecompileClassMethods(nested, depth);
}

void RunWorker()
{
    Worker& worker = TheWorker();
    mono_thread_attach(mono_get_root_domain());
    for (;;)
    {
        // A queued class, else the methods that waited once a static constructor has run since
        MonoClass* klass = nullptr;
        bool const anyDeferred = !worker.deferred.empty();
        {
            std::unique_lock<std::mutex> lock(worker.mutex);
            worker.busy = false;
            if (worker.queue.empty())
                worker.idle.notify_all();
            worker.wake.wait(lock, [&] {
                return worker.stopping || !worker.queue.empty() ||
                       (anyDeferred && worker.constructedGeneration != worker.deferredGeneration);
            });
            if (worker.stopping)
                break;
            worker.busy = true;
            if (!worker.queue.empty())
            {
                klass = worker.queue.front();
                worker.queue.pop_front();
            }
            else
                worker.deferredGeneration = worker.constructedGeneration;
        }
        if (klass != nullptr)
            PrecompileClassMethods(klass, kCalleeDepth);
        else
        {
            std::unordered_map<MonoMethod*, int> waiting;
            waiting.swap(worker.deferred);
            for (auto const& entry : waiting)
                PrecompileMethod(entry.first, entry.second);
        }
    }
    mono_thread_detach(mono_thread_current());
}

void StopAtExit()
{
    ScriptPrecompiler::Stop();
}
} // namespace

void ScriptPrecompiler::Request(MonoClass* klass)
{
    if (klass == nullptr || mono_get_root_domain() == nullptr)
        return;
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    if (!worker.enabled || worker.closed)
        return;
    worker.queue.push_back(klass);
    if (!worker.thread.joinable())
    {
        worker.stopping = false;
        worker.thread = std::thread(&RunWorker);
        if (!worker.exitHookInstalled)
            worker.exitHookInstalled = std::atexit(&StopAtExit) == 0;
    }
    worker.wake.notify_one();
}

void ScriptPrecompiler::Enable()
{
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    worker.enabled = true;
}

void ScriptPrecompiler::WaitUntilIdle()
{
    Worker& worker = TheWorker();
    std::unique_lock<std::mutex> lock(worker.mutex);
    worker.idle.wait(lock, [&] { return !worker.thread.joinable() || (worker.queue.empty() && !worker.busy); });
}

void ScriptPrecompiler::Stop()
{
    Worker& worker = TheWorker();
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.stopping = true;
        worker.closed = true;
        worker.queue.clear();
        worker.wake.notify_all();
    }
    if (worker.thread.joinable())
        worker.thread.join();
    std::lock_guard<std::mutex> lock(worker.mutex);
    worker.busy = false;
    worker.idle.notify_all();
}

long ScriptPrecompiler::GetCompiledCount()
{
    Worker& worker = TheWorker();
    std::lock_guard<std::mutex> lock(worker.mutex);
    return worker.compiled;
}

void ScriptPrecompiler::WatchStaticConstructors()
{
    mono_profiler_set_method_end_invoke_callback(mono_profiler_create(nullptr), &NoteInvokeEnd);
}

bool ScriptPrecompiler::MayRunStaticConstructor(MonoMethod* method)
{
    return method != nullptr && RefusalOf(method) == Refusal::kStaticConstructor;
}

bool ScriptPrecompiler::CanPrecompile(MonoMethod* method)
{
    return method != nullptr && RefusalOf(method) == Refusal::kNone;
}
