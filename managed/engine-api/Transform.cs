// Transforms for scripts: local and world position, rotation and scale, the parent link, point and
// direction conversions, Euler angles and axes of the world rotation, looking at a point, turning about
// an axis (angles in radians), and enumeration over the children.
using System.Collections;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public partial class Transform : IEnumerable
    {
        public extern Vector3 position { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3 localPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Quaternion rotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Quaternion localRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3 localScale { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3 lossyScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // Null, or a destroyed transform, makes this one a root; world values stay
        public extern Transform parent { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Transform root { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int childCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Matrix4x4 worldToLocalMatrix { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Matrix4x4 localToWorldMatrix { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public Vector3 eulerAngles { get { return rotation.eulerAngles; } set { rotation = Quaternion.Euler(value); } }
        public Vector3 localEulerAngles { get { return localRotation.eulerAngles; } }
        public Vector3 up { get { return rotation * Vector3.up; } }
        public Vector3 forward { get { return rotation * Vector3.forward; } }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_TransformDirection(Transform self, ref Vector3 direction);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_TransformPoint(Transform self, ref Vector3 position);
        // Rotation only
        public Vector3 TransformDirection(Vector3 direction) { return INTERNAL_CALL_TransformDirection(this, ref direction); }
        public Vector3 TransformPoint(Vector3 position) { return INTERNAL_CALL_TransformPoint(this, ref position); }

        // Registered without a managed caller in the player: callable by name (and by the tests)
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Vector3 INTERNAL_CALL_InverseTransformDirection(Transform self, ref Vector3 direction);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Vector3 INTERNAL_CALL_InverseTransformPoint(Transform self, ref Vector3 position);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern bool INTERNAL_CALL_IsChildOf(Transform self, Transform parent);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern void INTERNAL_CALL_DetachChildren(Transform self);
        [MethodImpl(MethodImplOptions.InternalCall)] internal static extern Transform INTERNAL_CALL_Find(Transform self, string name);

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_LookAt(Transform self, ref Vector3 worldPosition, ref Vector3 worldUp);
        public void LookAt(Vector3 worldPosition, Vector3 worldUp) { INTERNAL_CALL_LookAt(this, ref worldPosition, ref worldUp); }
        public void LookAt(Vector3 worldPosition) { LookAt(worldPosition, new Vector3(0, 1, 0)); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RotateAround(Transform self, ref Vector3 axis, float angle);
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RotateAroundLocal(Transform self, ref Vector3 axis, float angle);
        // Turns about a world axis or a local axis through the transform's own position.
        public void RotateAround(Vector3 axis, float angle) { INTERNAL_CALL_RotateAround(this, ref axis, angle); }
        public void RotateAroundLocal(Vector3 axis, float angle) { INTERNAL_CALL_RotateAroundLocal(this, ref axis, angle); }

        public IEnumerator GetEnumerator() { return new Enumerator(this); }

        // Reads the live child count on every move: children detached during a walk end it early
        private sealed class Enumerator : IEnumerator
        {
            private Transform outer;
            private int currentIndex = -1;

            internal Enumerator(Transform outer) { this.outer = outer; }

            public object Current { get { return outer.GetChild(currentIndex); } }

            public bool MoveNext()
            {
                int childCount = outer.childCount;
                return ++currentIndex < childCount;
            }

            public void Reset() { currentIndex = -1; }
        }
    }
}
