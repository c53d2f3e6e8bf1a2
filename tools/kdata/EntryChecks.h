#pragma once

// Checks and symbolic names of description entries that the type trees can't carry: the enumerated
// fields of engine classes (a value outside the enumeration is an error; its names are accepted), a game
// object's components listed by class name and checked against the engine's component rules, fields whose
// range the type trees can't tell (layers, tags, a line's points), and a mesh collider's mesh taken from
// its mesh filter.

#include "tools/kdata/TypeTreeCodec.h"

#include <map>
#include <string>
#include <vector>

namespace kdata
{
// Replaces the names in fields (as a description gives them) by their values: enumerated fields of
// the class and the class names of a game object's "m_Component" entries. Throws Error on an unknown name.
void ExpandSymbolicFields(std::string const& className, Json& fields, std::string const& where);
// Throws Error when an enumerated field of the class holds a value outside its enumeration.
void CheckEnumeratedFields(std::string const& className, Json const& value, std::string const& where);
// Throws Error when a field holds a value the player would refuse or misread: a game object's layer
// outside 0 to 31, its tag a number that tags (when not empty: the tags a bundle's tag manager defines,
// by number) does not name, a line renderer with more points than a line may have.
void CheckFieldRanges(std::string const& className, Json const& value, std::string const& where,
                      std::map<UInt32, std::string> const& tags);
// The names an enumerated field (path: "m_Type", "m_TextureSettings.m_FilterMode") of the class takes with
// their values ("Spot 0, Directional 1, Point 2"); "" for a field that is not enumerated.
std::string EnumeratedValuesText(std::string const& className, std::string const& path);
// Throws Error when a game object's component list (as stored: {"first": classID, "second": reference})
// names one entry twice, or two components of a class a game object holds once (the second would be
// refused by AddComponent: one Transform, one Rigidbody ...), naming both entries. where is the list's
// place; classOfID and entryOfID give the file's entries by file ID.
void CheckComponentList(std::string const& where, Json const& components, std::map<SInt32, int> const& classOfID,
                        std::map<SInt32, std::string> const& entryOfID);
// A mesh collider entry that names no m_Mesh takes the m_Mesh of its game object's mesh filter, as a
// collider added to such a game object does; idOffsets[i] is the id offset of objects[i].
void TakeMeshFilterMeshes(Json& objects, std::vector<int> const& idOffsets);
} // namespace kdata
