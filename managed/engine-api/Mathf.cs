// Float helpers for scripts: trigonometry and roots (in double, rounded to float), clamping and
// interpolation with ordered comparisons (NaN passes through), rounding halves to even, and the
// speed-limited critically damped follow step.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public static class Mathf
    {
        public static float Sin(float f) { return (float)Math.Sin(f); }
        public static float Cos(float f) { return (float)Math.Cos(f); }
        public static float Acos(float f) { return (float)Math.Acos(f); }
        public static float Sqrt(float f) { return (float)Math.Sqrt(f); }

        // -0 and NaN come back unchanged
        public static float Abs(float f) { return f < 0f ? -f : f; }

        public static float Min(float a, float b) { return a < b ? a : b; }
        public static int Min(int a, int b) { return a < b ? a : b; }
        public static float Max(float a, float b) { return a > b ? a : b; }
        public static int Max(int a, int b) { return a > b ? a : b; }

        public static float Floor(float f) { return (float)Math.Floor(f); }
        // Halves go to the even neighbour: 2.5 gives 2, -2.5 gives -2
        public static float Round(float f) { return (float)Math.Round(f); }

        public static float Clamp(float value, float min, float max)
        {
            if (value < min)
                return min;
            if (value > max)
                return max;
            return value;
        }

        public static float Clamp01(float value)
        {
            if (value < 0f)
                return 0f;
            if (value > 1f)
                return 1f;
            return value;
        }

        public static float Lerp(float from, float to, float t) { return from + (to - from) * Clamp01(t); }

        public static float SmoothStep(float from, float to, float t)
        {
            t = Clamp01(t);
            t = -2f * t * t * t + 3f * t * t;
            return to * t + from * (1f - t);
        }

        // Only equal values (the difference is below the smallest positive float)
        public static bool Approximately(float a, float b) { return Abs(a - b) < 1.401298E-45f; }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed)
        {
            return SmoothDamp(current, target, ref currentVelocity, smoothTime, maxSpeed, Time.deltaTime);
        }

        public static float SmoothDamp(float current, float target, ref float currentVelocity, float smoothTime, float maxSpeed,
                                       float deltaTime)
        {
            smoothTime = Max(0.0001f, smoothTime);
            float omega = 2f / smoothTime;
            float x = omega * deltaTime;
            float decay = 1f / (1f + x + 0.48f * x * x + 0.235f * x * x * x);
            float change = current - target;
            float requestedTarget = target;

            // The step never asks for more than maxSpeed over the smoothing time
            float maxChange = maxSpeed * smoothTime;
            change = Clamp(change, -maxChange, maxChange);
            target = current - change;

            float temp = (currentVelocity + omega * change) * deltaTime;
            currentVelocity = (currentVelocity - omega * temp) * decay;
            float output = target + (change + temp) * decay;

            // Never past the requested target
            if ((requestedTarget - current > 0f) == (output > requestedTarget))
            {
                output = requestedTarget;
                currentVelocity = (output - requestedTarget) / deltaTime;
            }
            return output;
        }

        public static float Repeat(float t, float length) { return t - Floor(t / length) * length; }

        // Registered without a managed caller in the player: callable by name (and by the tests)
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern int INTERNAL_CALL_ClosestPowerOfTwo(int value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern float INTERNAL_CALL_PerlinNoise(float x, float y);
    }
}
