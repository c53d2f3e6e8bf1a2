// The base class of every script component: delayed calls by name (the Invoke family), coroutines
// and the GUI-layout switch.
using System.Collections;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public class MonoBehaviour : Behaviour
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_Invoke(string methodName, float time);
        public void Invoke(string methodName, float time) { INTERNAL_CALL_Invoke(methodName, time); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_InvokeRepeating(string methodName, float time, float repeatRate);
        public void InvokeRepeating(string methodName, float time, float repeatRate)
        {
            INTERNAL_CALL_InvokeRepeating(methodName, time, repeatRate);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_CancelInvoke(string methodName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_Internal_CancelInvokeAll();
        public void CancelInvoke() { INTERNAL_CALL_Internal_CancelInvokeAll(); }
        public void CancelInvoke(string methodName) { INTERNAL_CALL_CancelInvoke(methodName); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool INTERNAL_CALL_IsInvoking(string methodName);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool INTERNAL_CALL_Internal_IsInvokingAll();
        public bool IsInvoking() { return INTERNAL_CALL_Internal_IsInvokingAll(); }
        public bool IsInvoking(string methodName) { return INTERNAL_CALL_IsInvoking(methodName); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Coroutine INTERNAL_CALL_StartCoroutine_Auto(IEnumerator routine);
        public Coroutine StartCoroutine_Auto(IEnumerator routine) { return INTERNAL_CALL_StartCoroutine_Auto(routine); }
        public Coroutine StartCoroutine(IEnumerator routine) { return StartCoroutine_Auto(routine); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Coroutine INTERNAL_CALL_StartCoroutine(string methodName, object value);
        public Coroutine StartCoroutine(string methodName, object value) { return INTERNAL_CALL_StartCoroutine(methodName, value); }
        public Coroutine StartCoroutine(string methodName) { return INTERNAL_CALL_StartCoroutine(methodName, null); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_StopCoroutine(string methodName);
        public void StopCoroutine(string methodName) { INTERNAL_CALL_StopCoroutine(methodName); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_StopAllCoroutines();
        public void StopAllCoroutines() { INTERNAL_CALL_StopAllCoroutines(); }

        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        public static void print(object message) { Debug.Log(message); }
    }
}
