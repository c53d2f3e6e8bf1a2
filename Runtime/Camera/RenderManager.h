#pragma once

// The global manager of rendering: the cameras in the order in which they render, the window rectangle
// that cameras divide among themselves, the device rectangle, the renderables every camera draws at a
// fixed render-queue position and the camera rendering now. Nothing of it is stored beyond its base.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Rect.h"

#include <list>
#include <map>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"

class Camera;
class Shader;

// Something every camera draws at a render-queue position.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(int queueIndex, Shader* replacementShader, std::string const& replacementTag) = 0;
    virtual void PreCull() {}
};

class RenderManager : public GlobalGameManager
{
public:
    REGISTER_DERIVED_CLASS(RenderManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()

    typedef std::multimap<int, Renderable*> Renderables;
    // What learns that the window size changed (the cameras, once they exist).
    typedef void WindowSizeChangedFunction();

    explicit RenderManager(ObjectCreationMode mode);
    ~RenderManager() override {}
    // Routes the screen manager's window rectangle here.
    static void InitializeClass();
    static void CleanupClass();
    static void SetWindowSizeChangedFunction(WindowSizeChangedFunction* function);

    // Stores both rectangles (the device rectangle is the window rectangle when none is given) and
    // tells the cameras.
    void SetWindowRect(Rectf const& window, Rectf const* device);
    Rectf const& GetWindowRect() const { return m_WindowRect; }
    Rectf const& GetDeviceRect() const { return m_DeviceRect; }
    Rectf GetZeroBaseWindowRect() const { return Rectf(0.0f, 0.0f, m_WindowRect.width, m_WindowRect.height); }
    int const* GetCurrentViewport() const { return m_CurrentViewport; }
    int* GetCurrentViewport() { return m_CurrentViewport; }

    void AddCameraRenderable(Renderable* renderable, int queueIndex);
    // Removes every entry of the renderable.
    void RemoveCameraRenderable(Renderable* renderable);
    Renderables const& GetRenderables() const { return m_Renderables; }

    // Cameras.
    typedef std::list<PPtr<Camera>> CameraContainer;
    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRemoveCamerasDelayed();
    void RenderCameras();
    Camera* GetCurrentCameraPtr() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    CameraContainer const& GetOnscreenCameras() const { return m_Cameras; }
    CameraContainer const& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRendering() const { return m_InsideRenderOrCull; }

private:
    void InsertCamera(CameraContainer& list, Camera* camera);
    // The first on-screen camera that still exists, other than the one given.
    Camera* FirstOnscreenCamera(Camera* except) const;
    Rectf m_WindowRect;
    Rectf m_DeviceRect;
    int m_CurrentViewport[4];
    Renderables m_Renderables;
    Camera* m_CurrentCamera;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull;
};

RenderManager* GetRenderManager();
