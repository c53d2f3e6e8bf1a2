// The list of natives owned by managed wrappers, guarded for the finalizer thread.

#include "Runtime/Mono/WrapperOwnedNatives.h"

#include "Runtime/Utilities/Mutex.h"

#include <map>

namespace
{
struct OwnedList
{
    Mutex mutex;
    std::map<void*, WrapperOwnedNatives::Deleter*> natives;
};

// Never destroyed: what it lists stays reachable until exit.
OwnedList& Owned()
{
    static OwnedList* const list = new OwnedList;
    return *list;
}
} // namespace

void WrapperOwnedNatives::Own(void* native, Deleter* release)
{
    Mutex::AutoLock lock(Owned().mutex);
    Owned().natives[native] = release;
}

bool WrapperOwnedNatives::Forget(void* native)
{
    Mutex::AutoLock lock(Owned().mutex);
    return Owned().natives.erase(native) != 0;
}

void WrapperOwnedNatives::DeleteAllAtShutdown()
{
    std::map<void*, Deleter*> left;
    {
        Mutex::AutoLock lock(Owned().mutex);
        left.swap(Owned().natives);
    }
    for (auto const& [native, deleter] : left)
        deleter(native);
}

size_t WrapperOwnedNatives::GetCount()
{
    Mutex::AutoLock lock(Owned().mutex);
    return Owned().natives.size();
}
