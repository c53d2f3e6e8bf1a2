// Curves as descriptions write them: "keys" (each [time, value, inSlope, outSlope] with the slopes
// optional, or an object of those names; vector and rotation values as arrays of their components), "preWrapMode" and "postWrapMode" (the scripts' wrap modes:
// a number or "default", "once", "clamp", "loop", "pingpong", "clampforever"). They become the stored
// form (keys sorted by time, wrap codes as the curve stores them). A description in the stored form
// itself ("m_Curve", "m_PreInfinity", "m_PostInfinity") is laid over as any other compound.

#include "tools/kdata/TypeTreeCodec.h"

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

#include <algorithm>
#include <cmath>

namespace kdata
{
namespace
{
float KeyNumber(Json const& value, std::string const& where)
{
    if (!value.is_number())
        throw Error(where + ": expected a number");
    double const number = value.get<double>();
    if (std::isfinite(number) && std::fabs(number) > 3.4028234663852886e38)
        throw Error(where + ": " + value.dump() + " does not fit a float");
    return static_cast<float>(number);
}

// A value of the key's value node: a number for float curves; for vector and rotation curves an array
// of the components or an object of them by name.
Json DescribedValue(TypeTree const& node, Json const& value, std::string const& where)
{
    if (node.m_Children.empty())
    {
        KeyNumber(value, where);
        return value;
    }
    Json result = DefaultValue(node);
    if (value.is_array())
    {
        if (value.size() != node.m_Children.size())
            throw Error(where + ": expected " + std::to_string(node.m_Children.size()) + " components");
        size_t i = 0;
        for (TypeTree const& component : node.m_Children)
        {
            KeyNumber(value[i], where + "[" + std::to_string(i) + "]");
            result[component.m_Name] = value[i];
            i++;
        }
        return result;
    }
    OverlayValue(node, result, value, where);
    return result;
}

// One key as the stored fields of the key node; its time apart for sorting.
std::pair<float, Json> DescribedKey(TypeTree const& keyNode, Json const& key, std::string const& where)
{
    char const* const names[] = {"time", "value", "inSlope", "outSlope"};
    Json parts[4];
    if (key.is_array())
    {
        if (key.size() != 2 && key.size() != 4)
            throw Error(where + ": a key is [time, value] or [time, value, inSlope, outSlope]");
        for (size_t i = 0; i < key.size(); ++i)
            parts[i] = key[i];
    }
    else if (key.is_object())
    {
        for (Json::const_iterator it = key.begin(); it != key.end(); ++it)
        {
            auto found = std::find_if(std::begin(names), std::end(names), [&](char const* name) { return it.key() == name; });
            if (found == std::end(names))
                throw Error(where + ": a key has no field '" + it.key() + "' (fields: time, value, inSlope, outSlope)");
            parts[found - std::begin(names)] = it.value();
        }
        if (parts[0].is_null() || parts[1].is_null())
            throw Error(where + ": a key needs its time and value");
    }
    else
        throw Error(where + ": a key is an array or an object");

    Json stored = DefaultValue(keyNode);
    float const time = KeyNumber(parts[0], where + ".time");
    stored["time"] = parts[0];
    size_t index = 1;
    for (TypeTree const& child : keyNode.m_Children)
    {
        if (child.m_Name == "time")
            continue;
        if (index < 4 && !parts[index].is_null())
            stored[child.m_Name] = DescribedValue(child, parts[index], where + "." + names[index]);
        index++;
    }
    return std::make_pair(time, stored);
}

int DescribedWrapMode(Json const& mode, std::string const& where)
{
    if (mode.is_number_integer())
        return ToInternalInfinity(mode.get<int>());
    struct Name
    {
        char const* name;
        int mode;
    };
    Name const names[] = {{"default", kWrapModeDefault}, {"once", kWrapModeOnce},         {"clamp", kWrapModeOnce},
                          {"loop", kWrapModeLoop},       {"pingpong", kWrapModePingPong}, {"clampforever", kWrapModeClampForever}};
    if (mode.is_string())
        for (Name const& name : names)
            if (mode.get<std::string>() == name.name)
                return ToInternalInfinity(name.mode);
    throw Error(where + ": a wrap mode is a number or one of default, once, clamp, loop, pingpong, clampforever");
}
} // namespace

bool IsCurveDescription(TypeTree const& tree, Json const& overlay)
{
    return tree.m_TypeName == "AnimationCurve" && overlay.is_object() &&
           (overlay.contains("keys") || overlay.contains("preWrapMode") || overlay.contains("postWrapMode"));
}

void SetNewCurveWrapCodes(Json& curve)
{
    AnimationCurve const fresh;
    if (curve.contains("m_PreInfinity"))
        curve["m_PreInfinity"] = fresh.GetPreInfinityCode();
    if (curve.contains("m_PostInfinity"))
        curve["m_PostInfinity"] = fresh.GetPostInfinityCode();
}

Json CurveDescriptionToStored(TypeTree const& tree, Json const& base, Json const& description, std::string const& where)
{
    TypeTree const* keyNode = FindAttributeInTypeTree(tree, "m_Curve.Array.data");
    if (keyNode == nullptr)
        throw Error(where + ": '" + tree.m_TypeName + "' has no keys");
    Json stored = base;
    for (Json::const_iterator it = description.begin(); it != description.end(); ++it)
    {
        std::string const at = where + "." + it.key();
        if (it.key() == "keys")
        {
            if (!it.value().is_array())
                throw Error(at + ": expected an array of keys");
            std::vector<std::pair<float, Json>> keys;
            for (size_t i = 0; i < it.value().size(); ++i)
                keys.push_back(DescribedKey(*keyNode, it.value()[i], at + "[" + std::to_string(i) + "]"));
            std::stable_sort(keys.begin(), keys.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
            for (size_t i = 1; i < keys.size(); ++i)
                if (keys[i].first == keys[i - 1].first)
                    throw Error(at + ": two keys at time " + Json(keys[i].first).dump());
            Json storedKeys = Json::array();
            for (auto& key : keys)
                storedKeys.push_back(std::move(key.second));
            stored["m_Curve"] = std::move(storedKeys);
        }
        else if (it.key() == "preWrapMode")
            stored["m_PreInfinity"] = DescribedWrapMode(it.value(), at);
        else if (it.key() == "postWrapMode")
            stored["m_PostInfinity"] = DescribedWrapMode(it.value(), at);
        else
            throw Error(at + ": a curve is described by keys, preWrapMode and postWrapMode");
    }
    return stored;
}
} // namespace kdata
