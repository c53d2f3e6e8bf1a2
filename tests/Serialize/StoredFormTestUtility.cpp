// Stored forms for tests of old data, through kdata's tree and value codec.

#include "tests/Serialize/StoredFormTestUtility.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/MemoryCacherRead.h"
#include "tools/kdata/Kdata.h"

// Reads the whole vector from position 0. The stored tree, not the object's current one, describes
// the bytes; swap tells the reader that they are in the other byte order.
void ReadThroughStoredTree(Object& object, const TypeTree& stored, std::vector<UInt8>& bytes, bool swap)
{
    MemoryCacherRead cache(bytes.data(), int(bytes.size()));
    SafeBinaryRead reader;
    reader.Init(stored, 0, int(bytes.size()), nullptr, swap ? kSwapEndianess : 0);
    reader.GetCachedReader().InitRead(cache, 0, int(bytes.size()));
    object.VirtualRedirectTransfer(reader);
    reader.GetCachedReader().End();
}

TypeTree StoredTreeOf(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, &tree);
    return tree;
}

// Writes the object, decodes the bytes into editable values, changes tree and values, and encodes
// the values again by the changed tree.
std::vector<UInt8> StoredFormAsVersion(Object& object, int version, TypeTree& stored,
                                       std::function<void(kdata::Json& tree, kdata::Json& value)> const& edit)
{
    std::vector<UInt8> bytes;
    WriteObjectToVector(object, &bytes);
    const TypeTree current = StoredTreeOf(object);
    // Decoding has to use the unedited tree, since that is the one the bytes were written by.
    kdata::Json value = kdata::DecodeValue(current, bytes.data(), bytes.size(), 0, false, nullptr);
    kdata::Json tree = kdata::TypeTreeToJson(current);
    // Set before the callback runs, so the callback sees the new version and can still replace it.
    tree["version"] = version;
    if (edit)
        edit(tree, value);
    // Fills the caller's tree first, because the encoding below follows it.
    kdata::JsonToTypeTree(tree, stored);
    std::vector<UInt8> oldBytes;
    kdata::EncodeValue(stored, value, false, nullptr, oldBytes, "older form");
    return oldBytes;
}
