// The application: quitting, levels, platform facts, paths, versions and URL opening.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Application
    {
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Quit();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_CancelQuit();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_GarbageCollectUnusedAssets();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_LoadLevel(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_LoadLevelAdditive(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_LoadLevelName(string name, bool additive);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_PreloadLevel(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_PreloadLevelName(string name);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_GetStreamProgressForLevelByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_GetStreamProgressForLevel(int levelIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_CanStreamedLevelBeLoaded(int levelIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_CanStreamedLevelBeLoadedByName(string levelName);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DontDestroyOnLoad(Object target);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_CaptureScreenshot(string filename);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Internal_ExternalCall(string script);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_GetBuildKreloVersion();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern int INTERNAL_CALL_GetNumericKreloVersion(string version);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_OpenURL(string url);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_CommitSuicide(int mode);

        public static void Quit() { INTERNAL_CALL_Quit(); }
        public static void CancelQuit() { INTERNAL_CALL_CancelQuit(); }
        public static void GarbageCollectUnusedAssets() { INTERNAL_CALL_GarbageCollectUnusedAssets(); }
        public static void LoadLevel(int index) { INTERNAL_CALL_LoadLevel(index); }
        public static void LoadLevel(string name) { LoadLevelName(name, false); }
        public static void LoadLevelAdditive(int index) { INTERNAL_CALL_LoadLevelAdditive(index); }
        public static void LoadLevelAdditive(string name) { LoadLevelName(name, true); }
        private static void LoadLevelName(string name, bool additive) { INTERNAL_CALL_LoadLevelName(name, additive); }
        public static void PreloadLevel(int index) { INTERNAL_CALL_PreloadLevel(index); }
        public static void PreloadLevel(string name) { INTERNAL_CALL_PreloadLevelName(name); }
        public static float GetStreamProgressForLevel(int levelIndex) { return INTERNAL_CALL_GetStreamProgressForLevel(levelIndex); }
        public static float GetStreamProgressForLevel(string levelName) { return GetStreamProgressForLevelByName(levelName); }
        private static float GetStreamProgressForLevelByName(string levelName) { return INTERNAL_CALL_GetStreamProgressForLevelByName(levelName); }
        public static bool CanStreamedLevelBeLoaded(int levelIndex) { return INTERNAL_CALL_CanStreamedLevelBeLoaded(levelIndex); }
        public static bool CanStreamedLevelBeLoaded(string levelName) { return INTERNAL_CALL_CanStreamedLevelBeLoadedByName(levelName); }
        public static void DontDestroyOnLoad(Object target) { INTERNAL_CALL_DontDestroyOnLoad(target); }
        // The file is written at the end of the frame, inside the player's screenshot folder.
        public static void CaptureScreenshot(string filename) { INTERNAL_CALL_Internal_CaptureScreenshot(filename); }
        public static void ExternalCall(string script) { INTERNAL_CALL_Internal_ExternalCall(script); }
        public static int GetBuildKreloVersion() { return INTERNAL_CALL_GetBuildKreloVersion(); }
        public static int GetNumericKreloVersion(string version) { return INTERNAL_CALL_GetNumericKreloVersion(version); }
        public static void OpenURL(string url) { INTERNAL_CALL_OpenURL(url); }
        public static void CommitSuicide(int mode) { INTERNAL_CALL_CommitSuicide(mode); }

        public static extern int loadedLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string loadedLevelName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isLoadingLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int levelCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int streamedBytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static bool isEditor { get { return !isPlayer; } }
        public static extern bool isPlayer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int platform { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool runInBackground
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern string dataPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string srcValue { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string absoluteURL { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string kreloVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
