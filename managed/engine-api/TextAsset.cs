// Text assets: their text up to the first zero byte, and every byte of their data.
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class TextAsset : Object
    {
        public extern string text { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public override string ToString() { return text; }
    }
}
