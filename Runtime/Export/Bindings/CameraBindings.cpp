// The camera bindings: settings, matrices, conversions, on-demand rendering and the camera lists.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/Bindings/BindingSupport.h"
#include "Runtime/Input/ScreenManager.h"
#include "Runtime/Math/Intersection.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Gives the native camera behind a managed one. A null or destroyed camera raises here, so the
// bodies passed to WithCamera receive a reference and need no null test of their own.
Camera& Self(MonoObject* self)
{
    return GetReference<Camera>(self);
}

// Resolves the camera and runs the body on it. The caller names Result explicitly, and the value
// of the body becomes the binding's answer, so bodies with nothing to hand back use int and return
// 0.
template <class Result, class Body> Result WithCamera(MonoObject* self, Body&& body)
{
    // Self runs inside the lambda, not before it, so a raise for a dead camera happens under
    // InvokeBinding just like one from the body.
    return InvokeBinding<Result>([&] { return body(Self(self)); });
}
} // namespace

// Plain settings: a getter and a setter through the camera's accessors.
#define KRELO_CAMERA_PROPERTY(Type, Name, Get, Set)                                         \
    KRELO_BINDING Type Camera_Get_Custom_Prop##Name(MonoObject* self)                       \
    {                                                                                       \
        return WithCamera<Type>(self, [](Camera& c) { return Type(c.Get()); });             \
    }                                                                                       \
    KRELO_BINDING void Camera_Set_Custom_Prop##Name(MonoObject* self, Type value)           \
    {                                                                                       \
        WithCamera<int>(self, [&](Camera& c) { c.Set(value); return 0; });                  \
    }

// Each line makes a getter and a setter, with entry names built from the second argument:
// FieldOfView yields Camera_Get_Custom_PropFieldOfView, which calls GetFov, and
// Camera_Set_Custom_PropFieldOfView, which calls SetFov. The getter converts the accessor's result
// to the listed type. Values cross by value in both directions, so the type listed here has to
// match the managed property's type in size and layout.
KRELO_CAMERA_PROPERTY(float, FieldOfView, GetFov, SetFov)
KRELO_CAMERA_PROPERTY(float, NearClipPlane, GetNear, SetNear)
KRELO_CAMERA_PROPERTY(float, FarClipPlane, GetFar, SetFar)
KRELO_CAMERA_PROPERTY(float, OrthographicSize, GetOrthographicSize, SetOrthographicSize)
KRELO_CAMERA_PROPERTY(MonoBoolean, Orthographic, GetOrthographic, SetOrthographic)
KRELO_CAMERA_PROPERTY(float, Depth, GetDepth, SetDepth)
KRELO_CAMERA_PROPERTY(float, Aspect, GetAspect, SetAspect)
KRELO_CAMERA_PROPERTY(int, CullingMask, GetCullingMask, SetCullingMask)
KRELO_CAMERA_PROPERTY(ColorRGBAf, BackgroundColor, GetBackgroundColor, SetBackgroundColor)
KRELO_CAMERA_PROPERTY(int, ClearFlags, GetClearFlags, SetClearFlags)
KRELO_CAMERA_PROPERTY(Rectf, Rect, GetNormalizedViewportRect, SetNormalizedViewportRect)
KRELO_CAMERA_PROPERTY(Rectf, PixelRect, GetScreenViewportRect, SetScreenViewportRect)
KRELO_CAMERA_PROPERTY(Matrix4x4f, WorldToCameraMatrix, GetWorldToCameraMatrix, SetWorldToCameraMatrix)
KRELO_CAMERA_PROPERTY(Matrix4x4f, ProjectionMatrix, GetProjectionMatrix, SetProjectionMatrix)
#undef KRELO_CAMERA_PROPERTY

KRELO_BINDING float Camera_Get_Custom_PropPixelWidth(MonoObject* self)
{
    // Taken from the same rectangle that PixelRect exposes, so the two agree. There is no setter
    // for the width alone; scripts change it through Rect or PixelRect.
    return WithCamera<float>(self, [](Camera& c) { return c.GetScreenViewportRect().width; });
}

KRELO_BINDING float Camera_Get_Custom_PropPixelHeight(MonoObject* self)
{
    return WithCamera<float>(self, [](Camera& c) { return c.GetScreenViewportRect().height; });
}

// Read without a setter: the matrix that scripts can assign is the opposite direction,
// WorldToCameraMatrix.
KRELO_BINDING Matrix4x4f Camera_Get_Custom_PropCameraToWorldMatrix(MonoObject* self)
{
    return WithCamera<Matrix4x4f>(self, [](Camera& c) { return c.GetCameraToWorldMatrix(); });
}

KRELO_BINDING Vector3f Camera_Get_Custom_PropVelocity(MonoObject* self)
{
    return WithCamera<Vector3f>(self, [](Camera& c) { return c.GetVelocity(); });
}

KRELO_BINDING MonoObject* Camera_Get_Custom_PropTargetTexture(MonoObject* self)
{
    return WithCamera<MonoObject*>(self, [](Camera& c) { return ObjectToMonoObjectImpl(c.GetTargetTexture()); });
}

KRELO_BINDING void Camera_Set_Custom_PropTargetTexture(MonoObject* self, MonoObject* texture)
{
    WithCamera<int>(self, [&](Camera& c) {
        // GetOptionalReference lets null through where GetReference would raise, so assigning null
        // from a script is legal and reaches the camera as a null target.
        c.SetTargetTexture(GetOptionalReference<RenderTexture>(texture));
        return 0;
    });
}

KRELO_BINDING MonoArray* Camera_Get_Custom_PropLayerCullDistances(MonoObject* self)
{
    return WithCamera<MonoArray*>(self, [](Camera& c) {
        // Builds a new managed array of 32 floats from the camera's native ones. A script that
        // edits an element changes just that array and must assign the whole array back before the
        // camera sees it.
        return CreateStructArray(c.GetLayerCullDistances(), 32, mono_get_single_class());
    });
}

KRELO_BINDING void Camera_Set_Custom_PropLayerCullDistances(MonoObject* self, MonoArray* distances)
{
    WithCamera<int>(self, [&](Camera& c) {
        // The tests run in this order because a null array has no length to read, and both rely on
        // the raise not returning. The length must be tested here, since the camera is handed a
        // bare pointer that carries no count: an array of 31 or of 33 floats raises, 32 passes.
        if (distances == nullptr)
            RaiseNullException("");
        if (mono_array_length_safe(distances) != 32)
            RaiseMonoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
        // Points at element 0 inside the managed array's own storage, with sizeof(float) as the
        // element stride; no copy is made on this side.
        c.SetLayerCullDistances(reinterpret_cast<float const*>(mono_array_addr_with_size(distances, sizeof(float), 0)));
        return 0;
    });
}

KRELO_BINDING void Camera_CUSTOM_ResetAspect(MonoObject* self)
{
    WithCamera<int>(self, [](Camera& c) { c.ResetAspect(); return 0; });
}

KRELO_BINDING void Camera_CUSTOM_ResetWorldToCameraMatrix(MonoObject* self)
{
    WithCamera<int>(self, [](Camera& c) { c.ResetWorldToCameraMatrix(); return 0; });
}

KRELO_BINDING void Camera_CUSTOM_ResetProjectionMatrix(MonoObject* self)
{
    WithCamera<int>(self, [](Camera& c) { c.ResetProjectionMatrix(); return 0; });
}

// The point conversions: a Vector3 by reference in, a Vector3 out.
#define KRELO_CAMERA_CONVERSION(Name)                                                               \
    KRELO_BINDING Vector3f Camera_CUSTOM_##Name(MonoObject* self, Vector3f const& position)         \
    {                                                                                               \
        return WithCamera<Vector3f>(self, [&](Camera& c) { return c.Name(position); });             \
    }

// The argument is both the end of the entry name and the Camera method to call: WorldToScreenPoint
// defines Camera_CUSTOM_WorldToScreenPoint, which calls c.WorldToScreenPoint. Renaming a method in
// Camera therefore also renames the entry that managed code looks for.
KRELO_CAMERA_CONVERSION(WorldToScreenPoint)
KRELO_CAMERA_CONVERSION(WorldToViewportPoint)
KRELO_CAMERA_CONVERSION(ViewportToWorldPoint)
KRELO_CAMERA_CONVERSION(ScreenToWorldPoint)
KRELO_CAMERA_CONVERSION(ScreenToViewportPoint)
KRELO_CAMERA_CONVERSION(ViewportToScreenPoint)
#undef KRELO_CAMERA_CONVERSION

KRELO_BINDING Ray Camera_CUSTOM_ScreenPointToRay(MonoObject* self, Vector3f const& position)
{
    // Just x and y go into the ray; z is dropped, so (100, 50, 7) and (100, 50, 0) give the same
    // ray.
    return WithCamera<Ray>(self, [&](Camera& c) { return c.ScreenPointToRay(Vector2f(position.x, position.y)); });
}

KRELO_BINDING Ray Camera_CUSTOM_ViewportPointToRay(MonoObject* self, Vector3f const& position)
{
    // As with the screen version z is ignored: (0.5, 0.5, 3) is treated as (0.5, 0.5).
    return WithCamera<Ray>(self, [&](Camera& c) { return c.ViewportPointToRay(Vector2f(position.x, position.y)); });
}

KRELO_BINDING void Camera_CUSTOM_DoClear(MonoObject* self)
{
    WithCamera<int>(self, [](Camera& c) { c.DoClear(); return 0; });
}

KRELO_BINDING void Camera_CUSTOM_Render(MonoObject* self)
{
    // The three on-demand renders share StandaloneRender. The first argument is 0 here and in
    // RenderWithShader and 1 in RenderDontRestore; null means no replacement shader for this
    // render.
    WithCamera<int>(self, [](Camera& c) { c.StandaloneRender(0, nullptr, std::string()); return 0; });
}

KRELO_BINDING void Camera_CUSTOM_RenderDontRestore(MonoObject* self)
{
    WithCamera<int>(self, [](Camera& c) { c.StandaloneRender(1, nullptr, std::string()); return 0; });
}

KRELO_BINDING void Camera_CUSTOM_RenderWithShader(MonoObject* self, MonoObject* shader, MonoString* tag)
{
    WithCamera<int>(self, [&](Camera& c) {
        // A null shader is accepted and goes on as null, the same value that Render passes.
        c.StandaloneRender(0, GetOptionalReference<Shader>(shader), MonoStringToCpp(tag));
        return 0;
    });
}

KRELO_BINDING void Camera_CUSTOM_SetReplacementShader(MonoObject* self, MonoObject* shader, MonoString* tag)
{
    // Nothing is drawn here, unlike RenderWithShader: the shader and tag are handed to the camera,
    // and ResetReplacementShader withdraws them through the same setter with a null shader.
    WithCamera<int>(self, [&](Camera& c) {
        c.SetReplacementShader(GetOptionalReference<Shader>(shader), MonoStringToCpp(tag));
        return 0;
    });
}

KRELO_BINDING void Camera_CUSTOM_ResetReplacementShader(MonoObject* self)
{
    WithCamera<int>(self, [](Camera& c) { c.SetReplacementShader(nullptr, std::string()); return 0; });
}

KRELO_BINDING void Camera_CUSTOM_SetupCurrent(MonoObject* camera)
{
    // Goes straight to InvokeBinding and not through WithCamera, because null is a valid argument
    // here and WithCamera would raise on it. With a camera, that camera sets itself up; with none,
    // the render manager's current camera is cleared, and without a manager nothing happens.
    InvokeBinding<int>([&] {
        if (Camera* live = GetOptionalReference<Camera>(camera))
            live->StandaloneSetup();
        else if (RenderManager* manager = GetRenderManager())
            manager->SetCurrentCamera(nullptr);
        return 0;
    });
}

KRELO_BINDING MonoBoolean Camera_CUSTOM_Internal_RenderToCubemapTexture(MonoObject* self, MonoObject* cubemap,
                                                                        int faceMask)
{
    // The return type is written out because the lambda has two returns, a literal 0 and the
    // render's own result, which must agree on one type.
    return WithCamera<MonoBoolean>(self, [&](Camera& c) -> MonoBoolean {
        // A missing cubemap is treated more mildly than a missing camera: it logs an error and
        // answers 0, while a dead camera raises before this point.
        Texture* target = GetOptionalReference<Texture>(cubemap);
        if (target == nullptr)
        {
            ErrorString("Cubemap must not be null");
            return 0;
        }
        return c.StandaloneRenderToCubemap(target, faceMask);
    });
}

KRELO_BINDING MonoBoolean Camera_CUSTOM_Internal_RenderToCubemapRT(MonoObject* self, MonoObject* target, int faceMask)
{
    // The target is resolved as a plain Texture by the cubemap entry, so a render texture can take
    // the same path, with the same error and the same 0 when it is null.
    return Camera_CUSTOM_Internal_RenderToCubemapTexture(self, target, faceMask);
}

KRELO_BINDING void Camera_CUSTOM_CopyFrom(MonoObject* self, MonoObject* other)
{
    WithCamera<int>(self, [&](Camera& c) {
        // The source must be alive: a null or destroyed one raises like the camera itself.
        c.CopyFrom(GetReference<Camera>(other));
        return 0;
    });
}

KRELO_BINDING MonoObject* Camera_Get_Custom_PropCurrent()
{
    // A static property with no camera to resolve. Without a render manager the answer is built
    // from null, so asking this early is not an error.
    RenderManager* manager = GetRenderManager();
    return ObjectToMonoObjectImpl(manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr);
}

KRELO_BINDING MonoArray* Camera_Get_Custom_PropAllCameras()
{
    RenderManager* manager = GetRenderManager();
    std::vector<Camera*> cameras;
    // The cameras are gathered first because a managed array gets its length at creation. Entries
    // whose pointer no longer leads to a camera are skipped: three entries with one dead give an
    // array of length 2, without a null gap.
    if (manager != nullptr)
        for (const PPtr<Camera>& entry : manager->GetOnscreenCameras())
            if (Camera* camera = entry)
                cameras.push_back(camera);
    // The array is created even when no camera was found, so a script can loop over the result
    // without a null test. Its element class is the managed Camera, which makes it a Camera array
    // on the script side.
    MonoArray* array = mono_array_new(mono_domain_get(), GetMonoManager()->GetCommonClasses().camera,
                                      uintptr_t(cameras.size()));
    // References are stored with mono_array_setref, not by plain assignment, so that the garbage
    // collector is told of each one.
    for (size_t i = 0; i < cameras.size(); ++i)
        mono_array_setref(array, i, ObjectToMonoObjectImpl(cameras[i]));
    return array;
}

KRELO_BINDING float Camera_CUSTOM_GetScreenWidth()
{
    return float(GetScreenManager().GetWidth());
}

KRELO_BINDING float Camera_CUSTOM_GetScreenHeight()
{
    return float(GetScreenManager().GetHeight());
}
