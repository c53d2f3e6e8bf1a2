/*
 * Steps managed enumerators as coroutines and schedules a behaviour's named delayed calls. Run
 * advances an enumerator once, looks at what it yielded and either queues ContinueCoroutine for
 * later or links the coroutine to the one it waits for. Whatever will resume a coroutine holds a
 * counted reference, and CleanupCoroutine drops it; the last drop cuts the links and deletes the
 * record. Code that calls Run must hold a reference of its own, since the managed step may stop
 * the coroutine. The Invoke functions use the same delayed call manager but a different callback,
 * which keeps the two kinds of call apart.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MainThreadQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Resumption points: the frame points after Update and LateUpdate, not before the next frame.
int const kResumeNextFrame = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
int const kResumeFixedStep = DelayedCallManager::kRunFixedFrameRate;
int const kResumeEndOfFrame = DelayedCallManager::kEndOfFrame;
// Invoke and InvokeRepeating run at fixed steps and at the frame points.
int const kInvokeMode = DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate;

// The first of the live records (each links the next).
Coroutine* g_FirstLiveRecord = nullptr;
int g_LiveRecordCount = 0;

// Never destroyed: records freed during exit still go back to it.
MemoryPool& RecordPool()
{
    static MemoryPool* const pool = new MemoryPool(static_cast<int>(sizeof(Coroutine)), 64, "coroutines");
    return *pool;
}

// Null when there is no MonoManager; Run then treats whatever was yielded as a plain yield.
CommonMonoClasses const* Common()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The object must not be null. A null class matches nothing, so a common class that was not found
// just fails its test.
bool IsInstanceOf(MonoObject* object, MonoClass* klass)
{
    return klass != nullptr && mono_class_is_subclass_of(mono_object_get_class(object), klass, false);
}

// The native pointer a managed handle holds in its first field (a Coroutine's record, a WWW's request).
template <class T> T* NativeOfHandle(MonoObject* handle)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(handle), "m_Ptr");
    // A class without the field gives null, the same answer as a handle whose record is gone, and
    // Run falls back to a plain yield for both.
    if (field == nullptr)
        return nullptr;
    T* native = nullptr;
    mono_field_get_value(handle, field, &native);
    return native;
}

void ForwardInvokeDelayed(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallMethodIfAvailable(static_cast<char const*>(userData));
}

void ForwardInvokeDelayedCleanup(void* userData)
{
    std::free(userData);
}

// Both arguments are method names: the copy InvokeDelayed made and the name the caller asks about.
bool ShouldCancelInvoke(void* callUserData, void* cancelUserData)
{
    return std::strcmp(static_cast<char const*>(callUserData), static_cast<char const*>(cancelUserData)) == 0;
}
} // namespace

void* Coroutine::operator new(size_t size)
{
    void* p = RecordPool().Allocate(size);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void Coroutine::operator delete(void* p)
{
    RecordPool().Deallocate(p);
}

Coroutine::Coroutine()
{
    m_NextLive = g_FirstLiveRecord;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = this;
    g_FirstLiveRecord = this;
    ++g_LiveRecordCount;
}

Coroutine::~Coroutine()
{
    if (m_CoroutineEnumeratorGCHandle != 0)
        mono_gchandle_free(m_CoroutineEnumeratorGCHandle);
    // The managed handle, if still alive, names no record from now on
    if (m_ManagedHandleWeakRef != 0)
    {
        // The target is null once the handle has been collected. Otherwise its pointer is zeroed,
        // so that yielding the handle later finds no record instead of freed memory.
        if (MonoObject* handle = mono_gchandle_get_target(m_ManagedHandleWeakRef))
            if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(handle), "m_Ptr"))
            {
                Coroutine* none = nullptr;
                mono_field_set_value(handle, field, &none);
            }
        mono_gchandle_free(m_ManagedHandleWeakRef);
    }
    // A record without a predecessor is the head of the list, so the head moves on to the next
    // one.
    if (m_PreviousLive != nullptr)
        m_PreviousLive->m_NextLive = m_NextLive;
    else
        g_FirstLiveRecord = m_NextLive;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = m_PreviousLive;
    --g_LiveRecordCount;
}

int Coroutine::GetLiveCount()
{
    return g_LiveRecordCount;
}

void Coroutine::SetManagedHandle(MonoObject* handle, MonoClassField* pointerField)
{
    if (m_ManagedHandleWeakRef != 0)
        mono_gchandle_free(m_ManagedHandleWeakRef);
    // The reference is weak so that the record does not keep the handle alive; the destructor uses
    // it to reach a handle that still exists.
    m_ManagedHandleWeakRef = mono_gchandle_new_weakref(handle, false);
    Coroutine* self = this;
    mono_field_set_value(handle, pointerField, &self);
}

void Coroutine::Run(Coroutine* coroutine)
{
    // Step the enumerator; an exception ends this coroutine
    bool more = false;
    if (coroutine->m_MoveNextThunk != nullptr)
    {
        MonoException* thrown = nullptr;
        more = coroutine->m_MoveNextThunk(coroutine->m_CoroutineEnumerator, &thrown) != 0;
        // After an exception the result means nothing and no continuation is queued. A coroutine
        // waiting for this one is not resumed; CleanupCoroutine releases it when this record's
        // last reference goes.
        if (thrown != nullptr)
        {
            LogException(thrown, coroutine->m_Behaviour);
            return;
        }
    }
    else
    {
        MonoObject* exception = nullptr;
        MonoObject* moved = mono_runtime_invoke(coroutine->m_MoveNext, coroutine->m_CoroutineEnumerator, nullptr, &exception);
        if (exception != nullptr)
        {
            LogException(reinterpret_cast<MonoException*>(exception), coroutine->m_Behaviour);
            return;
        }
        more = MonoObjectToBool(moved);
    }

    // Finished: the one coroutine waiting for this one goes on
    if (!more)
    {
        Coroutine* waiter = coroutine->m_ContinueWhenFinished;
        if (waiter != nullptr)
        {
            // Both links are cut before the waiter runs, so it can wait for something else during
            // that step and this record's cleanup will not release it a second time. Example: A
            // waits for B and holds one reference for it. B finishes, Run(A) yields null and
            // queues a continuation (count 2), then the cleanup below drops the wait's reference
            // (count 1).
            waiter->m_WaitingFor = nullptr;
            coroutine->m_ContinueWhenFinished = nullptr;
            // A waiter that has lost its behaviour is not stepped, but its wait reference must
            // still be dropped.
            if (waiter->m_Behaviour != nullptr)
                Run(waiter);
            CleanupCoroutine(waiter);
        }
        return;
    }

    // Stopped while it ran
    MonoBehaviour* behaviour = coroutine->m_Behaviour;
    // Tested after the finish branch, so a coroutine that was stopped during its last step still
    // lets its waiter go on.
    if (behaviour == nullptr)
        return;

    // What was yielded
    MonoObject* exception = nullptr;
    MonoObject* current = nullptr;
    if (coroutine->m_CurrentThunk != nullptr)
    {
        MonoException* thrown = nullptr;
        current = coroutine->m_CurrentThunk(coroutine->m_CoroutineEnumerator, &thrown);
        exception = reinterpret_cast<MonoObject*>(thrown);
    }
    else
        current = mono_runtime_invoke(coroutine->m_Current, coroutine->m_CoroutineEnumerator, nullptr, &exception);
    if (exception != nullptr)
    {
        LogException(reinterpret_cast<MonoException*>(exception), behaviour);
        return;
    }
    CommonMonoClasses const* common = Common();
    float delay = 0.0f;
    // These defaults serve a null or unrecognised yield. A wait for seconds changes only the
    // delay: with m_Seconds at 2.5, the continuation is queued with delay 2.5 and still at the
    // next-frame points.
    int mode = kResumeNextFrame;
    if (current != nullptr && common != nullptr)
    {
        if (IsInstanceOf(current, common->waitForSeconds))
        {
            MonoClassField* seconds = mono_class_get_field_from_name(common->waitForSeconds, "m_Seconds");
            if (seconds != nullptr)
                mono_field_get_value(current, seconds, &delay);
        }
        else if (IsInstanceOf(current, common->waitForFixedUpdate))
            mode = kResumeFixedStep;
        else if (IsInstanceOf(current, common->waitForEndOfFrame))
            mode = kResumeEndOfFrame;
        else if (IsInstanceOf(current, common->coroutine))
        {
            // Wait for another coroutine; one that has already ended is treated as a plain yield
            Coroutine* other = NativeOfHandle<Coroutine>(current);
            // Waiting for itself would never end, because only its own finish could resume it, so
            // that too becomes a plain yield.
            if (other != nullptr && other->m_RefCount > 0 && other != coroutine)
            {
                // There is one waiter slot. A second waiter gets neither a link nor a reference,
                // so nothing resumes it.
                if (other->m_ContinueWhenFinished != nullptr)
                {
                    LogStringObject("Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                    "coroutine can wait for another coroutine!",
                                    behaviour);
                    return;
                }
                // The two links and the reference belong together: the finish branch above and
                // CleanupCoroutine each undo all three.
                other->m_ContinueWhenFinished = coroutine;
                coroutine->m_WaitingFor = other;
                ++coroutine->m_RefCount;
                return;
            }
        }
        else if (IsInstanceOf(current, common->www))
        {
            // Resumed on the main thread once the download is done; a disposed one is a plain yield.
            // The reference is taken first: a completion call that cannot be queued is cleaned up at once.
            if (WWW* download = NativeOfHandle<WWW>(current))
            {
                ++coroutine->m_RefCount;
                download->CallWhenDone(&ContinueCoroutine, behaviour, coroutine, &CleanupCoroutine);
                return;
            }
        }
    }

    // The continuation holds a reference until it has run or is cancelled
    ++coroutine->m_RefCount;
    CallDelayed(&ContinueCoroutine, behaviour, delay, coroutine, 0.0f, &CleanupCoroutine, mode);
}

void Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    // Pending main-thread work runs before m_Behaviour is read, so a stop made by that work is
    // seen by the test below.
    GetMainThreadQueue().RunPending();
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (object != nullptr && object == coroutine->m_Behaviour)
    {
        // Held while it runs: a download's completion call stays queued during the run, and stopping
        // the behaviour's coroutines from inside removes it, which would release the record mid-run.
        ++coroutine->m_RefCount;
        Run(coroutine);
        // Drops only the hold taken above. With one reference from the queued call, the hold makes
        // 2, a new continuation queued by Run makes 3, this brings it to 2, and the finished
        // call's own cleanup leaves 1.
        CleanupCoroutine(coroutine);
    }
    else
        ErrorString("Coroutine continue failure");
}

// Drops one reference and dismantles the record with the last. It has the callback's signature so
// that delayed calls and downloads can call it when they are done or cancelled.
void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;

    // Release the waiter, leave the one waited for, leave the behaviour
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // The links are cut before the recursive call, so the waiter's cleanup does not reach back
        // into this record. The waiter is released without being run, and if that was its last
        // reference, its own waiter follows in the same way.
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        CleanupCoroutine(waiter);
    }
    if (coroutine->m_WaitingFor != nullptr)
    {
        // Otherwise the other coroutine would try to resume a deleted record when it finishes.
        coroutine->m_WaitingFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    if (coroutine->m_Behaviour != nullptr)
        coroutine->m_Behaviour->RemoveCoroutine(coroutine);
    coroutine->m_Behaviour = nullptr;
    delete coroutine;
}

bool Coroutine::CompareCoroutineMethodName(void* callUserData, void* cancelUserData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(callUserData);
    // A coroutine without a recorded method matches no name.
    if (coroutine->m_CoroutineMethod == nullptr)
        return false;
    return std::strcmp(mono_method_get_name(coroutine->m_CoroutineMethod), static_cast<char const*>(cancelUserData)) == 0;
}

bool Coroutine::CompareDownloadWaitMethodName(void* callUserData, void* cancelUserData)
{
    WWWDelayCall* wait = static_cast<WWWDelayCall*>(callUserData);
    // The callback is compared first, because userData is known to be a Coroutine only when the
    // call was queued with ContinueCoroutine.
    return wait->callback == &ContinueCoroutine && CompareCoroutineMethodName(wait->userData, cancelUserData);
}

bool InvokeDelayed(MonoBehaviour& behaviour, char const* name, float time, float repeatRate)
{
    // Accepts 0 or a rate above 0.00001. Negative and tiny rates are refused, and so is NaN, since
    // it fails both comparisons; nothing is queued then.
    if (!(repeatRate == 0.0f || repeatRate > 0.00001f))
        return false;
    // The call may run long after the caller's string is gone, so it owns a copy, which
    // ForwardInvokeDelayedCleanup frees.
    char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    std::strcpy(copy, name);
    CallDelayed(&ForwardInvokeDelayed, &behaviour, time, copy, repeatRate, &ForwardInvokeDelayedCleanup, kInvokeMode);
    return true;
}

void CancelInvoke(MonoBehaviour& behaviour)
{
    // No comparison function is passed, so names play no part. Coroutine continuations are queued
    // under another callback and are left alone.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(&behaviour, &ForwardInvokeDelayed, nullptr, nullptr);
}

void CancelInvoke(MonoBehaviour& behaviour, char const* name)
{
    // The cast only fits the name to the parameter's type; ShouldCancelInvoke just reads it.
    if (DelayedCallManager* manager = GetDelayedCallManager())
        manager->CancelCallDelayed(&behaviour, &ForwardInvokeDelayed, &ShouldCancelInvoke, const_cast<char*>(name));
}

bool IsInvoking(MonoBehaviour& behaviour)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    // Asks only about ForwardInvokeDelayed calls, so a waiting coroutine does not count as
    // invoking. Without a manager the answer is false.
    return manager != nullptr && manager->HasDelayedCall(&behaviour, &ForwardInvokeDelayed, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, char const* name)
{
    DelayedCallManager* manager = GetDelayedCallManager();
    return manager != nullptr &&
           manager->HasDelayedCall(&behaviour, &ForwardInvokeDelayed, &ShouldCancelInvoke, const_cast<char*>(name));
}
