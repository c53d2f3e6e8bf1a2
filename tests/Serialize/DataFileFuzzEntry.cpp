/*
 * Pushes one byte buffer through two readers in turn: the engine's persistent manager, then the
 * data tool's dumper. The engine starts on the first call and stays up for later ones, while each
 * input gets a manager of its own. The dump runs even when the manager rejects the bytes.
 */
#include "tests/Serialize/DataFileFuzzEntry.h"

#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "tools/kdata/Kdata.h"

#include <set>
#include <vector>

void StartFuzzedEngineOnce()
{
    static bool const done = [] {
        StartEngine(EngineStart{{&kdata::RegisterWrittenClasses}, {}});
        return true;
    }();
    (void)done;
}

void FuzzDataFile(uint8_t const* data, size_t size)
{
    StartFuzzedEngineOnce();
    {
        PathNamePersistentManager manager(0, 2);
        MemoryStreamOptions options;
        // References to other files would read whatever lies in the working directory.
        options.allowReference = [](FileIdentifier const&) { return false; };
        if (manager.LoadMemoryStream("fuzz", data, size, options))
        {
            manager.LoadFileCompletely("fuzz", nullptr, -1);
            std::set<SInt32> loaded;
            manager.GetLoadedObjectIDsAtPath("fuzz", &loaded);
            // Destroying one object may destroy others (a game object its components).
            for (SInt32 id : loaded)
                delete Object::IDToPointer(id);
        }
    }
    // Only kdata::Error counts as an expected rejection; an exception of another type leaves the
    // function and ends the run.
    try
    {
        kdata::DumpDataFile(std::vector<UInt8>(data, data + size), "fuzz");
    }
    catch (kdata::Error const&)
    {
    }
}
