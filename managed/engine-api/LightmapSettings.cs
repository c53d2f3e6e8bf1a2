// The level's lightmaps for scripts, one LightmapPack per entry.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class LightmapPack
    {
        // A Texture2D (or null).
        public Texture lightmap;
    }

    public sealed class LightmapSettings : Object
    {
        public static extern LightmapPack[] lightmaps { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
