#pragma once

// Engine start-up for the rendering tests, a scene in its manager slot, and a recorder component that
// logs the visibility messages it receives.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "tests/Utilities/LogCapture.h"
#include "tests/Serialize/StoredFormTestUtility.h"

// A test-only component class (ID 1001): records "visible", "invisible" and "willrender" with its label.
enum { ClassID_VisibilityRecorder = 1001 };
class VisibilityRecorder : public Krelo::Component
{
public:
    REGISTER_DERIVED_CLASS(VisibilityRecorder, Krelo::Component)
    explicit VisibilityRecorder(ObjectCreationMode mode);
    static void InitializeClass();
    int CalculateSupportedMessages() override { return 16; }
    void OnBecameVisible()
    {
        events.push_back("visible");
        if (whenVisible)
            whenVisible(*this);
    }
    void OnBecameInvisible() { events.push_back("invisible"); }
    void OnWillRenderObject() { events.push_back("willrender"); }
    std::vector<std::string> events;
    // Runs inside the cull that finds the renderer first.
    std::function<void(VisibilityRecorder&)> whenVisible;
};

class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> Errors();
    // A game object with a transform, a mesh filter and a mesh renderer showing the mesh.
    Krelo::GameObject* MakeRendered(Mesh* mesh, const Vector3f& position);

    std::unique_ptr<LogRecorder> m_Log;
    Krelo::Scene* m_Scene = nullptr;
    std::vector<Object*> m_Objects;
};

class GfxDevice;
// The installed device of a fresh headless context, drawing flat and unlit without depth, culling or
// blending through a 60° perspective of the viewport's aspect (written to projection).
std::unique_ptr<GfxDevice> MakeFlatDrawingDevice(int width, int height, Matrix4x4f& projection);

// A unit cube (8 vertices, 12 triangles) centred on the origin.
Mesh* MakeCube(float half = 0.5f);
// World to clip of a 60° camera at the position looking down -z.
Matrix4x4f CameraLookingDownZ(const Vector3f& position);
