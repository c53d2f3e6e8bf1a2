// Cameras for scripts: settings, matrices, conversions between world, viewport and screen, on-demand
// rendering, and the camera lists.
using System;
using System.Runtime.CompilerServices;

namespace KreloEngine
{
    public partial class Camera
    {
        public extern float fieldOfView { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float nearClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float farClipPlane { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float orthographicSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool orthographic { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float depth { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float aspect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int cullingMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Color backgroundColor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int clearFlags { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Rect rect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Rect pixelRect { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float pixelWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float pixelHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Matrix4x4 worldToCameraMatrix { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Matrix4x4 cameraToWorldMatrix { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Matrix4x4 projectionMatrix { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Vector3 velocity { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern RenderTexture targetTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float[] layerCullDistances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static extern Camera current { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // The first enabled, live camera of the objects tagged "MainCamera"; looked up on every call. The
        // first tagged object is asked alone first (both searches walk the same list in the same order), so
        // the usual answer takes no array.
        public static Camera main
        {
            get
            {
                GameObject first = GameObject.FindGameObjectWithTag("MainCamera");
                if ((object)first != null)
                {
                    Camera firstCamera = first.camera;
                    if (firstCamera != null && firstCamera.enabled)
                        return firstCamera;
                }
                GameObject[] tagged = GameObject.FindGameObjectsWithTag("MainCamera");
                for (int i = 0; i < tagged.Length; i++)
                {
                    Camera camera = tagged[i].camera;
                    if (camera != null && camera.enabled)
                        return camera;
                }
                return null;
            }
        }
        public static extern Camera[] allCameras { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_ResetAspect(Camera self);
        public void ResetAspect() { INTERNAL_CALL_ResetAspect(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_ResetWorldToCameraMatrix(Camera self);
        public void ResetWorldToCameraMatrix() { INTERNAL_CALL_ResetWorldToCameraMatrix(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_ResetProjectionMatrix(Camera self);
        public void ResetProjectionMatrix() { INTERNAL_CALL_ResetProjectionMatrix(this); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_WorldToScreenPoint(Camera self, ref Vector3 position);
        public Vector3 WorldToScreenPoint(Vector3 position) { return INTERNAL_CALL_WorldToScreenPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_WorldToViewportPoint(Camera self, ref Vector3 position);
        public Vector3 WorldToViewportPoint(Vector3 position) { return INTERNAL_CALL_WorldToViewportPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_ViewportToWorldPoint(Camera self, ref Vector3 position);
        public Vector3 ViewportToWorldPoint(Vector3 position) { return INTERNAL_CALL_ViewportToWorldPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_ScreenToWorldPoint(Camera self, ref Vector3 position);
        public Vector3 ScreenToWorldPoint(Vector3 position) { return INTERNAL_CALL_ScreenToWorldPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_ScreenToViewportPoint(Camera self, ref Vector3 position);
        public Vector3 ScreenToViewportPoint(Vector3 position) { return INTERNAL_CALL_ScreenToViewportPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Vector3 INTERNAL_CALL_ViewportToScreenPoint(Camera self, ref Vector3 position);
        public Vector3 ViewportToScreenPoint(Vector3 position) { return INTERNAL_CALL_ViewportToScreenPoint(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Ray INTERNAL_CALL_ScreenPointToRay(Camera self, ref Vector3 position);
        public Ray ScreenPointToRay(Vector3 position) { return INTERNAL_CALL_ScreenPointToRay(this, ref position); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern Ray INTERNAL_CALL_ViewportPointToRay(Camera self, ref Vector3 position);
        public Ray ViewportPointToRay(Vector3 position) { return INTERNAL_CALL_ViewportPointToRay(this, ref position); }

        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_DoClear(Camera self);
        public void DoClear() { INTERNAL_CALL_DoClear(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_Render(Camera self);
        public void Render() { INTERNAL_CALL_Render(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RenderDontRestore(Camera self);
        public void RenderDontRestore() { INTERNAL_CALL_RenderDontRestore(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_RenderWithShader(Camera self, Shader shader, string replacementTag);
        public void RenderWithShader(Shader shader, string replacementTag) { INTERNAL_CALL_RenderWithShader(this, shader, replacementTag); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Internal_RenderToCubemapTexture(Camera self, Cubemap cubemap, int faceMask);
        // Renders the faces of the face mask (bit n = face n) into the cube map; false when it was not done.
        public bool RenderToCubemap(Cubemap cubemap, int faceMask) { return INTERNAL_CALL_Internal_RenderToCubemapTexture(this, cubemap, faceMask); }
        public bool RenderToCubemap(Cubemap cubemap) { return RenderToCubemap(cubemap, 63); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern bool INTERNAL_CALL_Internal_RenderToCubemapRT(Camera self, RenderTexture cubemap, int faceMask);
        // Renders the faces of the face mask into a cube render texture; false when it was not done.
        public bool RenderToCubemap(RenderTexture cubemap, int faceMask) { return INTERNAL_CALL_Internal_RenderToCubemapRT(this, cubemap, faceMask); }
        public bool RenderToCubemap(RenderTexture cubemap) { return RenderToCubemap(cubemap, 63); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetReplacementShader(Camera self, Shader shader, string replacementTag);
        public void SetReplacementShader(Shader shader, string replacementTag) { INTERNAL_CALL_SetReplacementShader(this, shader, replacementTag); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_ResetReplacementShader(Camera self);
        public void ResetReplacementShader() { INTERNAL_CALL_ResetReplacementShader(this); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_SetupCurrent(Camera camera);
        public static void SetupCurrent(Camera camera) { INTERNAL_CALL_SetupCurrent(camera); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern void INTERNAL_CALL_CopyFrom(Camera self, Camera other);
        public void CopyFrom(Camera other) { INTERNAL_CALL_CopyFrom(this, other); }
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_GetScreenWidth();
        [MethodImpl(MethodImplOptions.InternalCall)] private static extern float INTERNAL_CALL_GetScreenHeight();
        public static float GetScreenWidth() { return INTERNAL_CALL_GetScreenWidth(); }
        public static float GetScreenHeight() { return INTERNAL_CALL_GetScreenHeight(); }
    }
}
