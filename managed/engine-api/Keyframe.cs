// One key of a float curve: time, value and the slopes arriving at and leaving the key. The layout is the
// native key's, so key arrays cross as blocks.
using System.Runtime.InteropServices;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct Keyframe
    {
        public float time;
        public float value;
        public float inSlope;
        public float outSlope;

        public Keyframe(float time, float value)
        {
            this.time = time;
            this.value = value;
            inSlope = 0;
            outSlope = 0;
        }

        public Keyframe(float time, float value, float inSlope, float outSlope)
        {
            this.time = time;
            this.value = value;
            this.inSlope = inSlope;
            this.outSlope = outSlope;
        }
    }
}
