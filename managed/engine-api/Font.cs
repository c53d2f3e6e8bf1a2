// Fonts as scripts see them: the font material, a run-time pixel offset and character look-up.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Font : Object
    {
        public extern Material material
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public extern Vector2 hackedOffset
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public bool HasCharacter(char c) { return INTERNAL_CALL_HasCharacter(this, c); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_HasCharacter(Font self, char c);
    }
}
