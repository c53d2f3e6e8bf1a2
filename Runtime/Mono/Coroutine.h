#pragma once

// The native record of one running coroutine: the managed enumerator a script method returned (kept
// alive by a pinned handle), its MoveNext and Current accessors and the owning behaviour. Stepping asks
// the enumerator for its next yield instruction and schedules the resumption as a delayed call whose
// mode places it at a fixed point of the player loop. Records are reference counted: the creator, a
// pending continuation and a waiting coroutine each hold one. A managed Coroutine handle names its record
// without owning it: the record keeps a weak handle to it and clears its pointer when it goes, so an
// ended coroutine's handle names none and handles need no finaliser. Records come from a pool of their own; the
// live ones form a list through them, and so do each behaviour's, so starting a coroutine allocates
// nothing once the pool has grown.

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Utilities/Types.h"

#include <string>

class MonoBehaviour;
class Object;

struct Coroutine
{
    MonoObject* m_CoroutineEnumerator = nullptr;
    UInt32 m_CoroutineEnumeratorGCHandle = 0;
    MonoMethod* m_CoroutineMethod = nullptr;
    MonoMethod* m_MoveNext = nullptr;
    // MoveNext's unmanaged entry point, when it has one: its result comes back unboxed. Called as
    // moveNext(enumerator, &exception).
    typedef MonoBoolean (*MoveNextThunk)(MonoObject* enumerator, MonoException** exception);
    MoveNextThunk m_MoveNextThunk = nullptr;
    MonoMethod* m_Current = nullptr;
    // Current's unmanaged entry point, when it has one. Called as current(enumerator, &exception).
    typedef MonoObject* (*CurrentThunk)(MonoObject* enumerator, MonoException** exception);
    CurrentThunk m_CurrentThunk = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    SInt32 m_RefCount = 0;
    // The weak handle of the managed Coroutine naming this record, if one was made.
    UInt32 m_ManagedHandleWeakRef = 0;
    Coroutine* m_WaitingFor = nullptr;
    Coroutine* m_ContinueWhenFinished = nullptr;

    // Steps the enumerator once and schedules what its yield asks for.
    static void Run(Coroutine* coroutine);
    // The delayed call of a continuation: runs the record when the object is still its behaviour.
    static void ContinueCoroutine(Object* object, void* userData);
    // Drops one reference; at zero the record leaves its behaviour and is freed.
    static void CleanupCoroutine(void* userData);
    // Makes the managed handle that names the record (clearing it when the record goes).
    void SetManagedHandle(MonoObject* handle, MonoClassField* pointerField);
    static bool CompareCoroutineMethodName(void* callUserData, void* cancelUserData);
    // The same test for a coroutine's wait on a download (a WWWDelayCall record).
    static bool CompareDownloadWaitMethodName(void* callUserData, void* cancelUserData);

    // Records alive (for tests and leak checks).
    static int GetLiveCount();

    Coroutine();
    ~Coroutine();
    Coroutine(Coroutine const&) = delete;
    Coroutine& operator=(Coroutine const&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* p);

    // The behaviour's list of its coroutines (MonoBehaviour keeps its ends): linked through the records,
    // so starting one allocates nothing. m_ActiveIn is the behaviour whose list holds the record.
    MonoBehaviour* m_ActiveIn = nullptr;
    Coroutine* m_PreviousActive = nullptr;
    Coroutine* m_NextActive = nullptr;

private:
    // The list of live records.
    Coroutine* m_PreviousLive = nullptr;
    Coroutine* m_NextLive = nullptr;
};

// The Invoke family of the script API: delayed calls of a parameterless script method by name.
// The repeat rate must be 0 or above 0.00001; InvokeDelayed returns false (and schedules nothing) otherwise.
bool InvokeDelayed(MonoBehaviour& behaviour, char const* name, float time, float repeatRate);
void CancelInvoke(MonoBehaviour& behaviour);
void CancelInvoke(MonoBehaviour& behaviour, char const* name);
bool IsInvoking(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, char const* name);
