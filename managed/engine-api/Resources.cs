// Assets by path: the resource container of the data, the built-in resources, and the assets of a
// downloaded bundle.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Resources
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Load(string path, Type systemTypeInstance);
        public static Object Load(string path, Type systemTypeInstance) { return INTERNAL_CALL_Load(path, systemTypeInstance); }
        public static Object Load(string path) { return Load(path, typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object[] INTERNAL_CALL_LoadAll(string path, Type systemTypeInstance);
        public static Object[] LoadAll(string path, Type systemTypeInstance) { return INTERNAL_CALL_LoadAll(path, systemTypeInstance); }
        public static Object[] LoadAll(string path) { return LoadAll(path, typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_GetBuiltinResource(Type type, string path, int hideFlags);
        public static Object GetBuiltinResource(Type type, string path, int hideFlags)
        {
            return INTERNAL_CALL_GetBuiltinResource(type, path, hideFlags);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_LoadAssetAtPath(string assetPath, Type type);
        public static Object LoadAssetAtPath(string assetPath, Type type) { return INTERNAL_CALL_LoadAssetAtPath(assetPath, type); }
    }

    public sealed class AssetBundle : Object
    {
        public extern Object mainAsset { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_Load(AssetBundle self, string name, Type type);
        public Object Load(string name, Type type) { return INTERNAL_CALL_Load(this, name, type); }
        public Object Load(string name) { return Load(name, typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object[] INTERNAL_CALL_LoadAll(AssetBundle self, Type type);
        public Object[] LoadAll(Type type) { return INTERNAL_CALL_LoadAll(this, type); }
        public Object[] LoadAll() { return LoadAll(typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Preload(AssetBundle self, string name);
        public void Preload(string name) { INTERNAL_CALL_Preload(this, name); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Unload(AssetBundle self, bool unloadAllLoadedObjects);
        public void Unload(bool unloadAllLoadedObjects) { INTERNAL_CALL_Unload(this, unloadAllLoadedObjects); }
    }

    // Engine objects by class name and the objects of a data file; saving assets is not for the player.
    public sealed class AssetUtility
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_CreateEngineObject(string className);
        public static Object CreateEngineObject(string className) { return INTERNAL_CALL_CreateEngineObject(className); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Object INTERNAL_CALL_LoadWithPathAndFileID(string path, int fileID);
        public static Object LoadWithPathAndFileID(string path, int fileID) { return INTERNAL_CALL_LoadWithPathAndFileID(path, fileID); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_GetObjectCountAtPath(string path);
        public static int GetObjectCountAtPath(string path) { return INTERNAL_CALL_GetObjectCountAtPath(path); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_CreateAsset(Object asset, string path, Type type);
        public static void CreateAsset(Object asset, string path, Type type) { INTERNAL_CALL_CreateAsset(asset, path, type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SaveAsset(Object asset);
        public static void SaveAsset(Object asset) { INTERNAL_CALL_SaveAsset(asset); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_AddAssetToSameFile(Object asset, Object sameFileAsset);
        public static void AddAssetToSameFile(Object asset, Object sameFileAsset) { INTERNAL_CALL_AddAssetToSameFile(asset, sameFileAsset); }
    }
}
