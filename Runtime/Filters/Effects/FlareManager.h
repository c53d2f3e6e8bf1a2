#pragma once

// The registry of active lens flares (from flare components and lights), with a visibility fade value
// per flare and per camera that has a flare layer. Each camera's render tests every flare's visibility
// (viewport, far plane and an occlusion ray), moves its fades toward it and draws the visible sprites.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Flare;
class FlareOcclusionQuery;
class Shader;

class FlareManager
{
public:
    static FlareManager& Get();

    // A new entry's handle: 1 for the first, else the last entry's + 1.
    int AddFlare();
    // position is the world position, or the owner's forward axis when directional. Unknown handles
    // do nothing.
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     UInt32 layerMask, const ColorRGBAf& color);
    void DeleteFlare(int handle);
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);

    // The fade step for the rendering camera; RenderFlares runs it first.
    void Update();
    void RenderFlares(Shader* replacementShader, const std::string& replacementTag);

    // The fade of a flare on a camera; -1 when either is unknown.
    float GetFade(Camera& camera, int handle) const;
    size_t GetFlareCount() const { return m_Flares.size(); }

    // Where occlusion rays are cast; null: nothing occludes.
    static void SetOcclusionQuery(FlareOcclusionQuery* query);
    static FlareOcclusionQuery* GetOcclusionQuery();

    // Fade speeds per second, the layer whose objects neither show nor hide flares, and the length of
    // a directional flare's occlusion ray.
    static constexpr float kFadeInSpeed = 3.0f;
    static constexpr float kFadeOutSpeed = kFadeInSpeed * 0.5f;
    static constexpr UInt32 kIgnoredLayerBit = 1u << 1;
    static constexpr float kDirectionalRayLength = 10000.0f;

private:
    struct FlareEntry
    {
        Vector3f position = Vector3f(0, 0, 0);
        PPtr<Flare> flare;
        UInt32 layerMask = 0xFFFFFFFFu;
        float brightness = 0.0f;
        ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
        int handle = 0;
        bool directional = false;
    };

    int FindIndex(int handle) const;
    // 1 when the flare is visible from the camera, else 0.
    float VisibilityTarget(Camera& camera, const FlareEntry& entry) const;

    std::map<Camera*, std::vector<float>> m_Fades;
    std::vector<FlareEntry> m_Flares;
};
