// Small values kept across runs by key.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string error) : base(error) { }
    }

    public sealed class PlayerPrefs
    {
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_TrySetInt(string key, int value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_TrySetFloat(string key, float value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_TrySetSetString(string key, string value);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_GetInt(string key, int defaultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_GetFloat(string key, float defaultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern string INTERNAL_CALL_GetString(string key, string defaultValue);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_HasKey(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DeleteKey(string key);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DeleteAll();

        private const string kRefused = "Could not store the preference: the store refused the value.";

        private static bool TrySetInt(string key, int value) { return INTERNAL_CALL_TrySetInt(key, value); }
        private static bool TrySetFloat(string key, float value) { return INTERNAL_CALL_TrySetFloat(key, value); }
        private static bool TrySetSetString(string key, string value) { return INTERNAL_CALL_TrySetSetString(key, value); }

        public static void SetInt(string key, int value) { if (!TrySetInt(key, value)) throw new PlayerPrefsException(kRefused); }
        public static void SetFloat(string key, float value) { if (!TrySetFloat(key, value)) throw new PlayerPrefsException(kRefused); }
        public static void SetString(string key, string value) { if (!TrySetSetString(key, value)) throw new PlayerPrefsException(kRefused); }
        public static int GetInt(string key, int defaultValue) { return INTERNAL_CALL_GetInt(key, defaultValue); }
        public static int GetInt(string key) { return INTERNAL_CALL_GetInt(key, 0); }
        public static float GetFloat(string key, float defaultValue) { return INTERNAL_CALL_GetFloat(key, defaultValue); }
        public static float GetFloat(string key) { return INTERNAL_CALL_GetFloat(key, 0.0f); }
        public static string GetString(string key, string defaultValue) { return INTERNAL_CALL_GetString(key, defaultValue); }
        public static string GetString(string key) { return INTERNAL_CALL_GetString(key, ""); }
        public static bool HasKey(string key) { return INTERNAL_CALL_HasKey(key); }
        public static void DeleteKey(string key) { INTERNAL_CALL_DeleteKey(key); }
        public static void DeleteAll() { INTERNAL_CALL_DeleteAll(); }
    }
}
