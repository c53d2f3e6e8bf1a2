#pragma once

// Object data as JSON, both ways, driven by a type tree: the same walk the streamed reader makes.
//
// Values: basic fields are JSON numbers (booleans for "bool"; floats that are not finite are the
// strings "nan", "inf", "-inf"); strings are JSON strings ({"hex": "..."} when the bytes are not UTF-8);
// arrays of one-byte integers (vector<UInt8>, "TypelessData") are hex strings, other arrays JSON
// arrays; containers (a node whose one child is the "Array" node) are the array itself; references
// ("PPtr<...>" with m_FileID and m_PathID) are {"file": external index, "id": file ID}; every other
// compound is an object of its fields by name, in tree order.

#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kdata
{
typedef nlohmann::ordered_json Json;

// Every failure of the tool: the message names where it happened.
class Error : public std::runtime_error
{
public:
    explicit Error(std::string const& message) : std::runtime_error(message) {}
};

Json TypeTreeToJson(TypeTree const& tree);
// Throws on a malformed tree (missing names or size, nesting deeper than the readers accept).
void JsonToTypeTree(Json const& json, TypeTree& out);

// Decodes the bytes [data, data + size) laid out by tree. origin is the position of data in its file
// (padding is aligned to it, as the engine's cursor does). Sets consumed to the bytes walked. Throws
// when the layout runs past the end or a count cannot fit.
Json DecodeValue(TypeTree const& tree, UInt8 const* data, size_t size, long long origin, bool swap, size_t* consumed);

// Maps a reference as a description writes it ({"file": ..., "id": ...} or a symbolic name) to its
// stored form {"file": external index, "id": file ID}; type is the reference's stored type ("PPtr<Transform>").
typedef std::function<Json(Json const& reference, std::string const& type, std::string const& where)> ReferenceResolver;

// Appends the encoding of value (which holds every field the tree names) to out; out.size() is the
// data's position for alignment. Throws with where in the message when the value does not fit.
void EncodeValue(TypeTree const& tree, Json const& value, bool swap, ReferenceResolver const& resolve,
                 std::vector<UInt8>& out, std::string const& where);

// The value of tree with every number 0, every string and array empty and every reference none; a
// curve's wrap codes are a new curve's (SetNewCurveWrapCodes).
Json DefaultValue(TypeTree const& tree);

// Lays overlay over base: objects field by field (a name the tree lacks throws), array elements over
// the element's default, everything else replaced. Vectors, quaternions, rectangles and colours are
// given whole, as an object of every component or an array in component order ([r, g, b] gives alpha 1).
void OverlayValue(TypeTree const& tree, Json& base, Json const& overlay, std::string const& where);

// A curve ("AnimationCurve" node) described by "keys", "preWrapMode" and "postWrapMode" rather than by
// its stored fields; its stored value laid over base (CurveDescription.cpp).
bool IsCurveDescription(TypeTree const& tree, Json const& overlay);
Json CurveDescriptionToStored(TypeTree const& tree, Json const& base, Json const& description, std::string const& where);
// Sets the stored wrap codes ("m_PreInfinity", "m_PostInfinity") of a curve's value to a new curve's.
void SetNewCurveWrapCodes(Json& curve);

std::string ToHex(UInt8 const* data, size_t size);
// Throws on an odd length or a character that is not a hex digit.
std::vector<UInt8> FromHex(std::string const& hex, std::string const& where);
} // namespace kdata
