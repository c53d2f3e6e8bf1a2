/*
 * Pushes one fuzz input through stream decoding, member registration, reference lookup, full
 * loading and teardown. Each stage needs the one before it, so an input that yields no complete
 * stream, or whose members are refused, returns false early. References are followed before the
 * full load, so they meet members that have not been read completely yet.
 */
#include "tests/kdata/WebBundleFuzzEntry.h"

#include "Runtime/Export/KreloWebStream.h"
#include "Runtime/Export/WebStreamBundle.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tests/Export/WebStreamFuzzEntry.h"
#include "tests/Serialize/DataFileFuzzEntry.h"

#include <set>

namespace
{
void Resolve(PPtr<Object> const& reference)
{
    // Converting the PPtr to a pointer does the lookup; the result itself is unused.
    volatile Object* object = reference;
    (void)object;
}
} // namespace

bool FuzzWebStreamBundle(uint8_t const* data, size_t size)
{
    StartFuzzedEngineOnce();
    KreloWebStream* stream = FeedFuzzWebStream(data, size);
    if (stream == nullptr)
        return false;
    // Taken before Release, so the stream still has an owner once this function's own reference is
    // gone.
    std::shared_ptr<void const> keepAlive = RetainWebStream(*stream);
    stream->Release();
    if (!stream->IsComplete() || stream->GetCompressedFile() == nullptr)
        return false;

    PathNamePersistentManager manager(0, 2);
    WebStreamMembers loaded =
        RegisterWebStreamMembers(manager, stream->GetCompressedFile()->GetFiles(), {"mainData", "level0"}, keepAlive);
    keepAlive.reset();
    if (!loaded.refusal.empty())
        return false;

    // What the bundle lists, then everything else its members hold
    if (loaded.bundle != nullptr)
    {
        Resolve(loaded.bundle->m_MainAsset.asset);
        for (PPtr<Object> const& preload : loaded.bundle->m_PreloadTable)
            Resolve(preload);
        for (AssetBundle::Container::value_type const& entry : loaded.bundle->m_Container)
            Resolve(entry.second.asset);
    }
    std::set<SInt32> objects;
    for (std::string const& path : loaded.paths)
    {
        manager.LoadFileCompletely(path, nullptr, -1);
        manager.GetLoadedObjectIDsAtPath(path, &objects);
    }

    // The bundle unloads the members; destroying one object may destroy others
    bool const madeBundle = loaded.bundle != nullptr;
    // Noted now because the pointer may not be used after the delete.
    if (madeBundle)
    {
        objects.erase(loaded.bundle->GetInstanceID());
        loaded.bundle->SetStream(nullptr, loaded.paths);
        delete loaded.bundle;
    }
    else
        for (std::string const& path : loaded.paths)
            manager.UnloadStream(path);
    // IDs are looked up one by one, so no pointer is kept to an object that an earlier delete took
    // along.
    for (SInt32 id : objects)
        delete Object::IDToPointer(id);
    return madeBundle;
}
