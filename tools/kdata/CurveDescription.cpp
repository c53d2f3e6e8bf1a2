// Curves as descriptions write them: "keys" (each [time, value, inSlope, outSlope] with the slopes
// optional, or an object of those names), "preWrapMode" and "postWrapMode" (the scripts' wrap modes:
// a number or "default", "once", "clamp", "loop", "pingpong", "clampforever"). They become the stored
// form (keys sorted by time, wrap codes as the curve stores them). A description in the stored form
// itself ("m_Curve", "m_PreInfinity", "m_PostInfinity") is laid over as any other compound.

#include "tools/kdata/TypeTreeCodec.h"

#include "Runtime/Animation/AnimationCurve.h"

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

KeyframeTpl<float> DescribedKey(Json const& key, std::string const& where)
{
    KeyframeTpl<float> result;
    float* const parts[] = {&result.time, &result.value, &result.inSlope, &result.outSlope};
    char const* const names[] = {"time", "value", "inSlope", "outSlope"};
    if (key.is_array())
    {
        if (key.size() < 2 || key.size() > 4)
            throw Error(where + ": a key is [time, value] or [time, value, inSlope, outSlope]");
        for (size_t i = 0; i < key.size(); ++i)
            *parts[i] = KeyNumber(key[i], where + "[" + std::to_string(i) + "]");
        if (key.size() == 3)
            throw Error(where + ": a key gives both slopes or neither");
        return result;
    }
    if (!key.is_object())
        throw Error(where + ": a key is an array or an object");
    for (Json::const_iterator it = key.begin(); it != key.end(); ++it)
    {
        auto found = std::find_if(std::begin(names), std::end(names), [&](char const* name) { return it.key() == name; });
        if (found == std::end(names))
            throw Error(where + ": a key has no field '" + it.key() + "' (fields: time, value, inSlope, outSlope)");
        *parts[found - std::begin(names)] = KeyNumber(it.value(), where + "." + it.key());
    }
    if (!key.contains("time") || !key.contains("value"))
        throw Error(where + ": a key needs its time and value");
    return result;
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

Json CurveDescriptionToStored(Json const& base, Json const& description, std::string const& where)
{
    Json stored = base;
    for (Json::const_iterator it = description.begin(); it != description.end(); ++it)
    {
        std::string const at = where + "." + it.key();
        if (it.key() == "keys")
        {
            if (!it.value().is_array())
                throw Error(at + ": expected an array of keys");
            std::vector<KeyframeTpl<float>> keys;
            for (size_t i = 0; i < it.value().size(); ++i)
                keys.push_back(DescribedKey(it.value()[i], at + "[" + std::to_string(i) + "]"));
            std::stable_sort(keys.begin(), keys.end());
            for (size_t i = 1; i < keys.size(); ++i)
                if (keys[i].time == keys[i - 1].time)
                    throw Error(at + ": two keys at time " + Json(keys[i].time).dump());
            Json stored_keys = Json::array();
            for (KeyframeTpl<float> const& key : keys)
                stored_keys.push_back(Json::object({{"time", key.time}, {"value", key.value}, {"inSlope", key.inSlope}, {"outSlope", key.outSlope}}));
            stored["m_Curve"] = std::move(stored_keys);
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
