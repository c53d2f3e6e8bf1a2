#pragma once

// Stored forms for tests of old data: an object's current tree, its form relabelled as an older version
// (fields renamed or changed through the tree and values kdata edits), and the tolerant read of such bytes.

#include "Runtime/Utilities/Types.h"
#include "tools/kdata/TypeTreeCodec.h"

#include <functional>
#include <vector>

class Object;
class TypeTree;
// Reads the object from bytes laid out by the stored tree, as a data file's tolerant reader does.
void ReadThroughStoredTree(Object& object, const TypeTree& stored, std::vector<UInt8>& bytes, bool swap);
// The object's current stored tree.
TypeTree StoredTreeOf(Object& object);
// The object's current stored form relabelled as an older version: the tree (version set, then edited
// with the values) into stored, and the values laid out by it.
std::vector<UInt8> StoredFormAsVersion(Object& object, int version, TypeTree& stored,
                                       std::function<void(kdata::Json& tree, kdata::Json& value)> const& edit = nullptr);

