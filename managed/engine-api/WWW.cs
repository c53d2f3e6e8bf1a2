// Downloads for scripts: one engine request per object, started by the constructor, read through the
// properties below and cancelled by Dispose or when the object is collected. A coroutine that yields a
// WWW resumes once its request is done.
// The field below is read and written by native code.
#pragma warning disable 169, 414, 649
using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;
using System.Text;

namespace KreloEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public sealed class WWW : IDisposable
    {
        private IntPtr m_Ptr;

        public WWW(string url) : this(url, null, null) { }

        // Headers go as name, value pairs in the table's own enumeration order.
        public WWW(string url, byte[] postData, Hashtable headers)
        {
            if (headers == null)
            {
                InitWWW(url, postData, null);
                return;
            }
            string[] flattened = new string[headers.Count * 2];
            IDictionaryEnumerator entries = headers.GetEnumerator();
            try
            {
                for (int i = 0; entries.MoveNext() && i + 1 < flattened.Length; i += 2)
                {
                    flattened[i] = entries.Key.ToString();
                    flattened[i + 1] = entries.Value != null ? entries.Value.ToString() : null;
                }
            }
            finally
            {
                IDisposable disposable = entries as IDisposable;
                if (disposable != null)
                    disposable.Dispose();
            }
            InitWWW(url, postData, flattened);
        }

        ~WWW() { DestroyWWW(); }

        public void Dispose() { DestroyWWW(); }

        private void InitWWW(string url, byte[] postData, string[] headers)
        {
            INTERNAL_CALL_InitWWW(this, url, postData, headers);
        }
        private void DestroyWWW() { INTERNAL_CALL_DestroyWWW(this); }

        public extern string url { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float progress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float uploadProgress { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isDone { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string error { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int size { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        // The bytes received so far, while the request runs too (size waits for its end).
        public extern int bytesReceived { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern string data { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern byte[] bytes { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Texture2D texture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioClip audioClip { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioClip oggVorbis { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern MovieTexture movie { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void LoadImageIntoTexture(Texture2D tex) { INTERNAL_CALL_LoadImageIntoTexture(this, tex); }
        public void LoadKreloWeb() { INTERNAL_CALL_LoadKreloWeb(this); }

        // The answer as text when it can be read at once (a local file), else "".
        public static string GetURL(string url) { return INTERNAL_CALL_GetURL(url); }

        public static string EscapeURL(string s) { return EscapeURL(s, Encoding.UTF8); }
        public static string EscapeURL(string s, Encoding e)
        {
            if (s == null)
                return null;
            if (s == "")
                return "";
            return WWWTextCoder.EscapeText(s, e);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_InitWWW(WWW self, string url, byte[] postData, string[] headers);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_DestroyWWW(WWW self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LoadImageIntoTexture(WWW self, Texture2D tex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_LoadKreloWeb(WWW self);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern string INTERNAL_CALL_GetURL(string url);
    }
}
