// Stored preferences for scripts: integers, floats and strings by key.

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Export/Bindings/BindingSupport.h"

// The store's own result goes back as the flag, so the managed caller has to test it to notice a
// value that was not kept.
KRELO_BINDING MonoBoolean PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value)
{
    return PlayerPrefs::SetInt(MonoStringToCpp(key), value);
}

KRELO_BINDING MonoBoolean PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(MonoStringToCpp(key), value);
}

// The doubled "Set" is part of the exported name; the managed declaration must use the same
// spelling.
KRELO_BINDING MonoBoolean PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    return PlayerPrefs::SetString(MonoStringToCpp(key), MonoStringToCpp(value));
}

// The default is handed to the store, which chooses between it and a saved value; HasKey tells a
// saved value equal to the default from a missing one.
KRELO_BINDING int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(MonoStringToCpp(key), defaultValue);
}

KRELO_BINDING float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(MonoStringToCpp(key), defaultValue);
}

// The default is converted to a native string even when a saved value exists, and the result is a
// newly made managed string.
KRELO_BINDING MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    return MonoStringNew(PlayerPrefs::GetString(MonoStringToCpp(key), MonoStringToCpp(defaultValue)));
}

KRELO_BINDING MonoBoolean PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(MonoStringToCpp(key));
}

KRELO_BINDING void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    PlayerPrefs::DeleteKey(MonoStringToCpp(key));
}

KRELO_BINDING void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}
