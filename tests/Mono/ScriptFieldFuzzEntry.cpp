// Behaviour records of the field scripts, damaged as the input says, through the three script-field
// readers.

#include "tests/Mono/ScriptFieldFuzzEntry.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryReadConverters.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/MemoryCacherRead.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// One script class under test with its prototype. InitScriptFieldFuzzing fills the last three
// members once, and each fuzz call damages a copy of bytes, so one input cannot affect the next.
struct ScriptRecord
{
    ScriptRecord(char const* name, char const* fillMethod) : className(name), fill(fillMethod) {}

    char const* className;
    // A method filling the fields with values (one reference argument), or null
    char const* fill;
    SInt32 scriptID = 0;
    TypeTree tree;
    std::vector<UInt8> bytes;
};

// The order is part of the input format: the selector byte modulo 3 indexes this table, so
// reordering it changes what stored inputs test.
ScriptRecord gRecords[] = {{"FieldProbe", "SetValues"}, {"SlotsProbe", "Fill"}, {"SwapProbe", nullptr}};
bool gReady = false;
SInt32 gHolderID = 0;

// The offset of m_Script's instance ID: game object (8), enabled and padding (4), then the reference.
size_t const kScriptIDOffset = 12;

// The new behaviour has no script yet, and the caller must end it with DestroyObject.
MonoBehaviour* NewBehaviour()
{
    return static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour)));
}

void FillValues(MonoBehaviour& behaviour, char const* method, Transform* target)
{
    MonoClass* klass = behaviour.GetClass();
    // SetValues takes a second reference, passed as null below; other fill methods take only the
    // target. The parameter count must match or the lookup finds nothing and the fields keep their
    // constructor values.
    int const parameters = std::strcmp(method, "SetValues") == 0 ? 2 : 1;
    MonoMethod* fill = klass != nullptr ? mono_class_get_method_from_name(klass, method, parameters) : nullptr;
    if (fill == nullptr)
        return;
    void* arguments[] = {ObjectToMonoObjectImpl(target), nullptr};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(fill, behaviour.GetInstance(), arguments, &exception);
}
} // namespace

void InitScriptFieldFuzzing(char const* assembly)
{
    if (gReady)
        return;
    InitializeStdConverters();
    // A target for the records' references; the scripts and their prototype records stay for the run
    Krelo::GameObject* holder = CreateGameObject("Holder", "Transform", nullptr);
    gHolderID = holder->GetInstanceID();
    for (ScriptRecord& record : gRecords)
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        script->SetName(record.className);
        script->Init("", record.className, assembly, false);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
        GetMonoManager()->GetScripts().insert(PPtr<MonoScript>(script));
        record.scriptID = script->GetInstanceID();
        MonoBehaviour* prototype = NewBehaviour();
        prototype->SetScript(script, nullptr);
        if (record.fill != nullptr)
            FillValues(*prototype, record.fill, holder->QueryComponent<Transform>());
        // Tree and bytes come from the same filled prototype, so the tree describes the record the
        // tolerant reader will get. Both must be taken before the prototype is destroyed.
        GenerateTypeTree(*prototype, &record.tree);
        WriteObjectToVector(*prototype, &record.bytes);
        DestroyObject(prototype);
    }
    gReady = true;
}

void CleanupScriptFieldFuzzing()
{
    DestroyObject(Object::IDToPointer(gHolderID));
    for (ScriptRecord& record : gRecords)
    {
        DestroyObject(Object::IDToPointer(record.scriptID));
        // Drops the ID, tree and bytes but keeps the names, so a later InitScriptFieldFuzzing can
        // build the records again.
        record = ScriptRecord{record.className, record.fill};
    }
    gReady = false;
}

bool FuzzScriptFieldRecord(uint8_t const* data, size_t size)
{
    if (!gReady || size == 0)
        return false;
    uint8_t const selector = data[0];
    // The choices share bits of one byte. Selector 0x10 is 16: 16 % 3 = 1 picks SlotsProbe, (16 >>
    // 2) % 3 = 1 the byte-swapped reader, and the cut flag is set.
    ScriptRecord const& record = gRecords[selector % 3];
    int const reader = (selector >> 2) % 3;
    bool const cut = (selector & 0x10) != 0;
    bool const keepScript = (selector & 0x20) != 0;

    // The damaged record: the prototype with the input laid over it
    std::vector<UInt8> bytes = record.bytes;
    size_t const overlay = size - 1;
    // Growth is filled with zeros, so the XOR below leaves the input's own bytes there unchanged.
    // A zero input byte keeps the prototype's byte.
    if (overlay > bytes.size())
        bytes.resize(overlay, 0);
    for (size_t i = 0; i < overlay; ++i)
        bytes[i] ^= data[1 + i];
    // A one-byte input has an overlay of 0, so a cut then empties the record.
    if (cut)
        bytes.resize(std::min(bytes.size(), overlay));
    // Unless asked, the record names its script, so that the script's fields are read
    if (!keepScript && bytes.size() >= kScriptIDOffset + 4)
    {
        SInt32 id = record.scriptID;
        // Only the ID is swapped to suit this reader; the rest stays in native order, so a stored
        // count of 3 is read as 0x03000000.
        if (reader == 1)
            id = static_cast<SInt32>(__builtin_bswap32(static_cast<UInt32>(id)));
        std::memcpy(&bytes[kScriptIDOffset], &id, 4);
    }
    // Gives the cache at least one byte to point at after a cut to nothing.
    if (bytes.empty())
        bytes.push_back(0);

    // No SetScript here, unlike for the prototypes: the script comes from the ID in the record.
    MonoBehaviour* behaviour = NewBehaviour();
    MemoryCacherRead cache(bytes.data(), static_cast<int>(bytes.size()));
    if (reader == 2)
    {
        SafeBinaryRead safe;
        // The tree is that of the undamaged record, whatever the input did to the bytes or their
        // length.
        safe.Init(record.tree, 0, static_cast<int>(bytes.size()), nullptr, 0);
        safe.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        behaviour->VirtualRedirectTransfer(safe);
        safe.GetCachedReader().End();
    }
    else if (reader == 1)
    {
        StreamedBinaryRead<true> swapped;
        swapped.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        behaviour->VirtualRedirectTransfer(swapped);
        swapped.GetCachedReader().End();
    }
    else
    {
        StreamedBinaryRead<false> streamed;
        streamed.GetCachedReader().InitRead(cache, 0, static_cast<int>(bytes.size()));
        behaviour->VirtualRedirectTransfer(streamed);
        streamed.GetCachedReader().End();
    }
    // What was read is written again
    std::vector<UInt8> written;
    WriteObjectToVector(*behaviour, &written);
    DestroyObject(behaviour);
    // The writer uses native order and writes only what the behaviour holds, so false is an
    // ordinary result for damaged or byte-swapped records, not a failure.
    return written == bytes;
}
