#pragma once

// The effects tests' fixtures: components on fresh game objects, a time manager whose clock the test
// steps, and (for drawing) the camera fixture with a black solid clear.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Render/CameraTestSupport.h"

// A game object with a transform and the named component, active.
template <class T> T* MakeWithComponent(std::vector<Object*>& owned, const char* component, const Vector3f& position)
{
    Krelo::GameObject* go = CreateGameObject("effect", "Transform", component, nullptr);
    owned.push_back(go);
    go->QueryComponent<Transform>()->SetPosition(position);
    go->Activate();
    return go->QueryComponent<T>();
}

class EffectsCameraTest : public CameraTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Steps the clock one frame of 1/60 s and renders every camera.
    void RenderFrame();
    // A camera at the origin looking along +z that clears to black, with the extra components listed.
    Camera* MakeBlackCamera(const char* extra = nullptr);

    TimeManager* m_Time = nullptr;
    int m_Frame = 0;
};
