// Enumerated fields of engine classes, symbolic component names, and the meshes mesh colliders take from
// their mesh filters, in descriptions.

#include "tools/kdata/EntryChecks.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Filters/Effects/LineBuilder.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "tools/kdata/Kdata.h"

#include <map>

namespace kdata
{
namespace
{
// One accepted name with the number stored for it. Names may share a number, as "Min" and
// "Minimum" do, so a number does not always lead back to a single name.
struct EnumValue
{
    char const* name;
    int value;
};

// One row of the table below: a field of a class and the complete set of values it may hold. A
// number not listed is refused, so a value missing here makes valid descriptions fail.
struct EnumeratedField
{
    char const* className;
    char const* path[2]; // the field, and its member in a nested setting (or null)
    std::vector<EnumValue> values;
};

// The table is built at the first call and shared by name expansion, value checks and the texts of
// error messages, so a new row takes effect in all three.
std::vector<EnumeratedField> const& EnumeratedFields()
{
    // Declared before the table because the rows of the joint drives copy it while the table is
    // built.
    static std::vector<EnumValue> const kDriveModes = {{"None", 0}, {"Position", 1}, {"Velocity", 2}, {"PositionAndVelocity", 3}};
    static std::vector<EnumeratedField> const fields = {
        {"Light", {"m_Type", nullptr}, {{"Spot", 0}, {"Directional", 1}, {"Point", 2}}},
        {"Light", {"m_RenderMode", nullptr}, {{"Auto", 0}, {"Important", 1}, {"NotImportant", 2}}},
        {"Camera", {"m_ClearFlags", nullptr}, {{"Skybox", 1}, {"SolidColor", 2}, {"DepthOnly", 3}, {"DontClear", 4}}},
        {"Texture2D", {"m_TextureSettings", "m_FilterMode"}, {{"Point", 0}, {"Bilinear", 1}, {"Trilinear", 2}}},
        {"Texture2D", {"m_TextureSettings", "m_WrapMode"}, {{"Repeat", 0}, {"Clamp", 1}}},
        {"TextMesh", {"m_Alignment", nullptr}, {{"Left", 0}, {"Center", 1}, {"Right", 2}}},
        {"Rigidbody", {"m_Interpolate", nullptr}, {{"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2}}},
        {"CapsuleCollider", {"m_Direction", nullptr}, {{"X", 0}, {"Y", 1}, {"Z", 2}}},
        // The script API's names (PhysicMaterialCombine) are taken too
        {"PhysicMaterial",
         {"frictionCombine", nullptr},
         {{"Average", 0}, {"Min", 1}, {"Multiply", 2}, {"Max", 3}, {"Minimum", 1}, {"Maximum", 3}}},
        {"PhysicMaterial",
         {"bounceCombine", nullptr},
         {{"Average", 0}, {"Min", 1}, {"Multiply", 2}, {"Max", 3}, {"Minimum", 1}, {"Maximum", 3}}},
        {"ConfigurableJoint", {"m_XMotion", nullptr}, {{"Locked", 0}, {"Limited", 1}, {"Free", 2}}},
        {"ConfigurableJoint", {"m_YMotion", nullptr}, {{"Locked", 0}, {"Limited", 1}, {"Free", 2}}},
        {"ConfigurableJoint", {"m_ZMotion", nullptr}, {{"Locked", 0}, {"Limited", 1}, {"Free", 2}}},
        {"ConfigurableJoint", {"m_AngularXMotion", nullptr}, {{"Locked", 0}, {"Limited", 1}, {"Free", 2}}},
        {"ConfigurableJoint", {"m_AngularYMotion", nullptr}, {{"Locked", 0}, {"Limited", 1}, {"Free", 2}}},
        {"ConfigurableJoint", {"m_AngularZMotion", nullptr}, {{"Locked", 0}, {"Limited", 1}, {"Free", 2}}},
        {"TextMesh",
         {"m_Anchor", nullptr},
         {{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3}, {"MiddleCenter", 4},
          {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7}, {"LowerRight", 8}}},
        // The script API's names (WrapMode, SkinQuality, the joints' drive and projection modes)
        {"Animation",
         {"m_WrapMode", nullptr},
         {{"Default", 0}, {"Once", 1}, {"Clamp", 1}, {"Loop", 2}, {"PingPong", 4}, {"ClampForever", 8}}},
        {"SkinnedMeshRenderer", {"m_Quality", nullptr}, {{"Auto", 0}, {"Bone1", 1}, {"Bone2", 2}, {"Bone4", 4}}},
        {"ConfigurableJoint", {"m_RotationDriveMode", nullptr}, {{"XYAndZ", 0}, {"Slerp", 1}}},
        {"ConfigurableJoint", {"m_ProjectionMode", nullptr}, {{"None", 0}, {"PositionOnly", 1}}},
        {"ConfigurableJoint", {"m_XDrive", "mode"}, kDriveModes},
        {"ConfigurableJoint", {"m_YDrive", "mode"}, kDriveModes},
        {"ConfigurableJoint", {"m_ZDrive", "mode"}, kDriveModes},
        {"ConfigurableJoint", {"m_AngularXDrive", "mode"}, kDriveModes},
        {"ConfigurableJoint", {"m_AngularYZDrive", "mode"}, kDriveModes},
        {"ConfigurableJoint", {"m_SlerpDrive", "mode"}, kDriveModes},
        {"ParticleRenderer",
         {"m_StretchParticles", nullptr},
         {{"Billboard", 0}, {"Stretch", 1}, {"SortedBillboard", 2}, {"StretchBehind", 3}, {"HorizontalBillboard", 4},
          {"VerticalBillboard", 5}}},
    };
    return fields;
}

// The field belongs to the class or one of its bases (a cube map has a texture's settings).
bool BelongsTo(EnumeratedField const& field, std::string const& className)
{
    // An equal name needs no registry. Only the test for a base class below does, and it fails for
    // a name that is not registered.
    if (className == field.className)
        return true;
    int const classID = Object::StringToClassID(className);
    int const fieldClassID = Object::StringToClassID(field.className);
    return classID >= 0 && fieldClassID >= 0 && Object::IsDerivedFromClassID(classID, fieldClassID);
}

// Aliases are listed too, so the text for "frictionCombine" ends in "Minimum 1, Maximum 3".
std::string ValuesText(EnumeratedField const& field)
{
    std::string text;
    for (EnumValue const& value : field.values)
        text += (text.empty() ? "" : ", ") + std::string(value.name) + " " + std::to_string(value.value);
    return text;
}

// The field's value inside fields, or null when it is not given.
template<class JsonType>
JsonType* FieldOf(JsonType& fields, EnumeratedField const& field, std::string& path)
{
    // Presence is tested before each access, since operator[] would insert a null into a mutable
    // object and is undefined for a missing key of a const one. The template lets one body serve
    // the caller that rewrites the value and the one that only reads it.
    if (!fields.is_object() || !fields.contains(field.path[0]))
        return nullptr;
    path = field.path[0];
    JsonType* value = &fields[field.path[0]];
    if (field.path[1] == nullptr)
        return value;
    if (!value->is_object() || !value->contains(field.path[1]))
        return nullptr;
    // Callers put this dotted path in their messages, for example
    // "m_TextureSettings.m_FilterMode".
    path += std::string(".") + field.path[1];
    return &(*value)[field.path[1]];
}
} // namespace

// The path must match in full: "m_TextureSettings" alone gives an empty string, as only its
// members are enumerated. Rows of base classes count, and the first matching row supplies the
// text.
std::string EnumeratedValuesText(std::string const& className, std::string const& path)
{
    for (EnumeratedField const& field : EnumeratedFields())
    {
        std::string const fieldPath = field.path[1] == nullptr ? std::string(field.path[0])
                                                               : std::string(field.path[0]) + "." + field.path[1];
        if (BelongsTo(field, className) && path == fieldPath)
            return ValuesText(field);
    }
    return std::string();
}

// Works in place and touches strings only: "SolidColor" in a camera's m_ClearFlags becomes 2,
// while a number already given stays as it is, in or out of range, for CheckEnumeratedFields to
// judge. Names must match exactly, including case. On an error, fields handled earlier have
// already been replaced.
void ExpandSymbolicFields(std::string const& className, Json& fields, std::string const& where)
{
    for (EnumeratedField const& field : EnumeratedFields())
    {
        std::string path;
        Json* value = BelongsTo(field, className) ? FieldOf(fields, field, path) : nullptr;
        if (value == nullptr || !value->is_string())
            continue;
        bool found = false;
        for (EnumValue const& entry : field.values)
        {
            if (value->get<std::string>() == entry.name)
            {
                *value = entry.value;
                found = true;
                // The value is a number from here on, so another turn of the loop would throw when
                // reading it as a string.
                break;
            }
        }
        if (!found)
            throw Error(where + "." + path + ": '" + value->get<std::string>() + "' is not one of " + ValuesText(field));
    }
    // A game object's components by class name: {"first": "Transform", "second": {"id": 2}}
    if (className == "GameObject" && fields.is_object() && fields.contains("m_Component") && fields["m_Component"].is_array())
    {
        Json& components = fields["m_Component"];
        for (size_t i = 0; i < components.size(); i++)
        {
            // Entries that already give a number, or have another shape, pass through unchanged.
            if (!components[i].is_object() || !components[i].contains("first") || !components[i]["first"].is_string())
                continue;
            // A copy, because the error message needs the name and the element it came from is
            // overwritten below.
            std::string const name = components[i]["first"].get<std::string>();
            int classID = Object::StringToClassID(name);
            if (classID < 0)
                throw Error(where + ".m_Component[" + std::to_string(i) + "].first: '" + name + "' is not a registered class");
            components[i]["first"] = classID;
        }
    }
}

// Only integers are judged; a missing field or a value of another type is passed over. Gaps in an
// enumeration count as outside it: an Animation's m_WrapMode takes 0, 1, 2, 4 and 8, so 3 throws,
// and a camera's m_ClearFlags starts at 1, so 0 throws.
void CheckEnumeratedFields(std::string const& className, Json const& value, std::string const& where)
{
    for (EnumeratedField const& field : EnumeratedFields())
    {
        std::string path;
        Json const* stored = BelongsTo(field, className) ? FieldOf(value, field, path) : nullptr;
        if (stored == nullptr || !stored->is_number_integer())
            continue;
        bool found = false;
        // Compared as long long, since narrowing to int could turn 4294967297 into 1 and let it
        // pass as a listed value.
        for (EnumValue const& entry : field.values)
            found = found || stored->get<long long>() == entry.value;
        if (!found)
            throw Error(where + "." + path + ": " + stored->dump() + " is not one of " + ValuesText(field));
    }
}

namespace
{
// The tags by number and name, "0 Untagged, 1 Respawn, ...".
std::string TagsText(std::map<UInt32, std::string> const& tags)
{
    std::string text;
    // The map is ordered by key, so the tags appear by ascending number.
    for (auto const& tag : tags)
        text += (text.empty() ? "" : ", ") + std::to_string(tag.first) + " " + tag.second;
    return text;
}
} // namespace

// The class name is compared exactly here, without looking at base classes as the enumerated
// fields do. Values of an unexpected type are passed over.
void CheckFieldRanges(std::string const& className, Json const& value, std::string const& where,
                      std::map<UInt32, std::string> const& tags)
{
    if (!value.is_object())
        return;
    if (className == "GameObject")
    {
        // A missing layer reads as 0, which is in range, so entries need not give one.
        Json const layer = value.value("m_Layer", Json(0));
        if (layer.is_number_integer() && (layer.get<long long>() < 0 || layer.get<long long>() >= kNumLayers))
            throw Error(where + ".m_Layer: " + layer.dump() + " is not a layer (0 to 31; the player would keep the "
                                                              "game object in layer 0)");
        // A missing tag also reads as 0. When tags is not empty it must therefore contain 0, or
        // game objects that give no tag are refused; an empty map turns the check off.
        Json const tag = value.value("m_Tag", Json(0));
        if (!tags.empty() && tag.is_number_integer() && tags.count(tag.get<UInt32>()) == 0)
            throw Error(where + ".m_Tag: " + tag.dump() + " is not a tag the bundle's tag manager names (" + TagsText(tags) +
                        "; globals.TagManager.tags names tags 20000 on)");
    }
    // A line with exactly kMaxLinePoints points is accepted; the first one beyond it throws.
    if (className == "LineRenderer" && value.contains("m_Positions") && value["m_Positions"].is_array() &&
        value["m_Positions"].size() > size_t(kMaxLinePoints))
        throw Error(where + ".m_Positions: " + std::to_string(value["m_Positions"].size()) +
                    " points; a line has at most " + std::to_string(kMaxLinePoints) + " (the player would not draw it)");
}

namespace
{
// A numeric classID wins over a class name when an entry has both. The result is negative when the
// entry gives neither or names an unregistered class, so it matches no real class in the
// comparisons below.
int EntryClassID(Json const& entry)
{
    if (entry.contains("classID") && entry["classID"].is_number_integer())
        return entry["classID"].get<int>();
    if (entry.contains("class") && entry["class"].is_string())
        return Object::StringToClassID(entry["class"].get<std::string>());
    return -1;
}

// The id of a same-file reference ({"id": n} with no other file), else null.
Json const* SameFileID(Json const& reference)
{
    // A reference counts as same-file when "file" is absent, 0 or an empty string. The returned
    // pointer refers into the reference itself and lasts only as long as that JSON value is left
    // in place.
    if (!reference.is_object() || !reference.contains("id") || !reference["id"].is_number_integer())
        return nullptr;
    if (reference.contains("file") && reference["file"] != 0 && reference["file"] != "")
        return nullptr;
    return &reference["id"];
}
} // namespace

// Walks the list once and compares each component with those accepted before it, so every pair is
// tested once and the error names the later place first. Both maps must hold the same file IDs,
// because an ID found in classOfID is looked up in entryOfID without a test.
void CheckComponentList(std::string const& where, Json const& components, std::map<SInt32, int> const& classOfID,
                        std::map<SInt32, std::string> const& entryOfID)
{
    // The same-file components listed so far: their index in the list, file ID and class
    struct Listed
    {
        size_t index;
        SInt32 id;
        int classID;
    };
    std::vector<Listed> listed;
    for (size_t k = 0; k < components.size(); k++)
    {
        Json const* id = components[k].is_object() && components[k].contains("second") ? SameFileID(components[k]["second"]) : nullptr;
        auto const found = id != nullptr ? classOfID.find(id->get<SInt32>()) : classOfID.end();
        // References to other files and IDs that classOfID does not know are skipped, since their
        // class can't be told here.
        if (found == classOfID.end())
            continue;
        std::string const entry = entryOfID.at(found->first);
        std::string const here = where + "[" + std::to_string(k) + "]";
        for (Listed const& earlier : listed)
        {
            std::string const first = "[" + std::to_string(earlier.index) + "]";
            // Tested before the class rule, so a repeated entry is reported as such, and is
            // refused even when its class may occur several times.
            if (earlier.id == found->first)
                throw Error(here + ": " + entry + " is listed twice (first at " + first + ")");
            // Either one added after the other is refused when its class allows one per game object
            int const once = Object::IsDerivedFromClassID(earlier.classID, found->second) ? found->second
                             : Object::IsDerivedFromClassID(found->second, earlier.classID) ? earlier.classID
                                                                                           : -1;
            // When one class derives from the other, the base of the two decides: with a base
            // listed first and a class derived from it second, the rule of the base applies and
            // the message names the base. Unrelated classes give -1 and never conflict.
            if (once != -1 && !DoesComponentAllowMultipleInclusion(once))
                throw Error(here + ": " + entry + " is a second " + Object::ClassIDToString(once) +
                            " of the game object (the first: " + entryOfID.at(earlier.id) + ", at " + first +
                            "); a game object holds one " + Object::ClassIDToString(once));
        }
        // Added only after the comparisons, so a component is not compared with itself.
        listed.push_back({k, found->first, found->second});
    }
}

// Follows references from the collider to its game object, through that object's component list to
// the mesh filter, and copies the filter's m_Mesh. Each step that can't be followed leaves the
// collider as it is, without an error. idOffsets must have an element for each element of objects.
void TakeMeshFilterMeshes(Json& objects, std::vector<int> const& idOffsets)
{
    if (!objects.is_array())
        return;
    // Entries by (id offset, id): references name entries of their own description part.
    std::map<std::pair<int, SInt64>, size_t> entries;
    // The offset is part of the key because two parts may use the same id: id 5 under offset 0 and
    // id 5 under offset 1000 are different entries. If an id occurs twice under one offset, the
    // later entry is the one found.
    for (size_t i = 0; i < objects.size(); i++)
        if (objects[i].is_object() && objects[i].contains("id") && objects[i]["id"].is_number_integer())
            entries[{idOffsets[i], objects[i]["id"].get<SInt64>()}] = i;
    // The pointers returned point into objects, which must not grow or shrink while they are in
    // use; the loop below only adds a key inside an entry.
    auto find = [&](int offset, Json const& reference) -> Json const* {
        Json const* id = SameFileID(reference);
        if (id == nullptr)
            return nullptr;
        auto it = entries.find({offset, id->get<SInt64>()});
        return it != entries.end() ? &objects[it->second] : nullptr;
    };
    for (size_t i = 0; i < objects.size(); i++)
    {
        Json& collider = objects[i];
        // A collider that gives m_Mesh at all keeps it, even when the reference is null, so a
        // description can ask for a collider without a mesh.
        if (!collider.is_object() || EntryClassID(collider) != ClassID(MeshCollider) || !collider.contains("fields") ||
            !collider["fields"].is_object() || collider["fields"].contains("m_Mesh") ||
            !collider["fields"].contains("m_GameObject"))
            continue;
        Json const* gameObject = find(idOffsets[i], collider["fields"]["m_GameObject"]);
        if (gameObject == nullptr || !gameObject->contains("fields") || !(*gameObject)["fields"].is_object() ||
            !(*gameObject)["fields"].contains("m_Component") || !(*gameObject)["fields"]["m_Component"].is_array())
            continue;
        for (Json const& pair : (*gameObject)["fields"]["m_Component"])
        {
            Json const* component = pair.is_object() && pair.contains("second") ? find(idOffsets[i], pair["second"]) : nullptr;
            if (component == nullptr || EntryClassID(*component) != ClassID(MeshFilter))
                continue;
            // The reference is copied unchanged. That is correct because the filter was found
            // under the collider's own offset, so the id means the same entry for both.
            if (component->contains("fields") && (*component)["fields"].is_object() &&
                (*component)["fields"].contains("m_Mesh"))
                collider["fields"]["m_Mesh"] = (*component)["fields"]["m_Mesh"];
            // The first mesh filter in the list decides, even when it gives no m_Mesh; the
            // collider then stays without one.
            break;
        }
    }
}
} // namespace kdata
