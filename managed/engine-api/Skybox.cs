// A camera's own skybox for scripts: the material drawn around it in place of the level's.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public sealed class Skybox : Behaviour
    {
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
