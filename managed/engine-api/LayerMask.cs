// A 32-bit mask of layers (bit n = layer n), and the layer names.
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct LayerMask
    {
        public int m_Mask;

        public int value { get { return m_Mask; } set { m_Mask = value; } }

        public static implicit operator int(LayerMask mask) { return mask.m_Mask; }
        public static implicit operator LayerMask(int mask) { LayerMask result; result.m_Mask = mask; return result; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string INTERNAL_CALL_LayerToName(int layer);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int INTERNAL_CALL_NameToLayer(string layerName);

        public static string LayerToName(int layer) { return INTERNAL_CALL_LayerToName(layer); }
        public static int NameToLayer(string layerName) { return INTERNAL_CALL_NameToLayer(layerName); }
    }
}
